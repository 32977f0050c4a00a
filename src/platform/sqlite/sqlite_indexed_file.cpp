#include "platform/sqlite/sqlite_indexed_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/amount.h"
#include "common/records.h"
#include "platform/failures.h"
#include "text/shown.h"
#include "text/spaces.h"

namespace t4 {
namespace {

namespace fs = std::filesystem;

constexpr int BusyTimeoutMs = 200;  // a lock held by another run is reported, not waited for
constexpr mode_t FileMode = 0600;
constexpr mode_t FolderMode = 0700;

// What the readers say of a T4 file of 0 bytes, which a run that stopped as it made the file
// (an older version, or another tool) can leave: it holds nothing, and is not yet a database.
constexpr const char* EmptyFile =
    "is empty (0 bytes, left by a run that stopped as it made the file): it holds no T4; an "
    "import or stage 1 on the drive makes it a T4 information file, or remove it";

// The one table of a T4 information file. The key is a BLOB, so rows are kept in byte order,
// which is the order of the character codes.
constexpr const char* TableSql =
    "CREATE TABLE t4record(key BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) WITHOUT ROWID";
constexpr const char* TableName = "t4record";

constexpr const char* ReadSql = "SELECT record FROM t4record WHERE key = ?1";
constexpr const char* WriteSql =
    "INSERT INTO t4record(key, record) VALUES (?1, ?2) ON CONFLICT(key) DO NOTHING";
constexpr const char* ReplaceSql =
    "INSERT INTO t4record(key, record) VALUES (?1, ?2)"
    " ON CONFLICT(key) DO UPDATE SET record = excluded.record";
constexpr const char* RewriteSql = "UPDATE t4record SET record = ?2 WHERE key = ?1";
constexpr const char* RemoveSql = "DELETE FROM t4record WHERE key = ?1";
constexpr const char* FirstFromSql =
    "SELECT key FROM t4record WHERE key >= ?1 ORDER BY key LIMIT 1";
// The walk of read next: stepped on from call to call while the file is not changed.
constexpr const char* ScanFromSql = "SELECT key, record FROM t4record WHERE key >= ?1 ORDER BY key";
constexpr const char* ScanAfterSql = "SELECT key, record FROM t4record WHERE key > ?1 ORDER BY key";
// In one pass, the rows that are not a 355-character record under a 5-character key whose key
// is the record's own first 5 characters. A sound file has none, so only a damaged one is
// counted again (WrongRowsCountSql) to tell which of the two is wrong.
constexpr const char* BadRowsSql =
    "SELECT count(*) FROM t4record WHERE NOT (typeof(key) = 'blob' AND length(key) = 5"
    " AND typeof(record) = 'blob' AND length(record) = 355 AND substr(record, 1, 5) = key)";
// SQLite orders keys of another type (NULL, numbers, text) before every BLOB, so a walk from a
// 5-character BLOB key never reaches them; nor does a walk from five spaces, where the listing
// and the report start, reach a key below five spaces. The first key in key order tells whether
// there is either.
constexpr const char* FirstKeySql =
    "SELECT typeof(key), key < CAST('     ' AS BLOB), key FROM t4record ORDER BY key LIMIT 1";
// Every row, for the fields of each record read through.
constexpr const char* EveryRowSql = "SELECT key, record FROM t4record ORDER BY key";
constexpr const char* WrongRowsCountSql =
    "SELECT count(*) FILTER (WHERE NOT shapeOk), count(*) FILTER (WHERE shapeOk AND NOT keyOk)"
    " FROM (SELECT typeof(key) = 'blob' AND length(key) = 5 AND typeof(record) = 'blob'"
    " AND length(record) = 355 AS shapeOk, substr(record, 1, 5) = key AS keyOk FROM t4record)";

// A path as a message shows it: a control character in a name (which could retitle or clear the
// terminal the message goes to) as an escape.
std::string shownPath(const fs::path& path) {
  return shownUtf8(path.native());
}

[[noreturn]] void fail(const fs::path& path, const std::string& cause) {
  throw FileServiceFailure("T4 information file " + shownPath(path) + " " + cause);
}

std::string systemError(int error) {
  return std::strerror(error);
}

// The cause of a failed SQLite call, in the words of the file service. `changing` says the
// call was a change whose commit may have reached the disk or not.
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

struct CloseDatabase {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};

// One connection to one database file; every failure names the file, or the T4 file that a new
// file under a temporary name is to become.
class Database {
 public:
  Database(const fs::path& path, int flags) : Database(path, flags, path) {}
  Database(fs::path file, int flags, fs::path named)
      : path_(std::move(named)), file_(std::move(file)) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file_.c_str(), &db, flags | SQLITE_OPEN_EXRESCODE, nullptr);
    db_.reset(db);
    if (rc != SQLITE_OK) failWith(rc);
    sqlite3_busy_timeout(db, BusyTimeoutMs);
  }

