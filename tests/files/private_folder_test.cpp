// The one maker of private folders, for the copies' folder and the employer's details
// (makePrivateFolder) and for a drive's folder as the T4 file is opened (the indexed file's
// words): the folders it makes, and each failure in the words of each caller.
#include "platform/files/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace t4::files {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

unsigned modeOf(const fs::path& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// Every missing folder is made 0700 whatever the umask; one that is there is left as it is.
TEST(PrivateFolder, MakesEachMissingFolderPrivate) {
  const TempDir temp;
  const fs::path folder = temp.path() / "drives" / "x" / "A";
  fs::create_directory(temp.path() / "drives");
  fs::permissions(temp.path() / "drives", fs::perms(0755));
  const mode_t old = ::umask(0);
  const PrivateFolderMade first = tryMakePrivateFolder(folder);
  const PrivateFolderMade again = tryMakePrivateFolder(folder);
  ::umask(old);
  EXPECT_TRUE(first.made);
  EXPECT_TRUE(first.failed.empty());
  EXPECT_FALSE(again.made);
  EXPECT_TRUE(again.failed.empty());
  EXPECT_EQ(modeOf(temp.path() / "drives"), 0755u) << "there already, left as it is";
  EXPECT_EQ(modeOf(temp.path() / "drives" / "x"), 0700u);
  EXPECT_EQ(modeOf(folder), 0700u);
}

// A folder that cannot be made: the folder named, and the cause, in the words of each caller.
TEST(PrivateFolder, AFolderThatCannotBeMadeIsNamedByEachCaller) {
  struct Case {
    const char* what;
    const char* fileInPlace;  // under the drives folder: a file where a folder would go
    const char* failed;       // the folder that cannot be made, under the drives folder
    int error;
    const char* madeMessage;  // makePrivateFolder's cause
    const char* t4Cause;      // the indexed file's cause, after "its folder ... cannot be made"
  };
  const Case cases[] = {
      {"the drive's folder is a file", "A", "A", EEXIST, "it is there and is not a folder",
       "File exists"},
      {"a folder above it is a file", "x", "x/A", ENOTDIR, "Not a directory", "Not a directory"},
  };
  for (const Case& c : cases) {
    const TempDir temp;
    const fs::path drives = temp.path() / "drives\x1b[2J";
    fs::create_directories(drives);
    testing::writeFile(drives / c.fileInPlace, "a file");
    const fs::path folder = drives / c.failed;
    const fs::path shownDrives = temp.path() / "drives\\x1B[2J";

    const PrivateFolderMade made = tryMakePrivateFolder(folder);
    EXPECT_FALSE(made.made) << c.what;
    EXPECT_EQ(made.failed, folder) << c.what;
    EXPECT_EQ(made.error, c.error) << c.what;
    EXPECT_EQ(testing::failureOf([&] { makePrivateFolder(folder, "the folder of drive A"); }),
              "cannot make the folder of drive A " + folder.string() + ": " + c.madeMessage)
        << c.what;

    const fs::path driveFolder = std::string(c.failed) == "A" ? drives : drives / "x";
    SqliteIndexedFile file{DriveMap(driveFolder)};
    EXPECT_EQ(testing::failureOf([&] { file.openForUpdate("A:T4INFMTN.IND"); }),
              "T4 information file " +
                  (shownDrives / (c.failed + std::string("/T4INFMTN.IND"))).string() +
                  " cannot be created: its folder " + (shownDrives / c.failed).string() +
                  " cannot be made (" + c.t4Cause + ")")
        << c.what;
    EXPECT_EQ(testing::fileBytes(drives / c.fileInPlace), "a file") << c.what;
  }
}

}  // namespace
}  // namespace t4::files
