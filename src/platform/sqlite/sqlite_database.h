// The SQLite wrapper of the indexed file service: one connection to one database file and the
// statements prepared on it, each closed or finalised by its destructor, and every failed call a
// FileServiceFailure that names the T4 information file and gives the cause in the file
// service's words (in use, damaged, disk full, read-only, no permission, a disk error).
//
// Inside the SQLite services only: nothing above src/platform includes it.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace t4::sqlite {

// A path as a message shows it: a control character in a name (which could retitle or clear the
// terminal the message goes to) as an escape.
std::string shownPath(const std::filesystem::path& path);

// Throws the FileServiceFailure "T4 information file PATH CAUSE" ("the record of the filed
// return PATH CAUSE" for X:T4FILED.IND).
[[noreturn]] void fail(const std::filesystem::path& path, const std::string& cause);

// The words of an errno.
std::string systemError(int error);

// The cause of a failed SQLite call, in the words of the file service. `changing` says the
// call was a change whose commit may have reached the disk or not.
std::string causeOf(sqlite3* db, int rc, bool changing);

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// One connection to one database file; every failure names the file, or the T4 file that a new
// file under a temporary name is to become.
class Database {
 public:
  Database(const std::filesystem::path& path, int flags) : Database(path, flags, path) {}
  Database(std::filesystem::path file, int flags, std::filesystem::path named);

  sqlite3* handle() const { return db_.get(); }
  const std::filesystem::path& path() const { return path_; }  // the name its messages give
  const std::filesystem::path& file() const { return file_; }  // where it is
  bool readOnly() const { return sqlite3_db_readonly(handle(), "main") == 1; }

  [[noreturn]] void failWith(int rc, bool changing = false) const {
    fail(path_, causeOf(handle(), rc, changing));
  }
  void exec(const char* sql) const {
    const int rc = sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) failWith(rc);
  }
  // Runs `sql` and gives the first column of its first row as text ("" when no row).
  std::string value(const char* sql) const;

 private:
  std::filesystem::path path_;
  std::filesystem::path file_;
  std::unique_ptr<sqlite3, CloseDatabase> db_;
};

// A statement prepared once and kept for the life of the connection.
class Statement {
 public:
  Statement(const Database& db, const char* sql) : db_(db) {
    const int rc =
        sqlite3_prepare_v3(db.handle(), sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
    if (rc != SQLITE_OK) db.failWith(rc);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  sqlite3_stmt* handle() const { return stmt_; }
  const Database& database() const { return db_; }

 private:
  const Database& db_;
  sqlite3_stmt* stmt_ = nullptr;
};

inline void bindBlob(const Statement& statement, int index, std::string_view bytes,
                     sqlite3_destructor_type lifetime) {
  const int rc = sqlite3_bind_blob(statement.handle(), index, bytes.data(),
                                   static_cast<int>(bytes.size()), lifetime);
  if (rc != SQLITE_OK) statement.database().failWith(rc);
}

// True when the statement gives a row; false when it is done.
inline bool stepRow(const Statement& statement, bool changing = false) {
  const int rc = sqlite3_step(statement.handle());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  statement.database().failWith(rc, changing);
}

inline std::string_view blobOf(const Statement& statement, int column) {
  const void* data = sqlite3_column_blob(statement.handle(), column);
  const int size = sqlite3_column_bytes(statement.handle(), column);
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// Whether the column of the row that a statement stands on holds a BLOB, as every key and record
// of a T4 information file is stored; asked before the column is read, which could convert it.
inline bool isBlob(const Statement& statement, int column) {
  return sqlite3_column_type(statement.handle(), column) == SQLITE_BLOB;
}

// One execution of a statement with its parameters bound; the statement is reset afterwards.
class Step {
 public:
  explicit Step(const Statement& statement, bool changing = false)
      : statement_(statement), changing_(changing) {}
  ~Step() {
    sqlite3_reset(statement_.handle());
    sqlite3_clear_bindings(statement_.handle());
  }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;

  // The bytes stay the caller's until the step is over.
  Step& bind(int index, std::string_view bytes) {
    bindBlob(statement_, index, bytes, SQLITE_STATIC);
    return *this;
  }
  // True when the statement gives a row; false when it is done.
  bool row() { return stepRow(statement_, changing_); }
  std::string_view blob(int column) const { return blobOf(statement_, column); }
  std::string text(int column) const {
    const unsigned char* data = sqlite3_column_text(statement_.handle(), column);
    return data ? reinterpret_cast<const char*>(data) : "";
  }

 private:
  const Statement& statement_;
  bool changing_;
};

}  // namespace t4::sqlite
