/*
 * Keeps the T4 table as it stood before an import and can put it back. A KeptCopy is made before
 * the import changes the file and complete() is called after it, so that the two digests stand for
 * the two states. For an undo, keptCopyNote attaches the copy to the T4 file's own connection,
 * checks it and returns its note; the caller compares digestAfter with contentDigest, and
 * restoreKeptCopy then replaces the records. Both attach under the one schema name "kept", and
 * Attached frees it when each returns.
 */
#include "platform/sqlite/kept_copy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/failures.h"

namespace t4 {
namespace {

namespace fs = std::filesystem;

constexpr const char* NoteTableSql =
    "CREATE TABLE t4kept(imported_at TEXT NOT NULL, t4s INTEGER NOT NULL,"
    " digest_before TEXT NOT NULL, digest_after TEXT NOT NULL)";
constexpr const char* NoteInsertSql =
    "INSERT INTO t4kept(imported_at, t4s, digest_before, digest_after) VALUES (?1, ?2, ?3, ?4)";
constexpr const char* NoteSql =
    "SELECT imported_at, t4s, digest_before, digest_after FROM kept.t4kept";
// The tables of a kept copy: the T4 table as it was, and the note.
constexpr const char* KeptTablesSql =
    "SELECT group_concat(name, ',') FROM (SELECT name FROM kept.sqlite_schema ORDER BY name)";
// In name order and covering each entry of the schema, so an added index, view or trigger makes
// the list differ just as a missing table does.
constexpr std::string_view KeptTables = "t4kept,t4record";
constexpr const char* KeptBadRowsSql =
    "SELECT count(*) FROM kept.t4record WHERE NOT (typeof(key) = 'blob' AND length(key) = 5"
    " AND typeof(record) = 'blob' AND length(record) = 355 AND substr(record, 1, 5) = key)";
// IMMEDIATE takes the write lock at the start, so another run's lock stops this before a record is
// deleted. The DELETE and INSERT commit together or not at all.
constexpr const char* RestoreSql =
    "BEGIN IMMEDIATE; DELETE FROM main.t4record;"
    " INSERT INTO main.t4record(key, record) SELECT key, record FROM kept.t4record; COMMIT;";

constexpr std::uint64_t FnvOffset = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;

[[noreturn]] void fail(const fs::path& path, const std::string& cause) {
  throw FileServiceFailure("the copy of the T4 information file kept before the last import, " +
                           path.string() + ", " + cause);
}

// One statement on a connection; every failure names the copy.
class Query {
 public:
  Query(sqlite3* db, const char* sql, const fs::path& copy) : db_(db), copy_(copy) {
    // A constructor that throws gets no destructor call, but a failed prepare leaves stmt_ null,
    // so there is nothing to finalize.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) failed();
  }
  ~Query() { sqlite3_finalize(stmt_); }
  Query(const Query&) = delete;
  Query& operator=(const Query&) = delete;

  Query& bind(int index, std::string_view text) {
    if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT) != SQLITE_OK)
      failed();
    return *this;
  }
  Query& bind(int index, long value) {
    if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) failed();
    return *this;
  }
  // True while there is a row to read. A statement without results, such as the ATTACH or the
  // INSERT here, runs whole in one call and answers false.
  bool row() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failed();
    return false;
  }
  std::string text(int column) const {
    const unsigned char* data = sqlite3_column_text(stmt_, column);
    return data ? reinterpret_cast<const char*>(data) : "";
  }
  long number(int column) const { return static_cast<long>(sqlite3_column_int64(stmt_, column)); }
  // The view points into SQLite's memory and ends with the next row() or with the Query, so
  // digestOf hashes it before it steps on.
  std::string_view blob(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    return {static_cast<const char*>(data),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
  }

 private:
  [[noreturn]] void failed() const { fail(copy_, std::string("failed: ") + sqlite3_errmsg(db_)); }

  sqlite3* db_;
  // A reference, so the path has to outlive the Query.
  const fs::path& copy_;
  sqlite3_stmt* stmt_ = nullptr;
};

// No row and a NULL both give "", which matches none of the values keptCopyNote expects.
std::string valueOf(sqlite3* db, const char* sql, const fs::path& copy) {
  Query query(db, sql, copy);
  return query.row() ? query.text(0) : std::string();
}