  sqlite3* handle() const { return db_.get(); }
  const fs::path& path() const { return path_; }  // the name its messages give
  const fs::path& file() const { return file_; }  // where it is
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
  fs::path path_;
  fs::path file_;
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

void bindBlob(const Statement& statement, int index, std::string_view bytes,
              sqlite3_destructor_type lifetime) {
  const int rc = sqlite3_bind_blob(statement.handle(), index, bytes.data(),
                                   static_cast<int>(bytes.size()), lifetime);
  if (rc != SQLITE_OK) statement.database().failWith(rc);
}

// True when the statement gives a row; false when it is done.
bool stepRow(const Statement& statement, bool changing = false) {
  const int rc = sqlite3_step(statement.handle());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  statement.database().failWith(rc, changing);
}

std::string_view blobOf(const Statement& statement, int column) {
  const void* data = sqlite3_column_blob(statement.handle(), column);
  const int size = sqlite3_column_bytes(statement.handle(), column);
  return {static_cast<const char*>(data), static_cast<std::size_t>(size)};
}

// Whether the column of the row that a statement stands on holds a BLOB, as every key and record
// of a T4 information file is stored; asked before the column is read, which could convert it.
bool isBlob(const Statement& statement, int column) {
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

std::string Database::value(const char* sql) const {
  Statement statement(*this, sql);
  Step step(statement);
  return step.row() ? step.text(0) : std::string();
}

// --- what a stored record may hold ---

[[noreturn]] void failShapeOf(const fs::path& path, std::string_view key) {
  fail(path, "is damaged (the record under key \"" + shownCp437(key) +
                 "\" is not 355 characters under a 5-character key)");
}

// An amount as this system stores it: zoned digits, the last one perhaps carrying the negative
// mark; or only spaces, as a new T4 holds the amounts that the entry screen does not show.
bool isStoredAmount(std::string_view field) {
  if (allSpaces(field)) return true;
  return std::all_of(field.begin(), field.end() - 1, isDigit) &&
         (isDigit(field.back()) || isMarkedDigit(field.back()));
}

// A control character (codes 0-31 and 127), which no field of a T4 holds: printed or shown, it
// would reach the printer or the terminal as a command.
bool holdsControlCharacter(std::string_view field) {
  return std::any_of(field.begin(), field.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
  });
}

// `record`, stored under `key` of 5 characters, is a BLOB of 355 characters whose first 5
// characters are the key, and each of its fields holds what this system stores there.
void checkRecord(const fs::path& path, std::string_view key, bool isBlob,
                 std::string_view record) {
  if (!isBlob || record.size() != IndexedFile::RecordLength) failShapeOf(path, key);
  if (record.substr(0, IndexedFile::KeyLength) != key)
    fail(path, "is damaged (the record under key \"" + shownCp437(key) +
                   "\" is stored under a key that is not its first 5 characters)");
  std::size_t offset = 0;
  for (const FieldDef& field : T4InformationFields) {
    const std::string_view bytes = record.substr(offset, field.width);
    offset += field.width;
    const bool amount = field.kind == Kind::Amount;
    if (amount ? isStoredAmount(bytes) : !holdsControlCharacter(bytes)) continue;
    const std::string held = "\"" + shownCp437(trimmedRight(bytes)) + "\"";
    const std::string where = "the record under key \"" + shownCp437(key) + "\"";
    const std::string name(field.name);
    fail(path, "is damaged (" + where +
                   (amount ? " holds " + held + " in its field " + name + ", which is not an amount)"
                           : " holds a control character in its field " + name + ": " + held +
                                 ")"));
  }
}

// --- what makes a file a T4 information file ---

// The header identity and the schema: cheap, and enough to tell a foreign database.
void checkIdentity(const Database& db) {
  const std::string applicationId = db.value("PRAGMA application_id");
  if (applicationId != std::to_string(SqliteIndexedFile::ApplicationId))
    fail(db.path(), "is not a T4 information file (it is another program's database)");
  const std::string version = db.value("PRAGMA user_version");
  if (version != std::to_string(SqliteIndexedFile::FormatVersion))
    fail(db.path(), "has format version " + version + ", not the version " +
                        std::to_string(SqliteIndexedFile::FormatVersion) +
                        " that this program keeps");
  // A filed copy holds its note too, whose table comes first by name.
  const bool filed = db.path().filename() == SqliteIndexedFile::FiledCopyName;
  Statement schema(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name");
  Step step(schema);
  const bool noted = !filed || (step.row() && step.text(0) == "table" &&
                                step.text(1) == "t4filed" &&
                                step.text(2) == SqliteIndexedFile::FiledNoteSql);
  const bool expected = noted && step.row() && step.text(0) == "table" &&
                        step.text(1) == TableName && step.text(2) == TableSql && !step.row();
  if (!expected)
    fail(db.path(), filed ? "is not a filed copy of a T4 information file (its tables are not "
                            "the T4 table and the note of the filing)"
                          : "is not a T4 information file (its tables are not the T4 table)");
}

// SQLite's quick check of the whole file: every page read through, its structure sound, and
// each page of the file in the table or free, once.
void checkPages(const Database& db) {
  const std::string verdict = db.value("PRAGMA quick_check(1)");
  if (verdict != "ok") fail(db.path(), "is damaged (" + verdict + ")");
}

// The whole file, read through: its pages, the length of every key and record, and every key
// the record's own (a row under another key would be read, changed and deleted as that key).
void checkIntact(const Database& db) {
  checkPages(db);
  if (db.value(BadRowsSql) == "0") return;
  Statement count(db, WrongRowsCountSql);
  Step step(count);
  step.row();
  const std::string wrongShape = step.text(0);
  const std::string wrongKey = step.text(1);
  if (wrongShape != "0")
    fail(db.path(),
         "is damaged (" + wrongShape + " records are not 355 characters under a 5-character key)");
  if (wrongKey != "0")
    fail(db.path(), "is damaged (" + wrongKey +
                        " records are stored under a key that is not their first 5 characters)");
}

// --- the file on the drive ---

std::string driveOf(const fs::path& path) {
  return path.parent_path().filename().string();
}

void makeFolder(const fs::path& file, const fs::path& folder) {
  if (::mkdir(folder.c_str(), FolderMode) == 0) {
    ::chmod(folder.c_str(), FolderMode);  // exact, whatever the umask
    return;
  }
  int error = errno;
  if (error == ENOENT && folder.has_parent_path() && folder.parent_path() != folder) {
    makeFolder(file, folder.parent_path());
    if (::mkdir(folder.c_str(), FolderMode) == 0) {
      ::chmod(folder.c_str(), FolderMode);
      return;
    }
    error = errno;
  }
  struct stat status {};
  if (error == EEXIST && ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return;
  fail(file, "cannot be created: its folder " + shownPath(folder) + " cannot be made (" +
                 systemError(error) + ")");
}

bool isThere(const fs::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

fs::path besideFile(const fs::path& path, std::string_view suffix) {
  return fs::path(path.string() + std::string(suffix));
}

struct stat statusOf(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    fail(path, "cannot be opened (" + systemError(errno) + ")");
  if (!S_ISREG(status.st_mode)) fail(path, "is not a file");
  return status;
}

// True when the file holds nothing yet: left empty by a run that stopped before its first
// commit (the table is created in the first commit, in the file itself, not in a WAL).
bool holdsNothing(const fs::path& path) {
  return statusOf(path).st_size == 0 && !isThere(besideFile(path, "-wal"));
}

// The file must be there for input; nothing is created.
void requireFile(const fs::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return;
  if (errno == ENOENT || errno == ENOTDIR)
    throw FileServiceFailure("There is no T4 information file " + shownPath(path) +
                             " on drive " + driveOf(path));
  fail(path, "cannot be opened (" + systemError(errno) + ")");
}

// Read straight from the file before any SQLite connection touches it, for SQLite would roll
// back an unfinished commit or build a WAL index beside it first: a file whose header does not
// name a T4 information file is reported.
void checkIdentityInHeader(const fs::path& path) {
  unsigned char header[SqliteHeaderLength] = {};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail(path, "cannot be opened (" + systemError(errno) + ")");
  const ssize_t got = ::pread(fd, header, SqliteHeaderLength, 0);
  const int error = errno;
  ::close(fd);
  if (got < 0) fail(path, "met a disk error (" + systemError(error) + ")");
  if (static_cast<std::size_t>(got) < SqliteHeaderLength ||
      std::memcmp(header, SqliteHeaderMagic.data(), SqliteHeaderMagic.size()) != 0)
    fail(path, "is damaged or is not a T4 information file (it has no database header)");
  std::uint32_t applicationId = 0;
  for (std::size_t i = 0; i < 4; ++i)
    applicationId = applicationId << 8 | header[ApplicationIdOffset + i];
  if (applicationId != static_cast<std::uint32_t>(SqliteIndexedFile::ApplicationId))
    fail(path, "is not a T4 information file (it is another program's database)");
}

// Whether another process holds a lock on the file: a run has it open.
bool lockedByAnotherRun(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

// A run that holds the file for update keeps a WAL beside it without a WAL index (the index is
// in its memory), and so does a run that ended without closing the file (killed, or the machine
// stopped), with its last changes in the WAL. SQLite makes that index beside the file before it
// reads anything, which a folder that cannot be written does not allow: the run that holds the
// file is named, else the folder, instead of SQLite's "no such file" about the index.
void requireJournalCanBeTakenIn(const fs::path& path) {
  const fs::path wal = besideFile(path, "-wal");
  if (!isThere(wal) || isThere(besideFile(path, "-shm"))) return;
  const fs::path folder = path.parent_path();
  if (::access(folder.c_str(), W_OK) == 0) return;
  if (lockedByAnotherRun(path)) fail(path, "is in use by another run");
  fail(path, "cannot be read: its folder " + shownPath(folder) +
                 " cannot be written, and the last changes of a run that did not close the "
                 "file (in " +
                 shownPath(wal.filename()) + ") can only be taken in where it can be written");
}

// A run that stopped in the middle of a rollback-journal commit (creating the file, or leaving
// WAL mode at close) leaves a hot journal, which a read-only connection cannot roll back. Such
// a file is first brought back to its last commit, as any SQLite user of it would, with a
// short read-write connection that does nothing else; then it is checked as usual. A file whose
// header is not that of a T4 information file is reported first, and so never touched.
void finishInterruptedCommit(const fs::path& path) {
  requireJournalCanBeTakenIn(path);
  if (statusOf(path).st_size == 0) return;  // nothing stored yet, nothing to roll back
  checkIdentityInHeader(path);
  {
    const Database probe(path, SQLITE_OPEN_READONLY);
    const int rc = sqlite3_exec(probe.handle(), "SELECT count(*) FROM sqlite_schema", nullptr,
                                nullptr, nullptr);
    if (rc != SQLITE_READONLY_ROLLBACK) return;
  }
  const Database recovery(path, SQLITE_OPEN_READWRITE);
  sqlite3_db_config(recovery.handle(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  recovery.exec("SELECT count(*) FROM sqlite_schema");
}

// An open for update makes the file's journal beside it. A folder that does not let a file be
// made there is named as the cause, rather than SQLite's report about the journal it could
// not open ("no such file"): read-only or without write permission, or refusing every change
// to its entries (an immutable folder, which stops root too).
void requireFolderTakesJournal(const fs::path& path) {
  const fs::path folder = path.parent_path();
  if (::access(folder.c_str(), W_OK) == 0) return;
  const int error = errno;
  if (error == EROFS || error == EACCES)
    fail(path, "cannot be written: the file or its folder is read-only");
  fail(path, "cannot be opened for update: its folder " + shownPath(folder) +
                 " does not let the file's journal be created beside it (" + systemError(error) +
                 ")");
}

// A file whose table holds a key that is not a BLOB, or one below five spaces, which no T4 has
// and a walk would step past unread.
void checkFirstKey(const Database& db) {
  Statement first(db, FirstKeySql);
  Step step(first);
  if (!step.row()) return;
  if (step.text(0) != "blob")
    fail(db.path(), "is damaged (a record is stored under a key that is not 5 characters)");
  if (step.text(1) == "1")
    fail(db.path(), "is damaged (a record is stored under the key \"" + shownCp437(step.blob(2)) +
                        "\", which is below five spaces: no T4 has such a KEY)");
}

// The fields of every record, read through at an open for update, so that a file with a record
// that no T4 holds is never written. The keys and lengths are checked already.
void checkEveryRecord(const Database& db) {
  Statement every(db, EveryRowSql);
  Step step(every);
  while (step.row()) checkRecord(db.path(), step.blob(0), true, step.blob(1));
}

void initialise(const Database& db) {
  const std::string sql =
      std::string("BEGIN IMMEDIATE;") + TableSql +
      ";PRAGMA application_id=" + std::to_string(SqliteIndexedFile::ApplicationId) +
      ";PRAGMA user_version=" + std::to_string(SqliteIndexedFile::FormatVersion) + ";COMMIT;";
  db.exec(sql.c_str());
}

// --- a new file, made whole beside its place ---

// The temporary names of new T4 files beside `path`: "." and its name, ".new-", the number of
// the process that makes it, "-" and six characters that mkstemp picks.
constexpr std::string_view NewFileMark = ".new-";

}  // namespace

std::string newFilePrefix(const fs::path& path) {
  return "." + path.filename().string() + std::string(NewFileMark);
}

namespace {

// The process that made the new file `name` (of `prefix`), or of its rollback journal, or 0 when
// the name is not such a one.
pid_t makerOf(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix)) return 0;
  const std::string_view rest = name.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == rest.npos || dash > 9) return 0;
  const std::string_view after = rest.substr(dash);  // "-XXXXXX", perhaps with "-journal"
  if (after.size() != 7 && after.substr(std::min<std::size_t>(7, after.size())) != "-journal")
    return 0;
  pid_t pid = 0;
  for (const char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

}  // namespace

// A new file that a run left beside `path` when it was killed before putting it in place: one
// of the user's, under such a name, whose maker has ended. Removed, so that a killed run leaves
// nothing behind for long; a run still at work keeps its own.
void removeLeftNewFiles(const fs::path& path) {
  const fs::path folder = path.parent_path();
  const std::string prefix = newFilePrefix(path);
  DIR* entries = ::opendir(folder.c_str());
  if (!entries) return;
  std::vector<fs::path> left;
  while (const dirent* entry = ::readdir(entries)) {
    const pid_t maker = makerOf(entry->d_name, prefix);
    if (maker > 0 && maker != ::getpid() && ::kill(maker, 0) != 0 && errno == ESRCH)
      left.push_back(folder / entry->d_name);
  }
  ::closedir(entries);
  for (const fs::path& file : left) {
    struct stat status {};
    if (::lstat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
        status.st_uid == ::geteuid())
      ::unlink(file.c_str());
  }
}

namespace {

// The settings of a new file's connection: held exclusively, each commit flushed, and its
// journal in memory, for a file that no other run sees before it is in place has nothing to
// recover: a run that stops before then leaves no T4 file.
constexpr const char* NewFileSettings =
    "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL; PRAGMA journal_mode=MEMORY;";

// A new T4 information file, empty and committed, under a temporary name beside `path`; the
// connection that made it, which holds it.
Database makeNewFile(const fs::path& path) {
  std::string name =
      (path.parent_path() / (newFilePrefix(path) + std::to_string(::getpid()) + "-XXXXXX"))
          .string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) fail(path, "cannot be created (" + systemError(errno) + ")");
  const int changed = ::fchmod(fd, FileMode);  // exact, whatever the umask
  const int error = errno;
  ::close(fd);
  try {
    if (changed != 0) fail(path, "cannot be created (" + systemError(error) + ")");
    Database db(name, SQLITE_OPEN_READWRITE, path);
    db.exec(NewFileSettings);
    initialise(db);
    return db;
  } catch (...) {
    ::unlink(name.c_str());
    throw;
  }
}

// The folder's entries on disk, so that a file put in place keeps its name after a crash.
void flushFolder(const fs::path& path) {
  const int fd = ::open(path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Puts the new file `made` in place as `path`, complete: linked there, never over a file that
// another run has put there meanwhile (false then), its temporary name removed either way.
bool putInPlace(const fs::path& made, const fs::path& path) {
  const bool linked = ::link(made.c_str(), path.c_str()) == 0;
  const int error = errno;
  ::unlink(made.c_str());
  if (!linked && error != EEXIST) fail(path, "cannot be created (" + systemError(error) + ")");
  flushFolder(path);
  return linked;
}

// An empty file of 0 bytes in a T4 file's place (left by a run that stopped as it made the
// file), held by a lock on the whole of it while a run builds the file that replaces it: another
// run that would open or replace it finds it in use.
class HeldEmptyFile {
 public:
  explicit HeldEmptyFile(const fs::path& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd_ < 0) fail(path, "cannot be opened (" + systemError(errno) + ")");
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd_, F_SETLK, &whole) != 0 || !inPlace(path)) {
      ::close(fd_);
      fail(path, "is in use by another run");
    }
  }
  ~HeldEmptyFile() { ::close(fd_); }
  HeldEmptyFile(const HeldEmptyFile&) = delete;
  HeldEmptyFile& operator=(const HeldEmptyFile&) = delete;

  // Whether `path` still names the file held, with nothing in it.
  bool inPlace(const fs::path& path) const {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd_, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino && held.st_size == 0 &&
           !isThere(besideFile(path, "-wal"));
  }

 private:
  int fd_ = -1;
};

// What the commit of a file made whole says when another run has put a file in its place since.
constexpr const char* MadeMeanwhile =
    "was made by another run meanwhile, and is kept as that run made it: nothing of this batch "
    "was written";

// Exclusive for the life of the connection, one flushed WAL commit per change.
void takeForUpdate(const Database& db) {
  if (db.value("PRAGMA journal_mode=WAL") != "wal")
    fail(db.path(), "cannot be written: its journal cannot be made beside it");
  db.exec("BEGIN IMMEDIATE; COMMIT;");  // takes the write lock now, not at the first change
}

std::string keyOf(std::string_view key) {
  std::string padded(key.substr(0, IndexedFile::KeyLength));
  padded.resize(IndexedFile::KeyLength, ' ');
  return padded;
}

void requireRecordLength(std::size_t size) {
  if (size != IndexedFile::RecordLength)
    throw std::invalid_argument("a T4 record has 355 characters, not " + std::to_string(size));
}

}  // namespace

// The open T4 information file: its connection, its statements and the read-next position.
class SqliteIndexedFile::OpenFile {
 public:
  enum class Position {
    From,   // the next record is the first whose key is not less than `positionKey`
    After,  // the next record is the first whose key is greater than `positionKey`
    End,    // no next record until the next start
  };

  OpenFile(Database db, bool update)
      : db_(std::move(db)), update_(update), statements_(std::in_place, db_) {}
  ~OpenFile() {
    if (inBatch) sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    scan_ = nullptr;
    statements_.reset();
    // Leaving WAL mode checkpoints and removes the WAL, so at rest the file is one file. If
    // it cannot (a full disk), the WAL stays and the next open for update recovers it.
    sqlite3_exec(db_.handle(), update_ ? "PRAGMA journal_mode=DELETE" : "COMMIT", nullptr, nullptr,
                 nullptr);
    if (newFile && !newFile->placed) ::unlink(db_.file().c_str());
  }

  struct Statements {
    explicit Statements(const Database& db)
        : read(db, ReadSql),
          write(db, WriteSql),
          replace(db, ReplaceSql),
          rewrite(db, RewriteSql),
          remove(db, RemoveSql),
          firstFrom(db, FirstFromSql),
          scanFrom(db, ScanFromSql),
          scanAfter(db, ScanAfterSql) {}
    Statement read, write, replace, rewrite, remove, firstFrom, scanFrom, scanAfter;
  };

  const Database& db() const { return db_; }
  bool update() const { return update_; }
  Statements& sql() { return *statements_; }
  int changes() const { return sqlite3_changes(db_.handle()); }

  // The statement that walks the file for read next, started from the position on demand.
  const Statement& scan() {
    if (!scan_) {
      scan_ = position == Position::From ? &sql().scanFrom : &sql().scanAfter;
      bindBlob(*scan_, 1, positionKey, SQLITE_TRANSIENT);
      walkedKey_ = positionKey;
      walkedKeyIncluded_ = position == Position::From;
    }
    return *scan_;
  }
  // The record of the row the walk stands on, checked: 355 characters under its own
  // 5-character key, and its key following the last one walked.
  std::string_view walkedRecord() {
    const bool keyIsBlob = isBlob(*scan_, 0);
    const bool recordIsBlob = isBlob(*scan_, 1);
    const std::string_view key = blobOf(*scan_, 0);  // a key of another type as text
    if (!keyIsBlob || key.size() != KeyLength) failShape(key);
    const std::string_view record = blobOf(*scan_, 1);
    checkRecord(db_.path(), key, recordIsBlob, record);
    const int order = key.compare(walkedKey_);
    if (order < 0 || (order == 0 && !walkedKeyIncluded_))
      fail(db_.path(), "is damaged (its records are not in key order: key \"" + shownCp437(key) +
                           "\" is read after key \"" + shownCp437(walkedKey_) + "\")");
    walkedKey_.assign(key);
    walkedKeyIncluded_ = false;
    return record;
  }
  // The record that read gives for `key` (of 5 characters), checked as the walk checks it.
  std::string_view readRecord(std::string_view key) {
    const bool recordIsBlob = isBlob(sql().read, 0);
    const std::string_view record = blobOf(sql().read, 0);
    checkRecord(db_.path(), key, recordIsBlob, record);
    return record;
  }
  // The walk has given a row: the record of the read next that called it.
  void onRow(bool on) { onRow_ = on; }
  // Stops the walk; the position stays, so the next read next starts it again from there.
  // Every change stops it first: a walk over a table that changes under it may or may not
  // see the change, and a walk started afresh after the last key returned always does.
  void stopScan() {
    if (!scan_) return;
    if (onRow_) positionKey.assign(blobOf(*scan_, 0));  // the last key returned
    sqlite3_reset(scan_->handle());
    sqlite3_clear_bindings(scan_->handle());
    scan_ = nullptr;
    onRow_ = false;
  }

  // A file made whole: built under a temporary name (the connection's), put in `place` by the
  // commit of its first batch. Until then nothing of it is on the drive but that name, which a
  // file closed without the commit removes.
  struct NewFile {
    fs::path place;
    std::unique_ptr<HeldEmptyFile> emptyInPlace;  // the empty file it replaces, if any
    bool placed = false;
  };
  // Puts the new file in its place, complete; a place taken meanwhile fails, and is kept.
  void putNewFileInPlace() {
    const fs::path& place = newFile->place;
    if (newFile->emptyInPlace) {
      if (!newFile->emptyInPlace->inPlace(place)) fail(place, MadeMeanwhile);
      if (::rename(db_.file().c_str(), place.c_str()) != 0)
        fail(place, "cannot be created (" + systemError(errno) + ")");
      flushFolder(place);
    } else if (!putInPlace(db_.file(), place)) {
      fail(place, MadeMeanwhile);
    }
    newFile->placed = true;
    newFile->emptyInPlace.reset();
  }

  Position position = Position::From;
  std::string positionKey;  // empty: before the first record
  bool inBatch = false;     // a write batch's transaction is open
  std::optional<NewFile> newFile;

 private:
  [[noreturn]] void failShape(std::string_view key) const { failShapeOf(db_.path(), key); }

  Database db_;
  bool update_;
  std::optional<Statements> statements_;
  const Statement* scan_ = nullptr;  // the running walk, if any
  bool onRow_ = false;               // it stands on the last record returned
  std::string walkedKey_;            // the walk's last key, or where it started
  bool walkedKeyIncluded_ = false;   // the next key may equal walkedKey_ (a start "from" it)
};

SqliteIndexedFile::SqliteIndexedFile(DriveMap drives) : drives_(std::move(drives)) {}

SqliteIndexedFile::~SqliteIndexedFile() = default;

void SqliteIndexedFile::openForUpdate(std::string_view fileName) {
  if (file_) throw std::logic_error("the T4 information file is open already");
  const fs::path path = drives_.pathFor(fileName);
  makeFolder(path, path.parent_path());
  if (!isThere(path)) {
    removeLeftNewFiles(path);
    const Database made = makeNewFile(path);
    putInPlace(made.file(), path);  // or the file that another run has put there meanwhile
  }
  finishInterruptedCommit(path);
  const bool fresh = holdsNothing(path);
  if (!fresh) {
    // Checked on a read-only connection first, so that a foreign or damaged file is never
    // written, not even by WAL recovery or a checkpoint.
    const Database check(path, SQLITE_OPEN_READONLY);
    checkIdentity(check);
    checkIntact(check);
    checkFirstKey(check);
    checkEveryRecord(check);
  }
  requireFolderTakesJournal(path);
  Database db(path, SQLITE_OPEN_READWRITE);
  if (db.readOnly()) fail(path, "cannot be written: the file or its folder is read-only");
  db.exec(UpdateSettings);
  if (fresh)
    initialise(db);
  else
    checkIdentity(db);
  takeForUpdate(db);
  // A run that stopped while another read the file may leave the WAL index; this connection
  // keeps its own in memory and holds the file exclusively, so the old one is of no use.
  ::unlink(besideFile(path, "-shm").c_str());
  file_ = std::make_unique<OpenFile>(std::move(db), true);
}


void SqliteIndexedFile::openToTakeIn(std::string_view fileName) {
  if (file_) throw std::logic_error("the T4 information file is open already");
  const fs::path path = drives_.pathFor(fileName);
  makeFolder(path, path.parent_path());
  std::unique_ptr<HeldEmptyFile> emptyInPlace;
  if (isThere(path)) {
    if (!holdsNothing(path)) return openForUpdate(fileName);
    emptyInPlace = std::make_unique<HeldEmptyFile>(path);
  }
  removeLeftNewFiles(path);
  file_ = std::make_unique<OpenFile>(makeNewFile(path), true);
  file_->newFile = OpenFile::NewFile{path, std::move(emptyInPlace)};
}

bool SqliteIndexedFile::isOnDrive(std::string_view fileName) const {
  const fs::path path = drives_.pathFor(fileName);
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return false;
    fail(path, "cannot be looked at (" + systemError(errno) + ")");
  }
  if (!S_ISREG(status.st_mode)) fail(path, "is not a file");
  return !holdsNothing(path);
}

// The records are not read through at open: each is checked as it is read, and the keys'
// type once, from the first of them.
void SqliteIndexedFile::openForInput(std::string_view fileName) {
  if (file_) throw std::logic_error("the T4 information file is open already");
  const fs::path path = drives_.pathFor(fileName);
  requireFile(path);
  finishInterruptedCommit(path);
  if (holdsNothing(path)) fail(path, EmptyFile);
  Database db(path, SQLITE_OPEN_READONLY);
  db.exec("BEGIN");  // one read transaction until close: the shared lock is held throughout
  checkIdentity(db);
  checkPages(db);
  checkFirstKey(db);
  file_ = std::make_unique<OpenFile>(std::move(db), false);
}

SqliteIndexedFile::OpenFile& SqliteIndexedFile::openFile(std::string_view operation) {
  if (!file_)
    throw std::logic_error("the T4 information file is not open (" + std::string(operation) + ")");
  return *file_;
}

SqliteIndexedFile::OpenFile& SqliteIndexedFile::openForChange(std::string_view operation) {
  OpenFile& file = openFile(operation);
  if (!file.update())
    fail(file.db().path(), "is open for input only: " + std::string(operation) + " is not allowed");
  if (file.inBatch)
    throw std::logic_error("the T4 information file has a write batch open (" +
                           std::string(operation) + ")");
  if (file.newFile && file.newFile->placed)
    throw std::logic_error("the T4 information file made by a batch is to be opened again (" +
                           std::string(operation) + ")");
  file.stopScan();
  return file;
}

FileStatus SqliteIndexedFile::read(std::string_view key, std::span<char> record) {
  requireRecordLength(record.size());
  OpenFile& file = openFile("read");
  const std::string wanted = keyOf(key);
  Step step(file.sql().read);
  step.bind(1, wanted);
  if (!step.row()) return FileStatus::noSuchRecord();
  const std::string_view stored = file.readRecord(wanted);
  std::memcpy(record.data(), stored.data(), RecordLength);
  return FileStatus::done();
}

FileStatus SqliteIndexedFile::write(std::span<const char> record) {
  requireRecordLength(record.size());
  OpenFile& file = openForChange("write");
  const std::string_view bytes(record.data(), record.size());
  Step step(file.sql().write, true);
  step.bind(1, bytes.substr(0, KeyLength)).bind(2, bytes);
  step.row();
  return file.changes() == 1 ? FileStatus::done() : FileStatus::duplicateKey();
}

FileStatus SqliteIndexedFile::rewrite(std::span<const char> record) {
  requireRecordLength(record.size());
  OpenFile& file = openForChange("rewrite");
  const std::string_view bytes(record.data(), record.size());
  Step step(file.sql().rewrite, true);
  step.bind(1, bytes.substr(0, KeyLength)).bind(2, bytes);
  step.row();
  return file.changes() == 1 ? FileStatus::done() : FileStatus::noSuchRecord();
}

FileStatus SqliteIndexedFile::remove(std::string_view key) {
  OpenFile& file = openForChange("delete");
  const std::string wanted = keyOf(key);
  Step step(file.sql().remove, true);
  step.bind(1, wanted);
  step.row();
  return file.changes() == 1 ? FileStatus::done() : FileStatus::noSuchRecord();
}

FileStatus SqliteIndexedFile::start(std::string_view key) {
  OpenFile& file = openFile("start");
  file.stopScan();
  const std::string wanted = keyOf(key);
  Step step(file.sql().firstFrom);
  step.bind(1, wanted);
  if (!step.row()) {
    file.position = OpenFile::Position::End;
    return FileStatus::noSuchRecord();
  }
  file.positionKey.assign(step.blob(0));
  file.position = OpenFile::Position::From;
  return FileStatus::done();
}

// The next record is the first after the last one returned. The walk steps on from call to
// call while nothing changes; a change stops it and the next call starts it again after the
// last key returned, so reads, writes and deletes between calls cannot break the walk.
FileStatus SqliteIndexedFile::readNext(std::span<char> record) {
  requireRecordLength(record.size());
  OpenFile& file = openFile("read next");
  if (file.position == OpenFile::Position::End) return FileStatus::atEndOfFile();
  const Statement& scan = file.scan();
  if (!stepRow(scan)) {
    file.position = OpenFile::Position::End;
    file.onRow(false);
    file.stopScan();
    return FileStatus::atEndOfFile();
  }
  const std::string_view stored = file.walkedRecord();
  file.onRow(true);
  file.position = OpenFile::Position::After;
  std::memcpy(record.data(), stored.data(), RecordLength);
  return FileStatus::done();
}

SqliteIndexedFile::WriteBatch SqliteIndexedFile::beginBatch() {
  OpenFile& file = openForChange("a write batch");
  file.db().exec("BEGIN IMMEDIATE");
  file.inBatch = true;
  return WriteBatch(*this);
}

// A batch whose file was closed, or whose transaction was ended, has nothing left to undo.
SqliteIndexedFile::WriteBatch::~WriteBatch() {
  if (!file_.file_ || !file_.file_->inBatch) return;
  file_.file_->stopScan();
  sqlite3_exec(file_.file_->db().handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  file_.file_->inBatch = false;
}

FileStatus SqliteIndexedFile::WriteBatch::write(std::span<const char> record, bool replace) {
  requireRecordLength(record.size());
  OpenFile& file = file_.openFile("a batch write");
  if (!file.inBatch) throw std::logic_error("the write batch is over");
  file.stopScan();
  const std::string_view bytes(record.data(), record.size());
  Step step(replace ? file.sql().replace : file.sql().write, true);
  step.bind(1, bytes.substr(0, KeyLength)).bind(2, bytes);
  step.row();
  return file.changes() == 1 ? FileStatus::done() : FileStatus::duplicateKey();
}

// A commit that fails leaves the transaction to the destructor's rollback, or SQLite has
// rolled it back already: either way nothing of the batch is on disk.
void SqliteIndexedFile::WriteBatch::commit() {
  OpenFile& file = file_.openFile("a batch commit");
  if (!file.inBatch) throw std::logic_error("the write batch is over");
  file.stopScan();
  const int rc = sqlite3_exec(file.db().handle(), "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) file.db().failWith(rc, true);
  file.inBatch = false;
  if (file.newFile) file.putNewFileInPlace();
}

// A file that a batch made stays open on its connection, which reads it where it now is.
sqlite3* SqliteIndexedFile::connection() {
  OpenFile& file = openFile("its connection");
  if (!file.update() || file.inBatch)
    throw std::logic_error("the T4 information file is not open for update with no batch open");
  file.stopScan();
  return file.db().handle();
}

std::vector<std::pair<std::string, std::string>> SqliteIndexedFile::filedNote() {
  OpenFile& file = openFile("its note");
  if (file.db().path().filename() != FiledCopyName)
    throw std::logic_error("the file open is not a filed copy");
  Statement note(file.db(), "SELECT item, value FROM t4filed ORDER BY item");
  Step step(note);
  std::vector<std::pair<std::string, std::string>> items;
  while (step.row()) items.emplace_back(step.text(0), step.text(1));
  return items;
}

void SqliteIndexedFile::close() {
  file_.reset();
}

}  // namespace t4
