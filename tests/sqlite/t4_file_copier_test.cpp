// The copies of the T4 file that the one copier makes: each whole in its place, mode 0600
// whatever the umask, the temporary file of a killed run swept away, nothing left of a copy that
// was not completed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/sqlite/sqlite_t4_file_copier.h"
#include "support/t4_file.h"
#include "support/temp_dir.h"

namespace t4::testing {
namespace {

// The number of a process that has ended, as the maker of a file that a killed run left.
pid_t endedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

struct CopyCase {
  const char* id;
  const char* what;
  const char* name;  // in the drive's folder
  std::function<void(T4FileCopier&, const fs::path&)> make;
};

class T4FileCopierTest : public ::testing::TestWithParam<CopyCase> {
 protected:
  TempDir temp;
  fs::path folder = temp.path() / "A";
  fs::path t4 = fileOfRecords(temp.path(), 3);
};

// Under a umask that takes the owner's write permission, the copy is still 0600; the file a
// killed run left beside it goes, and the copy holds the T4 file's records.
TEST_P(T4FileCopierTest, MakesTheCopyWholeInItsPlace) {
  const CopyCase& c = GetParam();
  const fs::path copy = folder / c.name;
  const std::string left =
      "." + std::string(c.name) + ".new-" + std::to_string(endedProcess()) + "-abcdef";
  writeFile(folder / left, "left by a killed run");
  writeFile(folder / (left + "-journal"), "its journal");

  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForUpdate(T4FileName);
  SqliteT4FileCopier copier(file);
  const mode_t old = ::umask(0277);
  c.make(copier, copy);
  ::umask(old);
  const std::string digest = copier.contentDigest();
  file.close();

  struct stat status {};
  ASSERT_EQ(::stat(copy.c_str(), &status), 0) << c.what;
  EXPECT_EQ(status.st_mode & 07777, 0600u) << c.what;
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{"T4INFMTN.IND", c.name})) << c.what;

  RawDatabase raw(copy, SQLITE_OPEN_READONLY);
  EXPECT_EQ(raw.column("SELECT key FROM t4record ORDER BY key"),
            (std::vector<std::string>{"00000", "00001", "00002"}))
      << c.what;
  EXPECT_EQ(raw.column("PRAGMA journal_mode"), std::vector<std::string>{"delete"}) << c.what;
  file.openForUpdate(T4FileName);
  EXPECT_EQ(copier.contentDigest(), digest) << c.what << ": the T4 file as it was";
}

INSTANTIATE_TEST_SUITE_P(
    BothCopies, T4FileCopierTest,
    ::testing::Values(
        CopyCase{"Kept", "the copy kept before an import", "T4INFMTN.BAK",
                 [](T4FileCopier& copier, const fs::path& copy) {
                   copier.keepCopy(copy)->complete("1992-12-31 09:05");
                   const std::optional<KeptCopyNote> note = copier.keptCopyNote(copy);
                   ASSERT_TRUE(note.has_value());
                   EXPECT_EQ(note->importedAt, "1992-12-31 09:05");
                   EXPECT_EQ(note->t4s, 3);
                   EXPECT_EQ(note->digestBefore, copier.contentDigest());
                   EXPECT_EQ(note->digestAfter, copier.contentDigest());
                 }},
        CopyCase{"Filed", "the record of a filed return", "T4FILED.IND",
                 [](T4FileCopier& copier, const fs::path& copy) {
                   copier.makeFiledCopy(copy, {{"filed-on", "1993-02-20"}, {"t4s", "3"}});
                   RawDatabase raw(copy, SQLITE_OPEN_READONLY);
                   EXPECT_EQ(raw.column("SELECT item || '=' || value FROM t4filed ORDER BY item"),
                             (std::vector<std::string>{"filed-on=1993-02-20", "t4s=3"}));
                 }}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.id); });

// A kept copy that is not completed (the import failed) leaves the earlier copy as it was and
// no temporary file.
TEST(T4FileCopier, AKeptCopyNotCompletedLeavesTheEarlierOne) {
  TempDir temp;
  fileOfRecords(temp.path(), 2);
  const fs::path copy = temp.path() / "A" / "T4INFMTN.BAK";
  SqliteIndexedFile file{DriveMap(temp.path())};
  file.openForUpdate(T4FileName);
  SqliteT4FileCopier copier(file);
  copier.keepCopy(copy)->complete("1992-12-31 09:05");
  const std::string earlier = fileBytes(copy);
  ASSERT_TRUE(file.write(recordOf("00007")).ok());
  {
    const std::unique_ptr<T4FileCopier::KeptCopy> kept = copier.keepCopy(copy);
    std::size_t beingMade = 0;
    for (const std::string& name : namesIn(temp.path() / "A"))
      beingMade += name.starts_with(".T4INFMTN.BAK.new-");
    EXPECT_EQ(beingMade, 1u) << "the copy being made";
  }
  file.close();
  EXPECT_EQ(namesIn(temp.path() / "A"), (std::set<std::string>{"T4INFMTN.BAK", "T4INFMTN.IND"}));
  EXPECT_TRUE(fileBytes(copy) == earlier);
  file.openForUpdate(T4FileName);
  EXPECT_EQ(copier.keptCopyNote(copy)->t4s, 2);
}

}  // namespace
}  // namespace t4::testing