void exec(sqlite3* db, const char* sql, const fs::path& copy) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    fail(copy, std::string("failed: ") + sqlite3_errmsg(db));
}

// The digest of the T4 table of `schema` ("main" or "kept") and its count of records.
std::pair<std::string, long> digestOf(sqlite3* db, std::string_view schema, const fs::path& copy) {
  // A schema name cannot be a bound parameter, so it goes into the text. The order by key makes
  // the digest independent of the order in which records were inserted, so restored records give
  // their old digest again.
  const std::string sql =
      "SELECT key, record FROM " + std::string(schema) + ".t4record ORDER BY key";
  Query query(db, sql.c_str(), copy);
  std::uint64_t hash = FnvOffset;
  const auto add = [&](std::string_view bytes) {
    // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed and
    // would change the high bits of the hash too.
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * FnvPrime;
  };
  long count = 0;
  while (query.row()) {
    add(query.blob(0));
    add(query.blob(1));
    ++count;
  }
  // The count is hashed as decimal text. An empty table hashes only "0", which gives
  // af63ad4c86019caf and a count of 0.
  const std::string counted = std::to_string(count);
  add(counted);
  char digits[24];
  std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
  return {digits, count};
}

void flush(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The copy attached to the T4 file's connection as "kept" while it lives.
class Attached {
 public:
  Attached(sqlite3* db, const fs::path& copy) : db_(db) {
    Query attach(db, "ATTACH ?1 AS kept", copy);
    attach.bind(1, copy.string());
    // If this throws, the destructor does not run, so DETACH is tried only after an ATTACH that
    // worked.
    attach.row();
  }
  ~Attached() { sqlite3_exec(db_, "DETACH kept", nullptr, nullptr, nullptr); }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;

 private:
  sqlite3* db_;
};

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

}  // namespace

// The connection to the copy being made.
class KeptCopy::Destination {
 public:
  explicit Destination(const fs::path& path) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(db);
    if (rc != SQLITE_OK) fail(path, std::string("cannot be made: ") + sqlite3_errstr(rc));
  }
  sqlite3* handle() const { return db_.get(); }
  void close() { db_.reset(); }

 private:
  std::unique_ptr<sqlite3, CloseConnection> db_;
};

std::string contentDigest(SqliteIndexedFile& file) {
  return digestOf(file.connection(), "main", {}).first;
}

