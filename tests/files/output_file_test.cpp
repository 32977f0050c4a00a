// The output service on real files, folders, FIFOs, devices and links in a temporary folder:
// what each kind of destination gets, and that no temporary file outlives an output.
#include "platform/files/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/failures.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace t4::files {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;
using testing::TempDir;

constexpr std::string_view Bytes = "key,surname\r\nK0001,Tremblay\r\n";
constexpr std::string_view Earlier = "what the file held before";

// Every name in `folder` and its subfolders, relative to it, sorted; a link shows its target.
fs::path besideFile(const fs::path& path, const char* suffix) {
  return fs::path(path.string() + suffix);
}

std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = entry.path().lexically_relative(folder).string();
    if (entry.is_symlink()) name += " -> " + fs::read_symlink(entry.path()).string();
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void sql(const fs::path& database, const char* statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, statements, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

class OutputService : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path drives = dir.path() / "drives";
  OutputRules rules{drives};

  fs::path t4File(const fs::path& drivesFolder) {
    SqliteIndexedFile file{DriveMap(drivesFolder)};
    file.openForUpdate("A:T4INFMTN.IND");
    file.close();
    return drivesFolder / "A" / "T4INFMTN.IND";
  }
  fs::path withBytes(const fs::path& path, std::string_view bytes) {
    fs::create_directories(path.parent_path());
    testing::writeFile(path, std::string(bytes));
    return path;
  }
};

// The whole output, made, written and committed; "" or the failure's message.
std::string writeWhole(const fs::path& destination, const OutputRules& rules) {
  return testing::failureOf([&] {
    OutputFile out(destination, "the output", rules);
    out.write(Bytes);
    out.commit();
  });
}

