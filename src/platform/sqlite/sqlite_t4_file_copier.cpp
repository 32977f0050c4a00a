#include "platform/sqlite/sqlite_t4_file_copier.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/failures.h"

namespace t4 {
namespace {

namespace fs = std::filesystem;

// What differs between the copies: the words that name one in messages, and the table of its
// note with the statement that adds a row of it.
struct CopyKind {
  std::string_view words;
  const char* noteTableSql;
  const char* noteInsertSql;
};

constexpr CopyKind KeptBeforeImport{
    "the copy of the T4 information file kept before the last import",
    "CREATE TABLE t4kept(imported_at TEXT NOT NULL, t4s INTEGER NOT NULL,"
    " digest_before TEXT NOT NULL, digest_after TEXT NOT NULL)",
    "INSERT INTO t4kept(imported_at, t4s, digest_before, digest_after) VALUES (?1, ?2, ?3, ?4)"};
constexpr CopyKind FiledReturn{"the record of the filed return", SqliteIndexedFile::FiledNoteSql,
                               "INSERT INTO t4filed(item, value) VALUES (?1, ?2)"};

// The rows of a note, each a value a column of its table.
using NoteRows = std::vector<std::vector<std::string>>;

constexpr const char* KeptNoteSql =
    "SELECT imported_at, t4s, digest_before, digest_after FROM kept.t4kept";
// The tables of a kept copy: the T4 table as it was, and the note.
constexpr const char* KeptTablesSql =
    "SELECT group_concat(name, ',') FROM (SELECT name FROM kept.sqlite_schema ORDER BY name)";
constexpr std::string_view KeptTables = "t4kept,t4record";
constexpr const char* KeptBadRowsSql =
    "SELECT count(*) FROM kept.t4record WHERE NOT (typeof(key) = 'blob' AND length(key) = 5"
    " AND typeof(record) = 'blob' AND length(record) = 355 AND substr(record, 1, 5) = key)";
constexpr const char* RestoreSql =
    "BEGIN IMMEDIATE; DELETE FROM main.t4record;"
    " INSERT INTO main.t4record(key, record) SELECT key, record FROM kept.t4record; COMMIT;";

// A copy at rest is one file, as the T4 file is; its note is written in one flushed transaction.
constexpr const char* CopySettings = "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL";
constexpr mode_t CopyMode = 0600;

constexpr std::uint64_t FnvOffset = 14695981039346656037ull;
constexpr std::uint64_t FnvPrime = 1099511628211ull;

[[noreturn]] void fail(const CopyKind& kind, const fs::path& path, const std::string& cause) {
  throw FileServiceFailure(std::string(kind.words) + ", " + path.string() + ", " + cause);
}

// One statement on a connection; every failure names the copy, with `failing` before SQLite's
// words.
class Query {
 public:
  Query(sqlite3* db, const char* sql, const CopyKind& kind, const fs::path& copy,
        std::string_view failing = "failed: ")
      : db_(db), kind_(kind), copy_(copy), failing_(failing) {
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
  bool row() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) failed();
    return false;
  }
  // Ready to run again, its parameters kept or bound anew.
  void reset() { sqlite3_reset(stmt_); }
  std::string text(int column) const {
    const unsigned char* data = sqlite3_column_text(stmt_, column);
    return data ? reinterpret_cast<const char*>(data) : "";
  }
  long number(int column) const { return static_cast<long>(sqlite3_column_int64(stmt_, column)); }
  std::string_view blob(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    return {static_cast<const char*>(data),
            static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
  }

 private:
  [[noreturn]] void failed() const {
    fail(kind_, copy_, std::string(failing_) + sqlite3_errmsg(db_));
  }

  sqlite3* db_;
  const CopyKind& kind_;
  const fs::path& copy_;
  std::string_view failing_;
  sqlite3_stmt* stmt_ = nullptr;
};

std::string valueOf(sqlite3* db, const char* sql, const fs::path& copy) {
  Query query(db, sql, KeptBeforeImport, copy);
  return query.row() ? query.text(0) : std::string();
}

// The digest of the T4 table of `schema` ("main" or "kept") and its count of records.
std::pair<std::string, long> digestOf(sqlite3* db, std::string_view schema, const CopyKind& kind,
                                      const fs::path& copy) {
  const std::string sql =
      "SELECT key, record FROM " + std::string(schema) + ".t4record ORDER BY key";
  Query query(db, sql.c_str(), kind, copy);
  std::uint64_t hash = FnvOffset;
  const auto add = [&](std::string_view bytes) {
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * FnvPrime;
  };
  long count = 0;
  while (query.row()) {
    add(query.blob(0));
    add(query.blob(1));
    ++count;
  }
  const std::string counted = std::to_string(count);
  add(counted);
  char digits[24];
  std::snprintf(digits, sizeof digits, "%016" PRIx64, hash);
  return {digits, count};
}

// Flushes `path` to the disk; a failure is the copy's.
void flush(const fs::path& path, int flags, const CopyKind& kind, const fs::path& copy) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) fail(kind, copy, std::string("cannot be flushed: ") + std::strerror(errno));
  const int rc = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  if (rc != 0) fail(kind, copy, std::string("cannot be flushed: ") + std::strerror(error));
}