KeptCopy::KeptCopy(SqliteIndexedFile& file, fs::path copyPath)
    : file_(file), copyPath_(std::move(copyPath)) {
  const std::string prefix = newFilePrefix(copyPath_);
  removeLeftNewFiles(copyPath_);
  // For process 4321 the name is the prefix, "4321-" and six characters chosen by mkstemp.
  std::string name =
      (copyPath_.parent_path() / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
  const int fd = ::mkstemp(name.data());  // mode 0600
  if (fd < 0) fail(copyPath_, std::string("cannot be made: ") + std::strerror(errno));
  ::close(fd);
  temporary_ = name;
  destination_ = std::make_unique<Destination>(temporary_);
  sqlite3* db = destination_->handle();
  sqlite3_backup* backup = sqlite3_backup_init(db, "main", file.connection(), "main");
  if (!backup) fail(copyPath_, std::string("cannot be made: ") + sqlite3_errmsg(db));
  // -1 copies all the pages in one call.
  const int stepped = sqlite3_backup_step(backup, -1);
  const int finished = sqlite3_backup_finish(backup);
  // Both codes count: a busy or locked database shows in `stepped` while `finished` is still
  // SQLITE_OK, and the message then uses the step's code.
  if (stepped != SQLITE_DONE || finished != SQLITE_OK)
    fail(copyPath_, std::string("cannot be made: ") + sqlite3_errstr(finished != SQLITE_OK ? finished : stepped));
  // At rest one file, as the T4 file is.
  exec(db, "PRAGMA journal_mode=DELETE", copyPath_);
  // Taken from the copy itself, so that keptCopyNote can later hold the kept records against it.
  const auto [digest, count] = digestOf(db, "main", copyPath_);
  note_.digestBefore = digest;
  note_.t4s = count;
}

KeptCopy::~KeptCopy() {
  // The connection goes first, so that SQLite is done with the file and its journal before they
  // are unlinked.
  destination_.reset();
  if (temporary_.empty()) return;
  ::unlink(temporary_.c_str());
  ::unlink((temporary_.string() + "-journal").c_str());
}

// Call it once, with the import's changes already in file_: the digest after is read here, and the
// destination is closed for good. A throw before the rename succeeds leaves temporary_ set, so the
// destructor removes the new file and the earlier copy stays.
void KeptCopy::complete(const std::string& importedAt) {
  note_.importedAt = importedAt;
  note_.digestAfter = contentDigest(file_);
  sqlite3* db = destination_->handle();
  // One transaction, so the note's table and its single row appear together.
  exec(db, "BEGIN IMMEDIATE", copyPath_);
  exec(db, NoteTableSql, copyPath_);
  Query insert(db, NoteInsertSql, copyPath_);
  insert.bind(1, note_.importedAt).bind(2, note_.t4s).bind(3, note_.digestBefore);
  insert.bind(4, note_.digestAfter).row();
  exec(db, "COMMIT", copyPath_);
  destination_->close();
  flush(temporary_, O_RDONLY);
  if (::rename(temporary_.c_str(), copyPath_.c_str()) != 0)
    fail(copyPath_, std::string("cannot be put in place: ") + std::strerror(errno));
  temporary_.clear();
  flush(copyPath_.parent_path(), O_RDONLY | O_DIRECTORY);
}

std::optional<KeptCopyNote> keptCopyNote(SqliteIndexedFile& file, const fs::path& copyPath) {
  // Asked before the ATTACH, which for an absent file would fail or make a new one.
  if (::access(copyPath.c_str(), F_OK) != 0) return std::nullopt;
  sqlite3* db = file.connection();
  // Declared before `query`, so it is destroyed after it: SQLite will not detach a database that a
  // statement is still reading.
  const Attached attached(db, copyPath);
  if (valueOf(db, "PRAGMA kept.application_id", copyPath) !=
      std::to_string(SqliteIndexedFile::ApplicationId))
    fail(copyPath, "is not such a copy (it is another program's database)");
  // Comes before the queries that name t4record and t4kept, so a foreign layout gets this message
  // and not an SQL error.
  if (valueOf(db, KeptTablesSql, copyPath) != KeptTables)
    fail(copyPath, "is not such a copy (its tables are not the T4 table and its note)");
  // The 1 stops the check at the first problem, whose text becomes the verdict.
  if (const std::string verdict = valueOf(db, "PRAGMA kept.quick_check(1)", copyPath);
      verdict != "ok")
    fail(copyPath, "is damaged (" + verdict + ")");
  if (valueOf(db, KeptBadRowsSql, copyPath) != "0")
    fail(copyPath, "is damaged (records that are not 355 characters under their own key)");
  Query query(db, NoteSql, copyPath);
  if (!query.row()) fail(copyPath, "is damaged (it has no note of its import)");
  KeptCopyNote note{query.text(0), query.number(1), query.text(2), query.text(3)};
  const auto [digest, count] = digestOf(db, "kept", copyPath);
  // Catches records that are well formed but altered, added or lost since the copy was made, which
  // the checks above let through.
  if (digest != note.digestBefore || count != note.t4s)
    fail(copyPath, "is damaged (its T4s are not the ones it kept)");
  return note;
}

// Compares no digest itself, so the caller checks the copy and the T4 file first. The connection
// must have no transaction open, as BEGIN cannot nest.
void restoreKeptCopy(SqliteIndexedFile& file, const fs::path& copyPath) {
  sqlite3* db = file.connection();
  const Attached attached(db, copyPath);
  if (sqlite3_exec(db, RestoreSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    // Copied before the ROLLBACK, which replaces the connection's error message.
    const std::string cause = sqlite3_errmsg(db);
    // sqlite3_exec stops at the failing statement and can leave the transaction open; it has to
    // end before Attached detaches. If BEGIN itself failed there is nothing to roll back, and the
    // error of this call is ignored.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw FileServiceFailure("the T4s kept in " + copyPath.string() +
                             " cannot be put back: " + cause + "; the T4 file is as it was");
  }
}

}  // namespace t4