// What each kind of destination gets. Refused ones are refused before anything is written, and
// every case leaves the folder as listed: no temporary file beside anything.
TEST_F(OutputService, EachKindOfDestinationGetsWhatTheRulesSay) {
  struct Case {
    const char* what;
    std::function<fs::path()> make;              // makes the destination, answers it
    std::string message;                         // "" when written; % stands for the destination
    std::function<void(const fs::path&)> check;  // what the destination holds afterwards
    std::vector<std::string> left;               // the listing of the folder afterwards
  };
  const auto unchanged = [](std::string before) {
    return [before](const fs::path& path) { EXPECT_EQ(fileBytes(path), before) << path; };
  };
  const auto holdsTheOutput = [](const fs::path& path) {
    EXPECT_EQ(fileBytes(path), Bytes) << path;
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
  };
  std::string t4Bytes;
  std::string readByFifo;
  std::thread fifoReader;
  const Case cases[] = {
      {"T4 file in the drives folder",
       [&] {
         const fs::path path = t4File(drives);
         t4Bytes = fileBytes(path);
         return path;
       },
       "will not write the output %: it is a T4 information file",
       [&](const fs::path& path) { EXPECT_EQ(fileBytes(path), t4Bytes); },
       {"drives", "drives/A", "drives/A/T4INFMTN.IND"}},
      {"T4 file elsewhere",
       [&] {
         const fs::path path = t4File(dir.path() / "copy");
         t4Bytes = fileBytes(path);
         return path;
       },
       "will not write the output %: it is a T4 information file",
       [&](const fs::path& path) { EXPECT_EQ(fileBytes(path), t4Bytes); },
       {"copy", "copy/A", "copy/A/T4INFMTN.IND"}},
      {"another SQLite database",
       [&] {
         const fs::path path = dir.path() / "other.db";
         sql(path, "CREATE TABLE t(x); INSERT INTO t VALUES (1)");
         t4Bytes = fileBytes(path);
         return path;
       },
       "will not write the output %: it is an SQLite database",
       [&](const fs::path& path) { EXPECT_EQ(fileBytes(path), t4Bytes); },
       {"other.db"}},
      {"an SQLite journal",
       [&] { return withBytes(dir.path() / "x.db-wal", "\x37\x7f\x06\x82rest"); },
       "will not write the output %: it is an SQLite journal",
       unchanged(std::string("\x37\x7f\x06\x82rest")),
       {"x.db-wal"}},
      {"a folder",
       [&] {
         fs::create_directory(dir.path() / "folder");
         return dir.path() / "folder";
       },
       "will not write the output %: it is a folder",
       [](const fs::path& path) { EXPECT_TRUE(fs::is_empty(path)); },
       {"folder"}},
      {"a new file in the drives folder",
       [&] {
         withBytes(drives / "A" / "x", "");
         return drives / "A" / "out.csv";
       },
       "will not write the output %: it is in the drives folder " + drives.string() +
           ", which holds the T4 information files",
       [](const fs::path& path) { EXPECT_FALSE(fs::exists(path)); },
       {"drives", "drives/A", "drives/A/x"}},
      {"a link into the drives folder",
       [&] {
         withBytes(drives / "A" / "T4.CSV", Earlier);
         fs::create_symlink(drives / "A" / "T4.CSV", dir.path() / "link.csv");
         return dir.path() / "link.csv";
       },
       "will not write the output %: it is in the drives folder " + drives.string() +
           ", which holds the T4 information files",
       unchanged(std::string(Earlier)),
       {"drives", "drives/A", "drives/A/T4.CSV",
        "link.csv -> " + (drives / "A" / "T4.CSV").string()}},
      {"an empty write-ahead log beside a T4 file elsewhere",
       [&] {
         const fs::path path = besideFile(t4File(dir.path() / "usb"), "-wal");
         withBytes(path, "");
         return path;
       },
       "will not write the output %: its name is that of the SQLite write-ahead log of "
       "T4INFMTN.IND beside it",
       unchanged(""),
       {"usb", "usb/A", "usb/A/T4INFMTN.IND", "usb/A/T4INFMTN.IND-wal"}},
      {"the name of a shared-memory file of a file beside it",
       [&] {
         withBytes(dir.path() / "x.db", Earlier);
         return dir.path() / "x.db-shm";
       },
       "will not write the output %: its name is that of the SQLite shared-memory file of x.db "
       "beside it",
       [](const fs::path& path) { EXPECT_FALSE(fs::exists(path)); },
       {"x.db"}},
      {"the name of a journal with no file beside it",
       [&] { return dir.path() / "y.db-journal"; },
       "",
       holdsTheOutput,
       {"y.db-journal"}},
      {"a new file beside a T4 file elsewhere",
       [&] {
         t4File(dir.path() / "usb");
         return dir.path() / "usb" / "A" / "out.csv";
       },
       "will not write the output %: it is in the folder of the T4 information file " +
           (fs::canonical(dir.path()) / "usb" / "A" / "T4INFMTN.IND").string(),
       [](const fs::path& path) { EXPECT_FALSE(fs::exists(path)); },
       {"usb", "usb/A", "usb/A/T4INFMTN.IND"}},
      {"a new file through a link to a folder that holds a T4 file",
       [&] {
         t4File(dir.path() / "usb");
         fs::create_directory_symlink("usb/A", dir.path() / "mnt");
         return dir.path() / "mnt" / "out.csv";
       },
       "will not write the output %: it is in the folder of the T4 information file " +
           (fs::canonical(dir.path()) / "usb" / "A" / "T4INFMTN.IND").string(),
       [](const fs::path& path) { EXPECT_FALSE(fs::exists(path)); },
       {"mnt -> usb/A", "usb", "usb/A", "usb/A/T4INFMTN.IND"}},
      {"a new file through a drive's folder that is a link to another disk",
       [&] {
         fs::create_directories(dir.path() / "usb");
         fs::create_directories(drives);
         fs::create_directory_symlink(dir.path() / "usb", drives / "B");
         return drives / "B" / "out.csv";
       },
       "will not write the output %: it is in the drives folder " + drives.string() +
           ", which holds the T4 information files",
       [](const fs::path& path) { EXPECT_FALSE(fs::exists(path)); },
       {"drives", "drives/B -> " + (dir.path() / "usb").string(), "usb"}},
      {"a FIFO with a reader",
       [&] {
         const fs::path path = dir.path() / "fifo";
         EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
         fifoReader = std::thread([&readByFifo, path] { readByFifo = fileBytes(path); });
         return path;
       },
       "",
       [&](const fs::path& path) {
         fifoReader.join();
         EXPECT_EQ(readByFifo, Bytes);
         EXPECT_TRUE(fs::is_fifo(path));
       },
       {"fifo"}},
      {"/dev/null", [] { return fs::path("/dev/null"); }, "", [](const fs::path&) {}, {}},
      {"/dev/full",
       [] { return fs::path("/dev/full"); },
       "cannot write the output %: No space left on device",
       [](const fs::path&) {},
       {}},
      {"a link to a file in another folder",
       [&] {
         withBytes(dir.path() / "elsewhere" / "target.csv", Earlier);
         fs::create_directory(dir.path() / "here");
         fs::create_symlink("../elsewhere/target.csv", dir.path() / "here" / "link.csv");
         return dir.path() / "here" / "link.csv";
       },
       "",
       holdsTheOutput,
       {"elsewhere", "elsewhere/target.csv", "here", "here/link.csv -> ../elsewhere/target.csv"}},
      {"a link whose target is not there yet",
       [&] {
         fs::create_symlink("made.csv", dir.path() / "link.csv");
         return dir.path() / "link.csv";
       },
       "",
       holdsTheOutput,
       {"link.csv -> made.csv", "made.csv"}},
      {"a file in a folder that is not there",
       [&] { return dir.path() / "missing" / "out.csv"; },
       "cannot write the output %: its folder " + (dir.path() / "missing").string() +
           " does not exist",
       [](const fs::path& path) { EXPECT_FALSE(fs::exists(path)); },
       {}},
      {"a regular file",
       [&] { return withBytes(dir.path() / "out.csv", Earlier); },
       "",
       holdsTheOutput,
       {"out.csv"}},
      {"a new file", [&] { return dir.path() / "out.csv"; }, "", holdsTheOutput, {"out.csv"}},
      {"no name",
       [] { return fs::path(); },
       "will not write the output %: no file name given",
       [](const fs::path&) {},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path destination = c.make();
    std::string expected = c.message;
    if (const auto at = expected.find('%'); at != std::string::npos)
      expected.replace(at, 1, destination.string());
    const std::string message = writeWhole(destination, rules);
    EXPECT_EQ(message, expected.empty() ? "(no failure)" : expected);
    if (fs::is_fifo(destination) && message != "(no failure)")
      std::ofstream{destination};  // a reader still waiting is let go
    c.check(destination);
    EXPECT_EQ(listing(dir.path()), c.left);
    for (const auto& entry : fs::directory_iterator(dir.path())) fs::remove_all(entry.path());
  }
}

// A refusal is an OutputRefused, before anything is made; a failure to write is not.
TEST_F(OutputService, RefusalsAreTheirOwnKindOfFailure) {
  EXPECT_THROW(OutputFile(t4File(drives), "the output", rules), OutputRefused);
  EXPECT_THROW(OutputFile(dir.path(), "the output", rules), OutputRefused);
  try {
    OutputFile out(dir.path() / "missing" / "out.csv", "the output", rules);
    FAIL() << "made an output in a missing folder";
  } catch (const OutputRefused&) {
    FAIL() << "a missing folder is a failure, not a refusal";
  } catch (const FileServiceFailure&) {
  }
}

// A descriptor of the process named as a path is written as it is: no file is made, and what
// the descriptor leads to (here a pipe) gets the bytes.
TEST_F(OutputService, AnInheritedDescriptorIsWrittenStraightThrough) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  for (const std::string prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    const fs::path path = prefix + std::to_string(ends[1]);
    EXPECT_EQ(placeOutput(path, "the output", rules).way, OutputWay::Inherited);
    EXPECT_EQ(writeWhole(path, rules), "(no failure)");
    std::string got(Bytes.size(), '\0');
    ASSERT_EQ(::read(ends[0], got.data(), got.size()), static_cast<ssize_t>(Bytes.size()));
    EXPECT_EQ(got, Bytes);
  }
  ::close(ends[0]);
  ::close(ends[1]);
  EXPECT_EQ(placeOutput("/dev/stdout", "the output", rules).descriptor, STDOUT_FILENO);
}

