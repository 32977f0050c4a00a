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

[[noreturn]] void fail(sqlite3* db, int rc) {
  const int code = (db ? sqlite3_errcode(db) : rc) & 0xff;
  if (code == SQLITE_FULL)
    throw FileServiceFailure("the temporary folder " + temporaryFolder() +
                             " is full: the list of KEYs read so far cannot be kept there "
                             "(TMPDIR names another folder)");
  throw FileServiceFailure("the temporary list of KEYs in " + temporaryFolder() +
                           " failed: " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

}  // namespace

// The empty file name asks SQLite for a private temporary database on disk, made and removed
// by SQLite itself; nothing of it needs to survive a crash, so it is never flushed. Its page
// cache is held to 256 KiB: the set's memory stops growing at a few thousand keys.
class SqliteKeySet::Database {
 public:
  Database() {
    int rc = sqlite3_open_v2("", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc);
    rc = sqlite3_exec(db_,
                      "PRAGMA synchronous=OFF; PRAGMA journal_mode=OFF; PRAGMA cache_size=-256;"
                      " CREATE TABLE key(key BLOB PRIMARY KEY NOT NULL, number INTEGER NOT NULL)"
                      " WITHOUT ROWID; BEGIN",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc);
    prepare("INSERT INTO key(key, number) VALUES (?1, ?2) ON CONFLICT(key) DO NOTHING", insert_);
    prepare("SELECT number FROM key WHERE key = ?1", find_);
  }
  ~Database() {
    sqlite3_finalize(insert_);
    sqlite3_finalize(find_);
    sqlite3_close_v2(db_);
  }
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  long insert(const std::string& key, long number) {
    sqlite3_bind_blob(insert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(insert_, 2, number);
    const int rc = sqlite3_step(insert_);
    sqlite3_reset(insert_);
    if (rc != SQLITE_DONE) fail(db_, rc);
    if (sqlite3_changes(db_) == 1) return 0;
    sqlite3_bind_blob(find_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    const int found = sqlite3_step(find_);
    const long earlier =
        found == SQLITE_ROW ? static_cast<long>(sqlite3_column_int64(find_, 0)) : 0;
    sqlite3_reset(find_);
    if (found != SQLITE_ROW) fail(db_, found);
    return earlier;
  }

 private:
  void prepare(const char* sql, sqlite3_stmt*& statement) {
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) fail(db_, rc);
  }

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* find_ = nullptr;
};

SqliteKeySet::SqliteKeySet() : db_(std::make_unique<Database>()) {}

SqliteKeySet::~SqliteKeySet() = default;

long SqliteKeySet::insert(std::string_view key, long number) {
  std::string padded(key.substr(0, KeyLength));
  padded.resize(KeyLength, ' ');
  return db_->insert(padded, number);
}

}  // namespace t4