// The temporary file of this run beside the copy's place, mode 0600 whatever the umask, under
// the name of a new file that the sweep of files left by killed runs knows; removed, with its
// journal, unless it was put in place. Made after that sweep.
class Temporary {
 public:
  Temporary(const CopyKind& kind, const fs::path& copy) {
    const std::string prefix = newFilePrefix(copy);
    removeLeftNewFiles(copy);
    std::string name =
        (copy.parent_path() / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) fail(kind, copy, std::string("cannot be made: ") + std::strerror(errno));
    const int changed = ::fchmod(fd, CopyMode);
    const int error = errno;
    ::close(fd);
    path_ = name;
    if (changed != 0) fail(kind, copy, std::string("cannot be made: ") + std::strerror(error));
  }
  ~Temporary() {
    if (path_.empty()) return;
    ::unlink(path_.c_str());
    ::unlink((path_.string() + "-journal").c_str());
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;

  const fs::path& path() const { return path_; }
  void placed() { path_.clear(); }

 private:
  fs::path path_;
};

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// A copy being made: the T4 file copied whole through SQLite's backup interface into a
// temporary file, on its own connection until complete() writes the note and puts it in place.
class NewCopy {
 public:
  NewCopy(const CopyKind& kind, sqlite3* source, fs::path place)
      : kind_(kind), place_(std::move(place)), temporary_(kind, place_) {
    sqlite3* opened = nullptr;
    const int rc =
        sqlite3_open_v2(temporary_.path().c_str(), &opened, SQLITE_OPEN_READWRITE, nullptr);
    db_.reset(opened);
    if (rc != SQLITE_OK) failMaking(sqlite3_errstr(rc));
    sqlite3_backup* backup = sqlite3_backup_init(handle(), "main", source, "main");
    if (!backup) failMaking(sqlite3_errmsg(handle()));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
      failMaking(sqlite3_errstr(finished != SQLITE_OK ? finished : stepped));
    exec(CopySettings);
  }

  sqlite3* handle() const { return db_.get(); }

  // Writes `note` into its table, one flushed transaction; then the copy, flushed, takes the
  // place of the earlier one, and the folder is flushed.
  void complete(const NoteRows& note) {
    exec("BEGIN IMMEDIATE");
    exec(kind_.noteTableSql);
    Query insert(handle(), kind_.noteInsertSql, kind_, place_, "cannot be made: ");
    for (const std::vector<std::string>& row : note) {
      for (std::size_t column = 0; column < row.size(); ++column)
        insert.bind(static_cast<int>(column) + 1, row[column]);
      insert.row();
      insert.reset();
    }
    exec("COMMIT");
    db_.reset();
    flush(temporary_.path(), O_RDONLY, kind_, place_);
    if (::rename(temporary_.path().c_str(), place_.c_str()) != 0)
      fail(kind_, place_, std::string("cannot be put in place: ") + std::strerror(errno));
    temporary_.placed();
    flush(place_.parent_path(), O_RDONLY | O_DIRECTORY, kind_, place_);
  }

