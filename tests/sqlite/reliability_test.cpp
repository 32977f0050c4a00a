// The indexed file service when things go wrong: a killed run, a second run, damaged and
// foreign files, a read-only drive and a full disk. Real files, real processes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "failing_disk.h"
#include "platform/failures.h"
#include "support/files.h"
#include "support/shell_command.h"
#include "support/t4_file.h"
#include "support/temp_dir.h"

namespace t4::testing {
namespace {

constexpr long TmpfsMagic = 0x01021994;

// Temporary folders of this test go on a real disk: fsync does nothing on tmpfs.
void useRealDiskForTemporaryFolders() {
  struct statfs fs {};
  if (::statfs(std::filesystem::temp_directory_path().c_str(), &fs) == 0 && fs.f_type == TmpfsMagic)
    ::setenv("TMPDIR", T4_REAL_DISK_FOLDER, 1);
}

// A small tmpfs over a folder for the length of a test (root only).
class TmpfsMount {
 public:
  TmpfsMount(const fs::path& at, const std::string& options) : at_(at) {
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
    error_ = mounted_ ? "" : std::strerror(errno);
  }
  ~TmpfsMount() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& error() const { return error_; }
  bool remount(unsigned long flags, const std::string& options) {
    return ::mount("tmpfs", at_.c_str(), "tmpfs", MS_REMOUNT | flags, options.c_str()) == 0;
  }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string error_;
};

// Everything a child process writes to `fd` until it ends.
std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

void writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
}

fs::path besideFile(const fs::path& path, const char* suffix) {
  return fs::path(path.string() + suffix);
}

int waitFor(pid_t child) {
  int status = 0;
  ::waitpid(child, &status, 0);
  return status;
}

// --- a run killed in the middle of its writes ---

std::string roundKey(int round, int n) {
  return std::string(1, static_cast<char>('A' + round)) + keyOf(n).substr(1);
}

// The child: writes records one by one and reports each write whose call has returned.
[[noreturn]] void writeUntilKilled(const fs::path& drives, int round, int ackFd) {
  try {
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate(T4FileName);
    for (int n = 0; n < 10000; ++n) {
      if (!file.write(recordOf(roundKey(round, n), static_cast<char>('a' + round))).ok())
        ::_exit(3);
      const char ack = 1;
      if (::write(ackFd, &ack, 1) != 1) ::_exit(4);
    }
  } catch (...) {
    ::_exit(2);
  }
  ::_exit(0);
}

// A killed run keeps every write that returned, and the file stays sound.
TEST(SqliteReliability, KilledRunKeepsReturnedWrites) {
  useRealDiskForTemporaryFolders();
  TempDir temp;
  const fs::path path = temp.path() / "A" / "T4INFMTN.IND";
  const int killAfter[] = {1, 37, 150, 420, 999};
  std::vector<int> acked;

  for (int round = 0; round < static_cast<int>(std::size(killAfter)); ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int acks[2];
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(acks[0]);
      writeUntilKilled(temp.path(), round, acks[1]);
    }
    ::close(acks[1]);
    int count = 0;
    char ack;
    while (count < killAfter[round] && ::read(acks[0], &ack, 1) == 1) ++count;
    ::kill(child, SIGKILL);
    const int status = waitFor(child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer ended by itself, status " << status;
    count += static_cast<int>(readAll(acks[0]).size());  // acknowledged before it died
    ::close(acks[0]);
    acked.push_back(count);

    // Every acknowledged write of every round is there; at most the one in flight besides.
    SqliteIndexedFile file{DriveMap(temp.path())};
    file.openForInput(T4FileName);
    const std::vector<std::string> records = readRest(file);
    file.close();
    std::size_t at = 0;
    for (int r = 0; r <= round; ++r) {
      int n = 0;
      for (; at < records.size() && records[at][0] == 'A' + r; ++at, ++n)
        ASSERT_EQ(records[at], recordOf(roundKey(r, n), static_cast<char>('a' + r)));
      EXPECT_GE(n, acked[static_cast<std::size_t>(r)]) << "round " << r << " lost a write";
      EXPECT_LE(n, acked[static_cast<std::size_t>(r)] + 1) << "round " << r;
    }
    EXPECT_EQ(at, records.size());

    RawDatabase raw(path, SQLITE_OPEN_READONLY);
    EXPECT_EQ(raw.column("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  }

  // The next open for update recovers the file, and leaves it as one file at rest.
  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForUpdate(T4FileName);
  EXPECT_EQ(code(file.write(recordOf("ZZZZZ"))), "00");
  file.close();
  EXPECT_EQ(namesBelow(temp.path()), (std::set<std::string>{"A", "A/T4INFMTN.IND"}));
}

// Changes between read next calls are on disk when they return.
TEST(SqliteReliability, ChangesBetweenReadNextsAreOnDisk) {
  useRealDiskForTemporaryFolders();
  TempDir temp;
  int acks[2];
  ASSERT_EQ(::pipe(acks), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(acks[0]);
    try {
      SqliteIndexedFile file{DriveMap(temp.path())};
      file.openForUpdate(T4FileName);
      for (const char* key : {"AAAAA", "BBBBB", "CCCCC"}) file.write(recordOf(key));
      std::string record(355, ' ');
      file.readNext(record);  // the walk is running now
      file.write(recordOf("DDDDD"));
      file.readNext(record);
      file.rewrite(recordOf("AAAAA", 'y'));
      file.readNext(record);
      file.remove("BBBBB");
      writeAll(acks[1], "done");
      ::pause();
    } catch (...) {
    }
    ::_exit(2);
  }
  ::close(acks[1]);
  char done[4];
  ASSERT_EQ(::read(acks[0], done, sizeof done), 4);
  ::kill(child, SIGKILL);
  waitFor(child);
  ::close(acks[0]);

  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForInput(T4FileName);
  EXPECT_EQ(readRest(file), (std::vector<std::string>{recordOf("AAAAA", 'y'), recordOf("CCCCC"),
                                                      recordOf("DDDDD")}));
}

// A run killed in the middle of a rollback-journal commit, as when a file is created or when
// it leaves WAL mode at close: the file comes back as it was at its last commit.
TEST(SqliteReliability, UnfinishedCommitIsRolledBack) {
  for (const bool update : {false, true}) {
    SCOPED_TRACE(update ? "open for update" : "open for input");
    TempDir temp;
    const fs::path path = temp.path() / "A" / "T4INFMTN.IND";
    std::vector<std::string> records;
    {
      SqliteIndexedFile file{DriveMap(temp.path())};
      file.openForUpdate(T4FileName);
      for (int n = 0; n < 2000; ++n) {
        records.push_back(recordOf(keyOf(n)));
        ASSERT_TRUE(file.write(records.back()).ok());
      }
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // changes every record, spilling pages into the file, and dies
      RawDatabase raw(path);
      raw.exec("PRAGMA cache_size=5; BEGIN; UPDATE t4record SET record = zeroblob(355)");
      ::_exit(0);
    }
    waitFor(child);
    ASSERT_TRUE(fs::exists(besideFile(path, "-journal")));

    SqliteIndexedFile file{DriveMap(temp.path())};
    if (update)
      file.openForUpdate(T4FileName);
    else
      file.openForInput(T4FileName);
    EXPECT_EQ(readRest(file), records);
    file.close();
    EXPECT_EQ(namesBelow(temp.path()), (std::set<std::string>{"A", "A/T4INFMTN.IND"}));
  }
}

TEST(SqliteReliability, AFileLeftEmptyBeforeItsFirstCommitOpensAsANewFile) {
  TempDir temp;
  fs::create_directory(temp.path() / "A");
  writeFile(temp.path() / "A" / "T4INFMTN.IND", "");
  SqliteIndexedFile file{DriveMap(temp.path())};
  EXPECT_EQ(failureOf([&] { file.openForInput(T4FileName); }),
            "T4 information file " + (temp.path() / "A" / "T4INFMTN.IND").string() +
                " is empty (0 bytes, left by a run that stopped as it made the file): it holds no "
                "T4; an import or stage 1 on the drive makes it a T4 information file, or "
                "remove it");
  file.openForUpdate(T4FileName);
  ASSERT_EQ(code(file.write(recordOf("AAAAA"))), "00");
  file.close();
  file.openForInput(T4FileName);
  EXPECT_EQ(readRest(file), std::vector<std::string>{recordOf("AAAAA")});
}

// --- a second run ---

// Runs `attempt` in a child process once the parent says go; gives back what it reported.
class SecondRun {
 public:
  explicit SecondRun(std::function<std::string()> attempt) {
    if (::pipe(go_) != 0 || ::pipe(report_) != 0) throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork");
    if (child_ == 0) {
      ::close(go_[1]);
      ::close(report_[0]);
      char go;
      if (::read(go_[0], &go, 1) != 1) ::_exit(1);
      std::string report;
      try {
        report = attempt();
      } catch (const std::exception& e) {
        report = std::string("unexpected: ") + e.what();
      }
      writeAll(report_[1], report);
      ::_exit(0);
    }
    ::close(go_[0]);
    ::close(report_[1]);
  }
  ~SecondRun() {
    if (go_[1] >= 0) run();  // a test that stopped early still lets its child end
  }
  SecondRun(const SecondRun&) = delete;
  SecondRun& operator=(const SecondRun&) = delete;

  // Lets the child make its attempt (the parent has its file open by now) and waits for it.
  std::string run() {
    writeAll(go_[1], "g");
    ::close(go_[1]);
    go_[1] = -1;
    std::string report = readAll(report_[0]);
    ::close(report_[0]);
    waitFor(child_);
    return report;
  }

 private:
  int go_[2] = {-1, -1};
  int report_[2] = {-1, -1};
  pid_t child_ = -1;
};

std::string tryOpen(const fs::path& drives, bool update) {
  SqliteIndexedFile file{DriveMap(drives)};
  const std::string failure = failureOf([&] {
    if (update)
      file.openForUpdate(T4FileName);
    else
      file.openForInput(T4FileName);
  });
  if (failure != "(no failure)") return failure;
  return "opened and read " + std::to_string(readRest(file).size()) + " records";
}

// Records taken in onto a drive without a T4 file, or with an empty file of 0 bytes: nothing is
// in the T4 file's place until the batch's commit, which puts the whole file there; a batch
// that ends without its commit leaves no file. A file put there by another run meanwhile is
// kept, and the commit fails. Another run finds the empty file in use while it is replaced.
TEST(SqliteReliability, RecordsTakenInOntoANewDriveMakeTheFileWholeOrNotAtAll) {
  TempDir temp;
  const fs::path path = temp.path() / "A" / "T4INFMTN.IND";
  const std::string name = "T4 information file " + path.string();
  const auto takeIn = [&](bool commit) {
    SqliteIndexedFile file{DriveMap(temp.path())};
    file.openToTakeIn(T4FileName);
    {
      SqliteIndexedFile::WriteBatch batch = file.beginBatch();
      ASSERT_TRUE(batch.write(recordOf("AAAAA"), false).ok());
      ASSERT_TRUE(batch.write(recordOf("BBBBB"), false).ok());
      EXPECT_EQ(tryOpen(temp.path(), false),
                "There is no T4 information file " + path.string() + " on drive A");
      if (commit) batch.commit();
    }
    file.close();
  };

  takeIn(false);
  EXPECT_EQ(namesBelow(temp.path()), (std::set<std::string>{"A"}));
  takeIn(true);
  EXPECT_EQ(namesBelow(temp.path()), (std::set<std::string>{"A", "A/T4INFMTN.IND"}));
  EXPECT_EQ(tryOpen(temp.path(), false), "opened and read 2 records");

  // An empty file in place: held while the new file is made, then replaced by it whole.
  fs::remove(path);
  writeFile(path, "");
  {
    SqliteIndexedFile file{DriveMap(temp.path())};
    file.openToTakeIn(T4FileName);
    SqliteIndexedFile::WriteBatch batch = file.beginBatch();
    ASSERT_TRUE(batch.write(recordOf("AAAAA"), false).ok());
    SecondRun other([&] { return tryOpen(temp.path(), true); });
    EXPECT_EQ(other.run(), name + " is in use by another run");
    EXPECT_EQ(fs::file_size(path), 0u);
    ASSERT_TRUE(batch.write(recordOf("BBBBB"), false).ok());
    batch.commit();
  }
  EXPECT_EQ(namesBelow(temp.path()), (std::set<std::string>{"A", "A/T4INFMTN.IND"}));
  EXPECT_EQ(tryOpen(temp.path(), false), "opened and read 2 records");

  // Another run puts a file in place meanwhile: it is kept, and the commit fails.
  fs::remove(path);
  {
    SqliteIndexedFile file{DriveMap(temp.path())};
    file.openToTakeIn(T4FileName);
    SqliteIndexedFile::WriteBatch batch = file.beginBatch();
    ASSERT_TRUE(batch.write(recordOf("AAAAA"), false).ok());
    SecondRun other([&] {
      SqliteIndexedFile first{DriveMap(temp.path())};
      first.openForUpdate(T4FileName);
      const bool written = first.write(recordOf("CCCCC")).ok();
      first.close();
      return written ? "written" : "not written";
    });
    EXPECT_EQ(other.run(), "written");
    EXPECT_EQ(failureOf([&] { batch.commit(); }),
              name + " was made by another run meanwhile, and is kept as that run made it: "
                     "nothing of this batch was written");
  }
  EXPECT_EQ(namesBelow(temp.path()), (std::set<std::string>{"A", "A/T4INFMTN.IND"}));
  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForInput(T4FileName);
  EXPECT_EQ(readRest(file), std::vector<std::string>{recordOf("CCCCC")});
}

// A second run cannot open a file that is open for update, and the first goes on.
TEST(SqliteReliability, SecondRunCannotOpenForUpdate) {
  TempDir temp;
  const std::string inUse = "T4 information file " + (temp.path() / "A" / "T4INFMTN.IND").string() +
                            " is in use by another run";
  SecondRun forUpdate([&] { return tryOpen(temp.path(), true); });
  SecondRun forInput([&] { return tryOpen(temp.path(), false); });

  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForUpdate(T4FileName);
  ASSERT_EQ(code(file.write(recordOf("AAAAA"))), "00");
  EXPECT_EQ(forUpdate.run(), inUse);
  EXPECT_EQ(forInput.run(), inUse);

  ASSERT_EQ(code(file.write(recordOf("BBBBB"))), "00");
  ASSERT_EQ(code(file.rewrite(recordOf("AAAAA", 'y'))), "00");
  std::string record(355, '?');
  ASSERT_EQ(code(file.read("BBBBB", record)), "00");
  EXPECT_EQ(record, recordOf("BBBBB"));
  file.close();
  file.openForInput(T4FileName);
  EXPECT_EQ(readRest(file), (std::vector<std::string>{recordOf("AAAAA", 'y'), recordOf("BBBBB")}));
}

// A file open for input is shared with readers, but not with an update.
TEST(SqliteReliability, InputIsSharedWithReadersOnly) {
  TempDir temp;
  {
    SqliteIndexedFile file{DriveMap(temp.path())};
    file.openForUpdate(T4FileName);
    ASSERT_EQ(code(file.write(recordOf("AAAAA"))), "00");
  }
  SecondRun forUpdate([&] { return tryOpen(temp.path(), true); });
  SecondRun forInput([&] { return tryOpen(temp.path(), false); });
  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForInput(T4FileName);
  EXPECT_EQ(forUpdate.run(), "T4 information file " +
                                 (temp.path() / "A" / "T4INFMTN.IND").string() +
                                 " is in use by another run");
  EXPECT_EQ(forInput.run(), "opened and read 1 records");
  EXPECT_EQ(readRest(file), std::vector<std::string>{recordOf("AAAAA")});
  file.close();
  EXPECT_EQ(tryOpen(temp.path(), true), "opened and read 1 records");
}

// --- files that are not sound T4 information files ---

struct SpoiltCase {
  const char* what;
  std::function<void(const fs::path&)> spoil;  // turns a sound T4 file into this case
  const char* cause;                           // at the open for update
  // At the damaged record, when an open for input lets it through: that open reads no record
  // through, and each is checked as read.
  const char* causeAsRead = nullptr;
};

void overwrite(const fs::path& path, std::size_t offset, std::string_view bytes) {
  std::string all = fileBytes(path);
  all.replace(offset, bytes.size(), bytes);
  writeFile(path, all);
}

void rawExec(const fs::path& path, const std::string& sql) {
  RawDatabase(path).exec(sql);
}

std::string garbage(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>((i * 131 + 7) % 251);
  return bytes;
}

// A child process starts a change too big for its cache, so that pages reach the file, and dies
// before its commit: a hot journal stays beside the file.
void leaveUnfinishedCommit(const fs::path& path, const std::string& change) {
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork");
  if (child == 0) {
    RawDatabase raw(path);
    raw.exec("PRAGMA cache_size=5; BEGIN; " + change);
    ::_exit(0);
  }
  waitFor(child);
  if (!fs::exists(besideFile(path, "-journal"))) throw std::runtime_error("no journal was left");
}

TEST(SqliteReliability, ADamagedOrForeignFileIsReportedAndNeverWritten) {
  const SpoiltCase cases[] = {
      {"garbage bytes", [](auto& p) { writeFile(p, garbage(8192)); },
       "is damaged or is not a T4 information file"},
      {"a short text file", [](auto& p) { writeFile(p, "KEY01 SMITH\n"); },
       "is damaged or is not a T4 information file"},
      {"truncated to half", [](auto& p) { fs::resize_file(p, fs::file_size(p) / 2); },
       "is damaged"},
      {"a table page overwritten", [](auto& p) { overwrite(p, 3 * 4096 + 16, garbage(2000)); },
       "is damaged"},
      {"a record of 354 characters",
       [](auto& p) {
         rawExec(p, "INSERT INTO t4record VALUES (CAST('ZZZZZ' AS BLOB), zeroblob(354))");
       },
       "is damaged (1 records are not 355 characters under a 5-character key)",
       "is damaged (the record under key \"ZZZZZ\" is not 355 characters under a 5-character "
       "key)"},
      {"a record of 355 characters stored as text",
       [](auto& p) {
         rawExec(
             p,
             "INSERT INTO t4record VALUES (CAST('ZZZZZ' AS BLOB), 'ZZZZZ' || printf('%350s', ''))");
       },
       "is damaged (1 records are not 355 characters under a 5-character key)",
       "is damaged (the record under key \"ZZZZZ\" is not 355 characters under a 5-character "
       "key)"},
      {"a key stored as text, which sorts before every key of the walk",
       [](auto& p) {
         rawExec(p,
                 "INSERT INTO t4record VALUES ('ZZZZZ', CAST('ZZZZZ' || printf('%350s', '') AS "
                 "BLOB))");
       },
       "is damaged (1 records are not 355 characters under a 5-character key)",
       "is damaged (a record is stored under a key that is not 5 characters)"},
      {"a key of 4 characters",
       [](auto& p) {
         rawExec(p, "INSERT INTO t4record VALUES (CAST('ZZZZ' AS BLOB), zeroblob(355))");
       },
       "is damaged (1 records are not 355 characters under a 5-character key)",
       "is damaged (the record under key \"ZZZZ\" is not 355 characters under a 5-character "
       "key)"},
      {"a record under a key that is not its own",
       [](auto& p) {
         rawExec(
             p,
             "UPDATE t4record SET key = CAST('ZZZZZ' AS BLOB) WHERE key = CAST('00007' AS BLOB)");
       },
       "is damaged (1 records are stored under a key that is not their first 5 characters)",
       "is damaged (the record under key \"ZZZZZ\" is stored under a key that is not its first 5 "
       "characters)"},
      {"a surname with control characters",
       [](auto& p) {
         rawExec(p,
                 "UPDATE t4record SET record = CAST(substr(record, 1, 6) || char(27, 93) ||"
                 " substr(record, 9) AS BLOB) WHERE key = CAST('00007' AS BLOB)");
       },
       "is damaged (the record under key \"00007\" holds a control character in its field "
       "Surname: \"0\\x1B]xxxxxxxxxxxxxxxx\")"},
      {"a gross pay that is not zoned digits",
       [](auto& p) {
         rawExec(p,
                 "UPDATE t4record SET record = CAST(substr(record, 1, 137) || '003A45000' ||"
                 " substr(record, 147) AS BLOB) WHERE key = CAST('00007' AS BLOB)");
       },
       "is damaged (the record under key \"00007\" holds \"003A45000\" in its field GrossPay, "
       "which is not an amount)"},
      {"a KEY below five spaces",
       [](auto& p) {
         rawExec(p,
                 "INSERT INTO t4record SELECT x'1030303037', CAST(x'1030303037' ||"
                 " substr(record, 6) AS BLOB) FROM t4record WHERE key = CAST('00007' AS BLOB)");
       },
       "is damaged (a record is stored under the key \"\\x100007\", which is below five spaces: "
       "no T4 has such a KEY)"},
      {"the root page of the table with one child fewer", dropLastChildOfRoot,
       "is damaged (*** in database main ***"},
      {"another application id", [](auto& p) { rawExec(p, "PRAGMA application_id=1"); },
       "is not a T4 information file (it is another program's database)"},
      {"a foreign SQLite database",
       [](auto& p) {
         fs::remove(p);
         rawExec(p, "CREATE TABLE slips(name TEXT); INSERT INTO slips VALUES ('x')");
       },
       "is not a T4 information file (it is another program's database)"},
      {"a foreign database with an unfinished commit beside it",
       [](auto& p) {
         fs::remove(p);
         rawExec(p,
                 "CREATE TABLE slips(name BLOB); INSERT INTO slips"
                 " WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000)"
                 " SELECT zeroblob(300) FROM n");
         leaveUnfinishedCommit(p, "UPDATE slips SET name = randomblob(300)");
       },
       "is not a T4 information file (it is another program's database)"},
      {"a foreign database in WAL mode whose run stopped, its index removed",
       [](auto& p) {
         fs::remove(p);
         const pid_t child = ::fork();
         if (child < 0) throw std::runtime_error("fork");
         if (child == 0) {  // ends without closing: the WAL stays
           RawDatabase(p).exec(
               "PRAGMA journal_mode=WAL; CREATE TABLE slips(name BLOB);"
               " INSERT INTO slips VALUES (zeroblob(300))");
           ::_exit(0);
         }
         waitFor(child);
         fs::remove(besideFile(p, "-shm"));
       },
       "is not a T4 information file (it is another program's database)"},
      {"a table besides the T4 table", [](auto& p) { rawExec(p, "CREATE TABLE notes(x)"); },
       "is not a T4 information file (its tables are not the T4 table)"},
      {"the T4 table of another shape",
       [](auto& p) {
         rawExec(p, "DROP TABLE t4record; CREATE TABLE t4record(key TEXT, record TEXT)");
       },
       "is not a T4 information file (its tables are not the T4 table)"},
      {"another format version", [](auto& p) { rawExec(p, "PRAGMA user_version=2"); },
       "has format version 2, not the version 1 that this program keeps"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    const fs::path path = fileOfRecords(temp.path(), 300);
    SqliteIndexedFile file{DriveMap(temp.path())};
    c.spoil(path);
    const std::string before = fileBytes(path);
    const std::set<std::string> names = namesBelow(temp.path());

    const std::string expected = "T4 information file " + path.string() + " " + c.cause;
    EXPECT_EQ(failureOf([&] { file.openForUpdate(T4FileName); }).substr(0, expected.size()),
              expected);
    // For input, the file is refused at open or at its damaged record.
    const std::string expectedAsRead =
        "T4 information file " + path.string() + " " + (c.causeAsRead ? c.causeAsRead : c.cause);
    EXPECT_EQ(failureOf([&] {
                file.openForInput(T4FileName);
                readRest(file);
                file.close();
              }).substr(0, expectedAsRead.size()),
              expectedAsRead);
    failureOf([&] { file.close(); });  // left open by a failure of the walk
    EXPECT_TRUE(fileBytes(path) == before) << "the file was changed";
    EXPECT_EQ(namesBelow(temp.path()), names);
  }
}

// The walk checks each record as it reads it and the keys in strictly ascending order, which
// SQLite's quick check does not look at: a row moved out of its place is refused there, after
// the records before it, by either open. Reads by key check the record they give.
TEST(SqliteReliability, TheWalkRefusesARecordOutOfKeyOrder) {
  TempDir temp;
  const fs::path path = fileOfRecords(temp.path(), 300);
  moveRowOutOfOrder(path, "00150", "00100");
  const auto rows = [&] {
    RawDatabase raw(path, SQLITE_OPEN_READONLY);
    return std::pair(raw.column("SELECT key FROM t4record"),
                     raw.column("SELECT record FROM t4record"));
  };
  const auto before = rows();
  SqliteIndexedFile file{DriveMap(temp.path())};

  for (const bool update : {false, true}) {
    SCOPED_TRACE(update ? "open for update" : "open for input");
    if (update)
      file.openForUpdate(T4FileName);
    else
      file.openForInput(T4FileName);
    std::string record(355, ' ');
    for (int n = 0; n < 150; ++n) {
      ASSERT_TRUE(file.readNext(record).ok()) << n;
      ASSERT_EQ(record, recordOf(keyOf(n)));
    }
    EXPECT_EQ(failureOf([&] { file.readNext(record); }),
              "T4 information file " + path.string() +
                  " is damaged (its records are not in key order: key \"00100\" is read after "
                  "key \"00149\")");
    file.close();
  }
  EXPECT_TRUE(rows() == before) << "the rows were changed";

  // A start past the moved row, and reads by key.
  file.openForInput(T4FileName);
  std::string record(355, ' ');
  ASSERT_TRUE(file.start("00200").ok());
  ASSERT_TRUE(file.readNext(record).ok());
  EXPECT_EQ(record, recordOf("00200"));
  EXPECT_EQ(code(file.read("00150", record)), "23");
  ASSERT_TRUE(file.read("00100", record).ok());
  file.close();
}

// --- a read-only drive and a full disk ---

// A failed flush is a failure whose outcome is unknown, and loses nothing before it.
TEST(SqliteReliability, FailedFlushLosesNothingBefore) {
  TempDir temp;
  const fs::path path = temp.path() / "A" / "T4INFMTN.IND";
  std::vector<std::string> written;
  {
    FailingDisk disk;
    SqliteIndexedFile file{DriveMap(temp.path())};
    file.openForUpdate(T4FileName);
    for (int n = 0; n < 5; ++n) {
      written.push_back(recordOf(keyOf(n)));
      ASSERT_TRUE(file.write(written.back()).ok());
    }
    disk.failFlushes = true;
    const std::string failure = failureOf([&] { file.write(recordOf("ZZZZZ")); });
    const std::string start = "T4 information file " + path.string() + " met a disk error (";
    const std::string end = "): the last change may or may not be on disk";
    EXPECT_EQ(failure.substr(0, start.size()), start) << failure;
    EXPECT_TRUE(failure.size() > end.size() && failure.substr(failure.size() - end.size()) == end)
        << failure;
    disk.failFlushes = false;
  }
  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForInput(T4FileName);
  std::vector<std::string> records = readRest(file);
  if (records.size() == written.size() + 1 && records.back() == recordOf("ZZZZZ"))
    records.pop_back();  // the change whose outcome was unknown did reach the disk
  EXPECT_EQ(records, written);
}

// A process that holds a lock on `file` (as a run that has it open does) until it is ended.
class LockHolder {
 public:
  explicit LockHolder(const fs::path& file) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      const int fd = ::open(file.c_str(), O_RDONLY);
      struct flock lock {};
      lock.l_type = F_RDLCK;
      lock.l_whence = SEEK_SET;
      const char done = fd >= 0 && ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
      [[maybe_unused]] const auto written = ::write(ready[1], &done, 1);
      ::pause();
      ::_exit(0);
    }
    char done = 'n';
    if (child_ > 0 && ::read(ready[0], &done, 1) == 1) locked_ = done == 'y';
    ::close(ready[0]);
    ::close(ready[1]);
  }
  ~LockHolder() {
    if (child_ <= 0) return;
    ::kill(child_, SIGKILL);
    ::waitpid(child_, nullptr, 0);
  }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;
  bool locked() const { return locked_; }

 private:
  pid_t child_ = -1;
  bool locked_ = false;
};

// Changes left by a killed run on a drive now read-only are reported, naming the folder that
// cannot be written, and not lost; while a run holds the file there, it is reported in use.
TEST(SqliteReliability, KilledRunOnReadOnlyDriveIsReported) {
  TempDir temp;
  const fs::path drives = temp.path() / "drives";
  fs::create_directory(drives);
  std::unique_ptr<TmpfsMount> mount;
  if (::geteuid() == 0) {  // root ignores permissions: a read-only file system instead
    mount = std::make_unique<TmpfsMount>(drives, "size=8m,mode=0700");
    if (!mount->mounted())
      GTEST_SKIP() << "running as root, which ignores permissions, and a tmpfs cannot be mounted ("
                   << mount->error() << ")";
  }
  const fs::path path = drives / "B" / "T4INFMTN.IND";
  {
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate(T4FileName);
    for (int n = 0; n < 5; ++n) ASSERT_TRUE(file.write(recordOf(keyOf(n))).ok());
    // What a run killed now leaves: the file and its WAL, as drive B.
    fs::create_directory(drives / "B");
    fs::copy_file(drives / "A" / "T4INFMTN.IND", path);
    fs::copy_file(drives / "A" / "T4INFMTN.IND-wal", path.string() + "-wal");
  }
  if (mount) {
    ASSERT_TRUE(mount->remount(MS_RDONLY, "size=8m,mode=0700")) << std::strerror(errno);
  } else {
    fs::permissions(drives / "B", fs::perms::owner_read | fs::perms::owner_exec);
  }
  SqliteIndexedFile file{DriveMap(drives)};
  EXPECT_EQ(failureOf([&] { file.openForInput("B:T4INFMTN.IND"); }),
            "T4 information file " + path.string() + " cannot be read: its folder " +
                (drives / "B").string() +
                " cannot be written, and the last changes of a run that did not close the file "
                "(in T4INFMTN.IND-wal) can only be taken in where it can be written");
  {
    const LockHolder run(path);
    ASSERT_TRUE(run.locked());
    EXPECT_EQ(failureOf([&] { file.openForInput("B:T4INFMTN.IND"); }),
              "T4 information file " + path.string() + " is in use by another run");
  }

  if (mount) {
    ASSERT_TRUE(mount->remount(0, "size=8m,mode=0700")) << std::strerror(errno);
  } else {
    fs::permissions(drives / "B", fs::perms::owner_all);
  }
  file.openForInput("B:T4INFMTN.IND");
  EXPECT_EQ(readRest(file).size(), 5u);
}

TEST(SqliteReliability, AReadOnlyDriveGivesAClearFailureAndLosesNothing) {
  TempDir temp;
  const fs::path drives = temp.path() / "drives";
  fs::create_directory(drives);
  std::unique_ptr<TmpfsMount> mount;
  if (::geteuid() == 0) {  // root ignores permissions: a read-only file system instead
    mount = std::make_unique<TmpfsMount>(drives, "size=8m,mode=0700");
    if (!mount->mounted())
      GTEST_SKIP() << "running as root, which ignores permissions, and a tmpfs cannot be mounted ("
                   << mount->error() << ")";
  }
  SqliteIndexedFile file{DriveMap(drives)};
  file.openForUpdate(T4FileName);
  for (int n = 0; n < 50; ++n) ASSERT_TRUE(file.write(recordOf(keyOf(n))).ok());
  file.close();
  const fs::path path = drives / "A" / "T4INFMTN.IND";
  const std::string before = fileBytes(path);

  if (mount) {
    ASSERT_TRUE(mount->remount(MS_RDONLY, "size=8m,mode=0700")) << std::strerror(errno);
  } else {
    // Read-only folders; the file itself stays writable, but its journal cannot be made.
    for (const auto& folder : {drives / "A", drives})
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  }
  EXPECT_EQ(failureOf([&] { file.openForUpdate(T4FileName); }),
            "T4 information file " + path.string() +
                " cannot be written: the file or its folder is read-only");
  EXPECT_NE(failureOf([&] { file.openForUpdate("B:T4INFMTN.IND"); })
                .find("T4INFMTN.IND cannot be created: its folder " + (drives / "B").string() +
                      " cannot be made"),
            std::string::npos);

  file.openForInput(T4FileName);
  EXPECT_EQ(readRest(file).size(), 50u);
  file.close();
  EXPECT_TRUE(fileBytes(path) == before);
}

// The immutable attribute of a folder for the length of a test: no file can be made in it,
// not even by root, while the files already there can still be written.
class ImmutableFolder {
 public:
  explicit ImmutableFolder(const fs::path& folder) {
    fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int flags = 0;
    if (fd_ < 0 || ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) != 0) {
      error_ = std::strerror(errno);
      return;
    }
    flags |= FS_IMMUTABLE_FL;
    set_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    if (!set_) error_ = std::strerror(errno);
  }
  ~ImmutableFolder() {
    int flags = 0;
    if (set_ && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags &= ~FS_IMMUTABLE_FL;
      ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
    }
    if (fd_ >= 0) ::close(fd_);
  }
  ImmutableFolder(const ImmutableFolder&) = delete;
  ImmutableFolder& operator=(const ImmutableFolder&) = delete;

  bool set() const { return set_; }
  const std::string& error() const { return error_; }

 private:
  int fd_ = -1;
  bool set_ = false;
  std::string error_;
};

// A folder that refuses new files (immutable) is named as the cause when the journal cannot
// be made beside the file.
TEST(SqliteReliability, ImmutableFolderIsNamedAsTheCause) {
  TempDir temp;
  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForUpdate(T4FileName);
  for (int n = 0; n < 20; ++n) ASSERT_TRUE(file.write(recordOf(keyOf(n))).ok());
  file.close();
  const fs::path path = temp.path() / "A" / "T4INFMTN.IND";
  const std::string before = fileBytes(path);
  {
    ImmutableFolder immutable(temp.path() / "A");
    if (!immutable.set())
      GTEST_SKIP() << "the folder cannot be made immutable here (" << immutable.error()
                   << "): that needs root and a file system with the attribute";
    EXPECT_EQ(failureOf([&] { file.openForUpdate(T4FileName); }),
              "T4 information file " + path.string() + " cannot be opened for update: its folder " +
                  (temp.path() / "A").string() +
                  " does not let the file's journal be created beside it (Operation not "
                  "permitted)");
    file.openForInput(T4FileName);  // reading needs no journal
    EXPECT_EQ(readRest(file).size(), 20u);
    file.close();
  }
  EXPECT_TRUE(fileBytes(path) == before);
  EXPECT_EQ(namesBelow(temp.path()), (std::set<std::string>{"A", "A/T4INFMTN.IND"}));
}

// A full disk gives a clear failure and loses nothing already written.
TEST(SqliteReliability, FullDiskLosesNothingWritten) {
  if (::geteuid() != 0) GTEST_SKIP() << "a full disk is a small tmpfs, which only root can mount";
  TempDir temp;
  const fs::path drives = temp.path() / "drives";
  fs::create_directory(drives);
  TmpfsMount mount(drives, "size=1m,mode=0700");
  if (!mount.mounted()) GTEST_SKIP() << "a tmpfs cannot be mounted here (" << mount.error() << ")";
  const fs::path path = drives / "A" / "T4INFMTN.IND";

  SqliteIndexedFile file{DriveMap(drives)};
  file.openForUpdate(T4FileName);
  int written = 0;
  std::string failure;
  try {
    while (written < 100000 && file.write(recordOf(keyOf(written))).ok()) ++written;
  } catch (const FileServiceFailure& e) {
    failure = e.what();
  }
  EXPECT_EQ(failure,
            "T4 information file " + path.string() + " cannot be written: the disk is full");
  EXPECT_GT(written, 1000) << "a 1 MB drive holds records, not mostly journal";
  file.close();

  // Once there is room again, every write that returned is there, and nothing else.
  ASSERT_TRUE(mount.remount(0, "size=32m")) << std::strerror(errno);
  std::vector<std::string> expected;
  for (int n = 0; n < written; ++n) expected.push_back(recordOf(keyOf(n)));
  file.openForUpdate(T4FileName);
  EXPECT_EQ(readRest(file), expected);
  file.close();
  EXPECT_EQ(namesBelow(drives), (std::set<std::string>{"A", "A/T4INFMTN.IND"}));
}

// --- outputs aimed at the journals of a T4 file in use ---

std::string onDrive(char drive) {
  std::string name(T4FileName);
  name[0] = drive;
  return name;
}

// The child: stage 1 holding drive `drive` open for changes. It acknowledges the opening; on a
// byte from `goFd` it adds the T4 `key` and acknowledges it once the write has returned; it
// never closes the file.
[[noreturn]] void holdForChanges(const fs::path& drives, char drive, const std::string& key,
                                 int goFd, int ackFd) {
  try {
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate(onDrive(drive));
    const char ack = 1;
    char go;
    if (::write(ackFd, &ack, 1) != 1 || ::read(goFd, &go, 1) != 1) ::_exit(4);
    if (!file.write(recordOf(key, 'k')).ok()) ::_exit(3);
    if (::write(ackFd, &ack, 1) != 1) ::_exit(4);
    ::pause();
  } catch (...) {
    ::_exit(2);
  }
  ::_exit(0);
}

// While stage 1 holds a drive, its write-ahead log is there and may be empty: no output may
// take its place, or that of the file's other companions, whether the writing tool is given
// the drives folder or not, and through a drive's folder that is a link to another disk. Each
// is refused with status 64 and leaves the log as it was; a T4 kept in stage 1 afterwards is
// still there after stage 1 is killed.
TEST(SqliteReliability, NoOutputTakesThePlaceOfTheJournalsOfAT4FileInUse) {
  useRealDiskForTemporaryFolders();
  TempDir temp;
  const fs::path drives = temp.path() / "drives";
  const fs::path usb = temp.path() / "usb";
  {
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate(T4FileName);
    ASSERT_EQ(code(file.write(recordOf("E0001"))), "00");
    file.close();
  }
  // Drives B and C are other disks, their folders links to them; mnt is another link to C's.
  for (const char* drive : {"B", "C"}) {
    fs::create_directories(usb / drive);
    fs::create_directory_symlink(usb / drive, drives / drive);
  }
  fs::create_directory_symlink(usb / "C", temp.path() / "mnt");
  writeFile(temp.path() / "cap.prn", "A LINE OF THE PRINTER\r\n\f");

  const std::string lst = std::string(T4SLIPS_LST) + " ";
  const std::string csv = std::string(T4SLIPS_CSV) + " --drives drives ";
  const struct {
    char drive;           // the drive stage 1 holds
    bool emptyLog;        // its write-ahead log is empty still (no T4 kept since it was made)
    std::string command;  // run in the test's folder
    std::string refusal;  // what the message says of the destination
  } cases[] = {
      {'A', true, lst + "-o drives/A/T4INFMTN.IND-wal cap.prn",
       "its name is that of the SQLite write-ahead log of T4INFMTN.IND beside it"},
      {'A', false, lst + "-o drives/A/T4INFMTN.IND-shm cap.prn",
       "its name is that of the SQLite shared-memory file of T4INFMTN.IND beside it"},
      {'A', false, lst + "-o drives/A/T4INFMTN.IND-journal cap.prn",
       "its name is that of the SQLite journal of T4INFMTN.IND beside it"},
      {'B', true, csv + "export --drive A drives/B/T4INFMTN.IND-wal",
       "it is in the drives folder drives, which holds the T4 information files"},
      {'C', true, lst + "-o mnt/T4INFMTN.IND-wal cap.prn",
       "its name is that of the SQLite write-ahead log of T4INFMTN.IND beside it"},
      {'C', false, lst + "-o mnt/out.pdf cap.prn",
       "it is in the folder of the T4 information file " +
           (fs::canonical(usb) / "C" / "T4INFMTN.IND").string()},
  };
  int n = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    const fs::path folder = c.drive == 'A' ? drives / "A" : usb / std::string(1, c.drive);
    const fs::path wal = folder / "T4INFMTN.IND-wal";
    int go[2], acks[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(acks), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(go[1]);
      ::close(acks[0]);
      holdForChanges(drives, c.drive, keyOf(n), go[0], acks[1]);
    }
    ::close(go[0]);
    ::close(acks[1]);
    char ack;
    ASSERT_EQ(::read(acks[0], &ack, 1), 1);
    ASSERT_TRUE(fs::exists(wal));
    const std::string walBefore = fileBytes(wal);
    if (c.emptyLog) {
      EXPECT_EQ(walBefore, "");
    }
    struct stat before {};
    ASSERT_EQ(::stat(wal.c_str(), &before), 0);

    const Command tool = run("cd " + quoted(temp.path().string()) + " && " + c.command +
                             " </dev/null 2>&1");
    EXPECT_EQ(tool.status, 64) << tool.output;
    EXPECT_NE(tool.output.find(": " + c.refusal + "\n"), std::string::npos) << tool.output;
    struct stat after {};
    ASSERT_EQ(::stat(wal.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(fileBytes(wal), walBefore);
    EXPECT_FALSE(fs::exists(temp.path() / "mnt" / "out.pdf"));

    // A T4 kept after the refusal survives the end of stage 1 by a kill.
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ASSERT_EQ(::read(acks[0], &ack, 1), 1);
    ::kill(child, SIGKILL);
    ASSERT_TRUE(WIFSIGNALED(waitFor(child)));
    ::close(go[1]);
    ::close(acks[0]);
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForInput(onDrive(c.drive));
    std::string record(355, ' ');
    EXPECT_EQ(code(file.read(keyOf(n), record)), "00") << "the T4 kept in stage 1 is lost";
    EXPECT_EQ(record, recordOf(keyOf(n), 'k'));
    file.close();
    ++n;
  }
}

}  // namespace
}  // namespace t4::testing
