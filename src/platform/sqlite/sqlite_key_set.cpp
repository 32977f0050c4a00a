#include "platform/sqlite/sqlite_key_set.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/failures.h"

namespace t4 {
namespace {

constexpr std::size_t KeyLength = 5;

// The folder that SQLite makes its temporary files in, chosen as SQLite chooses it on Unix: the
// first of SQLITE_TMPDIR, TMPDIR, /var/tmp, /usr/tmp and /tmp that is a folder that can be
// written and searched, else the current folder.
std::string temporaryFolder() {
  const char* candidates[] = {std::getenv("SQLITE_TMPDIR"), std::getenv("TMPDIR"), "/var/tmp",
                              "/usr/tmp", "/tmp"};
  for (const char* folder : candidates) {
    struct stat status {};
    if (folder && ::stat(folder, &status) == 0 && S_ISDIR(status.st_mode) &&
        ::access(folder, W_OK | X_OK) == 0)
      return folder;
  }
  return ".";
}

// `holds` names what the set holds.
[[noreturn]] void fail(sqlite3* db, int rc, const std::string& holds) {
  const int code = (db ? sqlite3_errcode(db) : rc) & 0xff;
  if (code == SQLITE_FULL)
    throw FileServiceFailure("the temporary folder " + temporaryFolder() +
                             " is full: the list of " + holds +
                             " read so far cannot be kept there (TMPDIR names another "
                             "folder)");
  throw FileServiceFailure("the temporary list of " + holds + " in " + temporaryFolder() +
                           " failed: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

}  // namespace

// The empty file name asks SQLite for a private temporary database on disk, made and removed
// by SQLite itself; nothing of it needs to survive a crash, so it is never flushed. Its page
// cache is held to 256 KiB: the set's memory stops growing at a few thousand keys.
class SqliteKeySet::Database {
 public:
  explicit Database(std::string_view holds) : holds_(holds) {
    int rc = sqlite3_open_v2("", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc, holds_);
    rc = sqlite3_exec(db_,
                      "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF; PRAGMA cache_size=-256;"
                      " CREATE TABLE key(key BLOB PRIMARY KEY NOT NULL, number INTEGER NOT NULL,"
                      " owner BLOB NOT NULL) WITHOUT ROWID; BEGIN",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc, holds_);
    prepare("INSERT INTO key(key, number, owner) VALUES (?1, ?2, ?3) ON CONFLICT(key) DO NOTHING",
            insert_);
    prepare("SELECT number, owner FROM key WHERE key = ?1", find_);
  }
  ~Database() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(find_);
    sqlite3_close_v2(db_);
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  std::optional<FirstAdded> insert(std::string_view key, long number, std::string_view owner) {
    bindText(insert_, 1, key);
    sqlite3_bind_int64(insert_, 2, number);
    bindText(insert_, 3, owner);
    const int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc != SQLITE_DONE) fail(db_, rc, holds_);
    if (sqlite3_changes(db_) == 1) return std::nullopt;
    bindText(find_, 1, key);
    const int found = sqlite3_step(find_);
    if (found != SQLITE_ROW) {
      sqlite3_reset(find_);
      fail(db_, found, holds_);
    }
    const auto* firstOwner = static_cast<const char*>(sqlite3_column_blob(find_, 1));
    FirstAdded earlier{
        static_cast<long>(sqlite3_column_int64(find_, 0)),
        firstOwner
            ? std::string(firstOwner, static_cast<std::size_t>(sqlite3_column_bytes(find_, 1)))
            : std::string()};
    sqlite3_reset(find_);
    return earlier;
  }

 private:
  // A zero-length blob is bound as one, not as NULL.
  static void bindText(sqlite3_stmt* statement, int index, std::string_view text) {
    sqlite3_bind_blob(statement, index, text.empty() ? "" : text.data(),
                      static_cast<int>(text.size()), SQLITE_STATIC);
  }
  void prepare(const char* sql, sqlite3_stmt*& statement) {
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc, holds_);
  }

  std::string holds_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
};

SqliteKeySet::SqliteKeySet(std::string_view holds) : db_(std::make_unique<Database>(holds)) {}

SqliteKeySet::~SqliteKeySet() = default;

long SqliteKeySet::insert(std::string_view key, long number) {
  std::string padded(key.substr(0, KeyLength));
  padded.resize(KeyLength, ' ');
  const std::optional<FirstAdded> earlier = db_->insert(padded, number, "");
  return earlier ? earlier->number : 0;
}

std::optional<SqliteKeySet::FirstAdded> SqliteKeySet::insertWith(std::string_view text, long number,
                                                                 std::string_view owner) {
  return db_->insert(text, number, owner);
}

}  // namespace t4