// Until it is committed, a replaced file holds what it held; an output dropped without its
// commit leaves it so, and removes its temporary file.
TEST_F(OutputService, ADroppedOutputLeavesTheFileAsItWas) {
  const fs::path file = withBytes(dir.path() / "out.csv", Earlier);
  {
    OutputFile out(file, "the output", rules);
    EXPECT_TRUE(out.write(Bytes));
    EXPECT_EQ(fileBytes(file), Earlier);
    EXPECT_EQ(listing(dir.path()).size(), 2u);  // the temporary file beside it
  }
  EXPECT_EQ(fileBytes(file), Earlier);
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"out.csv"});
}

// A destination that became a database while the output was written is not replaced.
TEST_F(OutputService, TheDestinationIsLookedAtAgainBeforeItIsReplaced) {
  const fs::path file = dir.path() / "out.db";
  OutputFile out(file, "the output", rules);
  out.write(Bytes);
  sql(file, "CREATE TABLE t(x)");
  const std::string database = fileBytes(file);
  EXPECT_EQ(testing::failureOf([&] { out.commit(); }),
            "will not write the output " + file.string() + ": it is an SQLite database");
  EXPECT_EQ(fileBytes(file), database);
}

// Once a signal that ends the run has arrived, writes stop: the output fails at its commit and
// leaves the file as it was; an output made to be finished after it goes on.
TEST_F(OutputService, WritesStopOnceASignalHasArrived) {
  const fs::path file = withBytes(dir.path() / "out.csv", Earlier);
  const InterruptGuard signals("t4slips-test");
  OutputFile out(file, "the output", rules);
  EXPECT_TRUE(out.write(Bytes));
  std::raise(SIGTERM);
  EXPECT_FALSE(out.write(Bytes));
  EXPECT_EQ(testing::failureOf([&] { out.commit(); }),
            "cannot write the output " + file.string() + ": Interrupted system call");
  EXPECT_EQ(fileBytes(file), Earlier);

  // What the run's end keeps is written whole all the same.
  const fs::path kept = dir.path() / "kept.csv";
  OutputFile keep(kept, "the output", rules, OnSignal::Finish);
  EXPECT_TRUE(keep.write(Bytes));
  keep.commit();
  EXPECT_EQ(fileBytes(kept), Bytes);
}

