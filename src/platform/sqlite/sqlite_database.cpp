#include "platform/sqlite/sqlite_database.h"

#include <cstring>
#include <utility>

#include "platform/failures.h"
#include "platform/t4_files.h"
#include "text/shown.h"

namespace t4::sqlite {
namespace {

namespace fs = std::filesystem;

constexpr int BusyTimeoutMs = 200;  // a lock held by another run is reported, not waited for

}  // namespace

std::string shownPath(const fs::path& path) {
  return shownUtf8(path.native());
}

// The record of a filed return is a copy of the T4 file, checked as it is, but named for
// what it is, so that its failures never read as the T4 file's.
void fail(const fs::path& path, const std::string& cause) {
  const bool filed = path.filename() == T4File::FiledCopyName;
  throw FileServiceFailure((filed ? "the record of the filed return " : "T4 information file ") +
                           shownPath(path) + " " + cause);
}

std::string systemError(int error) {
  return std::strerror(error);
}

std::string causeOf(sqlite3* db, int rc, bool changing) {
  const std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  const int error = db ? sqlite3_system_errno(db) : 0;
  const std::string system = error ? " (" + systemError(error) + ")" : "";
  switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "is in use by another run";
    case SQLITE_CORRUPT:
      return "is damaged (" + detail + ")";
    case SQLITE_NOTADB:
      return "is damaged or is not a T4 information file (" + detail + ")";
    case SQLITE_FULL:
      return "cannot be written: the disk is full";
    case SQLITE_READONLY:
      return "cannot be written: the file or its folder is read-only";
    case SQLITE_PERM:
    case SQLITE_AUTH:
      return "cannot be used: no permission (" + detail + ")";
    case SQLITE_CANTOPEN:
      return "cannot be opened" + (system.empty() ? " (" + detail + ")" : system);
    case SQLITE_IOERR:
      return "met a disk error" + (system.empty() ? " (" + detail + ")" : system) +
             (changing ? ": the last change may or may not be on disk" : "");
    default:
      return "failed: " + detail;
  }
}

Database::Database(fs::path file, int flags, fs::path named)
    : path_(std::move(named)), file_(std::move(file)) {
  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(file_.c_str(), &db, flags | SQLITE_OPEN_EXRESCODE, nullptr);
  db_.reset(db);
  if (rc != SQLITE_OK) failWith(rc);
  sqlite3_busy_timeout(db, BusyTimeoutMs);
}

std::string Database::value(const char* sql) const {
  Statement statement(*this, sql);
  Step step(statement);
  return step.row() ? step.text(0) : std::string();
}

}  // namespace t4::sqlite
