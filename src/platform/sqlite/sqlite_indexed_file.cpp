#include "platform/sqlite/sqlite_indexed_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include "common/block.h"
#include "platform/failures.h"
#include "platform/files/private_folder.h"
#include "platform/sqlite/sqlite_database.h"
#include "platform/sqlite/t4_file_checks.h"
#include "text/shown.h"

namespace t4 {
namespace {

namespace fs = std::filesystem;
using sqlite::bindBlob;
using sqlite::blobOf;
using sqlite::checkEveryRecord;
using sqlite::checkFirstKey;
using sqlite::checkIdentity;
using sqlite::checkIdentityInHeader;
using sqlite::checkIntact;
using sqlite::checkPages;
using sqlite::checkRecord;
using sqlite::Database;
using sqlite::fail;
using sqlite::failShapeOf;
using sqlite::isBlob;
using sqlite::shownPath;
using sqlite::Statement;
using sqlite::Step;
using sqlite::stepRow;
using sqlite::systemError;
using sqlite::TableSql;

constexpr mode_t FileMode = 0600;

// What the readers say of a T4 file of 0 bytes, which a run that stopped as it made the file
// (an older version, or another tool) can leave: it holds nothing, and is not yet a database.
constexpr const char* EmptyFile =
    "is empty (0 bytes, left by a run that stopped as it made the file): it holds no T4; an "
    "import or stage 1 on the drive makes it a T4 information file, or remove it";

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

// --- the file on the drive ---

std::string driveOf(const fs::path& path) {
  return path.parent_path().filename().string();
}

// The drive's private folder, and any missing folder above it.
void makeFolder(const fs::path& file, const fs::path& folder) {
  const files::PrivateFolderMade made = files::tryMakePrivateFolder(folder);
  if (!made.failed.empty())
    fail(file, "cannot be created: its folder " + shownPath(made.failed) + " cannot be made (" +
                   systemError(made.error) + ")");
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
  const std::string wanted = padded(key, KeyLength);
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
  const std::string wanted = padded(key, KeyLength);
  Step step(file.sql().remove, true);
  step.bind(1, wanted);
  step.row();
  return file.changes() == 1 ? FileStatus::done() : FileStatus::noSuchRecord();
}

FileStatus SqliteIndexedFile::start(std::string_view key) {
  OpenFile& file = openFile("start");
  file.stopScan();
  const std::string wanted = padded(key, KeyLength);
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