// A second signal ends the process at once, without unwinding; the temporary file of an output
// still goes with it.
TEST_F(OutputService, ASecondSignalStillRemovesTheTemporaryFile) {
  const fs::path file = withBytes(dir.path() / "out.csv", Earlier);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const InterruptGuard signals("t4slips-test");
    OutputFile out(file, "the output", rules);
    out.write(Bytes);
    ::raise(SIGTERM);
    ::raise(SIGTERM);
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(fileBytes(file), Earlier);
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"out.csv"});
}

// A symbolic link is followed where it is the user's, or where its folder is not one that
// anyone may make files in (world-writable and sticky): another user's link there is refused
// and its target left as it was, as the kernel's protected_symlinks has it.
TEST_F(OutputService, ALinkIsFollowedOnlyWhereNoOtherUserCouldHavePlantedIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a link to another user";
  constexpr uid_t OtherUser = 65534;
  const struct {
    const char* what;
    fs::perms folderMode;
    bool othersLink;
    bool toFolder;  // the link leads to the user's folder, the output through it
    bool followed;
  } cases[] = {
      {"another user's link in a sticky folder anyone may write to", fs::perms(01777), true,
       false, false},
      {"the user's own link there", fs::perms(01777), false, false, true},
      {"another user's link in a folder anyone may write to, not sticky", fs::perms(0777), true,
       false, true},
      {"another user's link in a sticky folder only its owner writes to", fs::perms(01755), true,
       false, true},
      {"another user's link to a folder, in a sticky folder anyone may write to",
       fs::perms(01777), true, true, false},
      {"the user's own link to a folder there", fs::perms(01777), false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = withBytes(dir.path() / "mine.txt", Earlier);
    const fs::path shared = dir.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, c.folderMode);
    const fs::path link = shared / (c.toFolder ? "folder" : "out.csv");
    fs::create_symlink(c.toFolder ? dir.path() : target, link);
    if (c.othersLink) {
      ASSERT_EQ(::lchown(link.c_str(), OtherUser, OtherUser), 0);
    }
    const fs::path destination = c.toFolder ? link / "mine.txt" : link;
    const std::string message = writeWhole(destination, rules);
    if (c.followed) {
      EXPECT_EQ(message, "(no failure)");
      EXPECT_EQ(fileBytes(target), Bytes);
    } else {
      EXPECT_EQ(message, "will not write the output " + destination.string() + ": " +
                             link.string() +
                             " is another user's symbolic link in " + shared.string() +
                             ", a folder where anyone may make files: it is not followed; give "
                             "the path of the file itself");
      EXPECT_EQ(fileBytes(target), Earlier);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(listing(dir.path()),
              (std::vector<std::string>{"mine.txt", "shared",
                                        c.toFolder ? "shared/folder -> " + dir.path().string()
                                                   : "shared/out.csv -> " + target.string()}));
    fs::remove_all(shared);
    fs::remove(target);
  }
}

// The drive's own file that the rules name (the employer's details) is the one output that
// may be beside a T4 information file.
TEST_F(OutputService, TheDrivesOwnFileIsTheOneOutputBesideItsT4File) {
  const fs::path t4 = t4File(dir.path() / "usb");
  OutputRules own;
  own.driveOwnFile = t4.parent_path() / "T4EMPLYR.TXT";
  EXPECT_EQ(writeWhole(own.driveOwnFile, own), "(no failure)");
  EXPECT_EQ(fileBytes(own.driveOwnFile), Bytes);
  EXPECT_EQ(writeWhole(t4.parent_path() / "OTHER.TXT", own),
            "will not write the output " + (t4.parent_path() / "OTHER.TXT").string() +
                ": it is in the folder of the T4 information file " +
                fs::canonical(t4).string());
  EXPECT_EQ(listing(dir.path() / "usb"),
            (std::vector<std::string>{"A", "A/T4EMPLYR.TXT", "A/T4INFMTN.IND"}));
}

// A kill leaves an output's temporary file behind; the next output of the same name knows it
// by its name and by no running output holding it, and removes it. What is not such a file of
// the user's stays: another output's, one a running output holds, one of another user, a FIFO,
// a name of the user's own.
TEST_F(OutputService, ATemporaryFileThatAKillLeftIsRemovedByTheNextOutputOfItsName) {
  const fs::path file = withBytes(dir.path() / "out.csv", Earlier);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile out(file, "the output", rules);
    out.write(Bytes);
    ::kill(::getpid(), SIGKILL);
    ::_exit(0);  // not reached
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  std::vector<std::string> left = listing(dir.path());
  ASSERT_EQ(left.size(), 2u);
  const std::string killed = left[0] == "out.csv" ? left[1] : left[0];
  EXPECT_EQ(temporaryFileOf(killed), "out.csv") << killed;
  EXPECT_EQ(fileBytes(dir.path() / killed), Bytes);

  std::vector<std::string> kept = {".other.csv.t4slips-abc123", ".out.csv.backup",
                                   ".out.csv.t4slips-fifo01", "out.csv"};
  withBytes(dir.path() / kept[0], "another output's");
  withBytes(dir.path() / kept[1], "the user's own");
  ASSERT_EQ(::mkfifo((dir.path() / kept[2]).c_str(), 0600), 0);
  if (::geteuid() == 0) {
    kept.push_back(".out.csv.t4slips-theirs");
    withBytes(dir.path() / kept.back(), "another user's");
    ASSERT_EQ(::chown((dir.path() / kept.back()).c_str(), 65534, 65534), 0);
  }
  OutputFile running(file, "the output", rules);  // holds its own temporary file meanwhile
  const std::vector<std::string> withRunning = listing(dir.path());
  EXPECT_EQ(writeWhole(file, rules), "(no failure)");
  EXPECT_EQ(fileBytes(file), Bytes);
  std::vector<std::string> expected = withRunning;
  std::erase(expected, killed);
  EXPECT_EQ(listing(dir.path()), expected);
  EXPECT_EQ(expected.size(), kept.size() + 1);  // and the running output's
}

// A deferred commit leaves the destination as it was until the output is completed; dropped
// before that, the output leaves nothing.
TEST_F(OutputService, ADeferredCommitReplacesTheFileOnlyWhenCompleted) {
  const fs::path file = withBytes(dir.path() / "out.csv", Earlier);
  {
    OutputFile out(file, "the output", rules);
    out.deferCommit();
    EXPECT_TRUE(out.write(Bytes));
    out.commit();
    EXPECT_EQ(fileBytes(file), Earlier);
  }
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"out.csv"});
  EXPECT_EQ(fileBytes(file), Earlier);
  OutputFile out(file, "the output", rules);
  out.deferCommit();
  EXPECT_TRUE(out.write(Bytes));
  out.commit();
  out.completeDeferred();
  flushFolder(dir.path(), "the folder");
  EXPECT_EQ(fileBytes(file), Bytes);
  EXPECT_EQ(listing(dir.path()), std::vector<std::string>{"out.csv"});
}

}  // namespace
}  // namespace t4::files