 private:
  [[noreturn]] void failMaking(const std::string& cause) const {
    fail(kind_, place_, "cannot be made: " + cause);
  }
  void exec(const char* sql) const {
    if (sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
      failMaking(sqlite3_errmsg(handle()));
  }

  const CopyKind& kind_;
  fs::path place_;
  Temporary temporary_;
  std::unique_ptr<sqlite3, CloseConnection> db_;  // closed before the temporary file goes
};

// The copy kept before an import: its T4s, counted and digested as the copy holds them, are
// noted with the digest of the T4 file once the import is written.
class SqliteKeptCopy : public T4FileCopier::KeptCopy {
 public:
  SqliteKeptCopy(SqliteIndexedFile& file, const fs::path& copyPath)
      : file_(file), copy_(KeptBeforeImport, file.connection(), copyPath) {
    std::tie(digestBefore_, t4s_) = digestOf(copy_.handle(), "main", KeptBeforeImport, copyPath);
  }

  void complete(const std::string& importedAt) override {
    const std::string digestAfter =
        digestOf(file_.connection(), "main", KeptBeforeImport, {}).first;
    copy_.complete({{importedAt, std::to_string(t4s_), digestBefore_, digestAfter}});
  }

 private:
  SqliteIndexedFile& file_;
  NewCopy copy_;
  std::string digestBefore_;
  long t4s_ = 0;
};

// The copy attached to the T4 file's connection as "kept" while it lives.
class Attached {
 public:
  Attached(sqlite3* db, const fs::path& copy) : db_(db) {
    Query attach(db, "ATTACH ?1 AS kept", KeptBeforeImport, copy);
    attach.bind(1, copy.string());
    attach.row();
  }
  ~Attached() { sqlite3_exec(db_, "DETACH kept", nullptr, nullptr, nullptr); }
  Attached(const Attached&) = delete;
  Attached& operator=(const Attached&) = delete;

 private:
  sqlite3* db_;
};

}  // namespace

std::unique_ptr<T4FileCopier::KeptCopy> SqliteT4FileCopier::keepCopy(const fs::path& copyPath) {
  return std::make_unique<SqliteKeptCopy>(file_, copyPath);
}

std::optional<KeptCopyNote> SqliteT4FileCopier::keptCopyNote(const fs::path& copyPath) {
  if (::access(copyPath.c_str(), F_OK) != 0) return std::nullopt;
  sqlite3* db = file_.connection();
  const Attached attached(db, copyPath);
  const auto failKept = [&](const std::string& cause) { fail(KeptBeforeImport, copyPath, cause); };
  if (valueOf(db, "PRAGMA kept.application_id", copyPath) !=
      std::to_string(SqliteIndexedFile::ApplicationId))
    failKept("is not such a copy (it is another program's database)");
  if (valueOf(db, KeptTablesSql, copyPath) != KeptTables)
    failKept("is not such a copy (its tables are not the T4 table and its note)");
  if (const std::string verdict = valueOf(db, "PRAGMA kept.quick_check(1)", copyPath);
      verdict != "ok")
    failKept("is damaged (" + verdict + ")");
  if (valueOf(db, KeptBadRowsSql, copyPath) != "0")
    failKept("is damaged (records that are not 355 characters under their own key)");
  Query query(db, KeptNoteSql, KeptBeforeImport, copyPath);
  if (!query.row()) failKept("is damaged (it has no note of its import)");
  KeptCopyNote note{query.text(0), query.number(1), query.text(2), query.text(3)};
  const auto [digest, count] = digestOf(db, "kept", KeptBeforeImport, copyPath);
  if (digest != note.digestBefore || count != note.t4s)
    failKept("is damaged (its T4s are not the ones it kept)");
  return note;
}

void SqliteT4FileCopier::restoreKeptCopy(const fs::path& copyPath) {
  sqlite3* db = file_.connection();
  const Attached attached(db, copyPath);
  if (sqlite3_exec(db, RestoreSql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string cause = sqlite3_errmsg(db);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw FileServiceFailure("the T4s kept in " + copyPath.string() +
                             " cannot be put back: " + cause + "; the T4 file is as it was");
  }
}

std::string SqliteT4FileCopier::contentDigest() {
  return digestOf(file_.connection(), "main", KeptBeforeImport, {}).first;
}

void SqliteT4FileCopier::makeFiledCopy(const fs::path& copyPath, const FiledNote& note) {
  NewCopy copy(FiledReturn, file_.connection(), copyPath);
  NoteRows rows;
  for (const auto& [item, value] : note) rows.push_back({item, value});
  copy.complete(rows);
}

}  // namespace t4
