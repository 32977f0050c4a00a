/*
 * Builds a new database next to the target from the open T4 file and a list of item and value
 * pairs, then renames it over the target. makeFiledCopy drives the steps: Temporary makes the
 * file, SQLite's backup fills it, insertNote adds the pairs inside a transaction, and flush runs
 * before and after the rename. Up to the rename the target is untouched; a failure until then
 * throws through fail, and Temporary's destructor deletes the unfinished file.
 */
#include "platform/sqlite/filed_copy.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/failures.h"

namespace t4 {
namespace {

namespace fs = std::filesystem;

constexpr const char* NoteInsertSql = "INSERT INTO t4filed(item, value) VALUES (?1, ?2)";

// `cause` ends the sentence after the path, so it starts with a verb: "the record of the filed
// return, PATH, cannot be flushed: ...".
[[noreturn]] void fail(const fs::path& path, const std::string& cause) {
  throw FileServiceFailure("the record of the filed return, " + path.string() + ", " + cause);
}

struct CloseConnection {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

void exec(sqlite3* db, const char* sql, const fs::path& copy) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
    fail(copy, std::string("cannot be made: ") + sqlite3_errmsg(db));
}

void insertNote(sqlite3* db, const FiledNote& note, const fs::path& copy) {
  sqlite3_stmt* insert = nullptr;
  if (sqlite3_prepare_v2(db, NoteInsertSql, -1, &insert, nullptr) != SQLITE_OK)
    fail(copy, std::string("cannot be made: ") + sqlite3_errmsg(db));
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> held(insert, sqlite3_finalize);
  for (const auto& [item, value] : note) {
    sqlite3_bind_text(insert, 1, item.data(), static_cast<int>(item.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(insert, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE)
      fail(copy, std::string("cannot be made: ") + sqlite3_errmsg(db));
    // SQLite refuses new bindings on a statement that was stepped and not reset, so the second
    // pair depends on this. An empty note adds no row and is no failure.
    sqlite3_reset(insert);
  }
}

// Flushes `path` to the disk; a failure is the copy's.
void flush(const fs::path& path, int flags, const fs::path& copy) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) fail(copy, std::string("cannot be flushed: ") + std::strerror(errno));
  const int rc = ::fsync(fd);
  // Saved before close(), which may change errno.
  const int error = errno;
  ::close(fd);
  if (rc != 0) fail(copy, std::string("cannot be flushed: ") + std::strerror(error));
}

// The temporary file of this run, removed unless it was put in place.
class Temporary {
 public:
  explicit Temporary(const fs::path& copy) {
    const std::string prefix = newFilePrefix(copy);
    removeLeftNewFiles(copy);
    std::string name =
        (copy.parent_path() / (prefix + std::to_string(::getpid()) + "-XXXXXX")).string();
    // mkstemp writes the final name over the six X's, so `name` now tells the real file. It lies
    // in the target's own folder, as the rename must not cross file systems.
    const int fd = ::mkstemp(name.data());  // mode 0600
    if (fd < 0) fail(copy, std::string("cannot be made: ") + std::strerror(errno));
    ::close(fd);
    path_ = name;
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

}  // namespace

void makeFiledCopy(SqliteIndexedFile& file, const fs::path& copyPath, const FiledNote& note) {
  // Declared before the connection and so destroyed after it: on a failure the file is closed
  // before it is unlinked.
  Temporary temporary(copyPath);
  {
    sqlite3* opened = nullptr;
    const int rc = sqlite3_open_v2(temporary.path().c_str(), &opened, SQLITE_OPEN_READWRITE,
                                   nullptr);
    // SQLite can give a handle even when the open fails, so it is owned before `rc` is tested.
    const std::unique_ptr<sqlite3, CloseConnection> db(opened);
    if (rc != SQLITE_OK) fail(copyPath, std::string("cannot be made: ") + sqlite3_errstr(rc));
    sqlite3_backup* backup = sqlite3_backup_init(db.get(), "main", file.connection(), "main");
    if (!backup) fail(copyPath, std::string("cannot be made: ") + sqlite3_errmsg(db.get()));
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE || finished != SQLITE_OK)
      fail(copyPath, std::string("cannot be made: ") +
                         sqlite3_errstr(finished != SQLITE_OK ? finished : stepped));
    // At rest one file, as the T4 file is; the note is written in one flushed transaction.
    exec(db.get(), "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN IMMEDIATE",
         copyPath);
    // Has to leave a table t4filed with the columns item and value, which insertNote fills next.
    exec(db.get(), SqliteIndexedFile::FiledNoteSql, copyPath);
    insertNote(db.get(), note, copyPath);
    exec(db.get(), "COMMIT", copyPath);
  }
  flush(temporary.path(), O_RDONLY, copyPath);
  if (::rename(temporary.path().c_str(), copyPath.c_str()) != 0)
    fail(copyPath, std::string("cannot be put in place: ") + std::strerror(errno));
  temporary.placed();
  flush(copyPath.parent_path(), O_RDONLY | O_DIRECTORY, copyPath);
}

}  // namespace t4
