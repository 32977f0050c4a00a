// FileAppendFile on real files in a temporary folder.
#include "platform/files/file_append_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <ostream>
#include <string>

#include "platform/failures.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace t4 {
namespace {

using testing::fileBytes;

class FileAppendFileTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // Only a path: each test decides what, if anything, is there first. It is built from `dir`,
  // which must stay declared before it.
  std::filesystem::path file = dir.path() / "ABORTOUT.DTA";
};

TEST_F(FileAppendFileTest, CreatesTheFileWithMode0600) {
  FileAppendFile(file).append("first");
  EXPECT_EQ(fileBytes(file), "first");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FileAppendFileTest, AppendsAfterWhatIsThereWithoutSeparators) {
  { std::ofstream(file, std::ios::binary) << "earlier"; }
  FileAppendFile appender(file);
  appender.append("one");
  // The length 5 keeps the leading NUL, at which a C string would end; the total is 7 + 3 + 5 = 15
  // bytes.
  appender.append(std::string("\0two\r", 5));
  EXPECT_EQ(fileBytes(file), std::string("earlierone\0two\r", 15));
}

TEST_F(FileAppendFileTest, WritesLargeRecordsWhole) {
  std::string big(3 * 1024 * 1024, 'x');
  // A letter every 4097 bytes, chosen by its offset ('a' at 0, 'p' at 4097), so that a block lost,
  // repeated or out of place would show among the x's.
  for (std::size_t i = 0; i < big.size(); i += 4097) big[i] = static_cast<char>('a' + i % 26);
  FileAppendFile(file).append(big);
  EXPECT_EQ(fileBytes(file), big);
}

// A log that is, or leads to, a T4 information file is refused, and the file stays as it was.
TEST_F(FileAppendFileTest, ALogThatIsAT4FileIsRefused) {
  const std::filesystem::path drives = dir.path() / "drives";
  SqliteIndexedFile t4{DriveMap(drives)};
  t4.openForUpdate("A:T4INFMTN.IND");
  // Closed before its bytes are taken, so that a later difference could come only from the
  // appends.
  t4.close();
  const std::filesystem::path t4File = drives / "A" / "T4INFMTN.IND";
  const std::string before = fileBytes(t4File);
  std::filesystem::create_symlink(t4File, file);
  // The answer must be the same whether or not the rules name the drives folder: in the second
  // round the file also lies inside it, and being a T4 file is still the reason given. The message
  // names the link, not its target.
  for (const files::OutputRules& rules : {files::OutputRules{}, files::OutputRules{drives}})
    EXPECT_EQ(testing::failureOf([&] { FileAppendFile(file, rules).append("record"); }),
              "will not write the log " + file.string() + ": it is a T4 information file");
  EXPECT_EQ(fileBytes(t4File), before);
}

// `where` sets up the obstacle in the test's folder and answers the path to append to. It is a
// plain function pointer, so the lambdas given for it can capture nothing.
struct FailureCase {
  // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::filesystem::path (*where)(const std::filesystem::path& dir);
  const char* cause;
  // GoogleTest finds this by argument lookup and shows the name instead of the struct's raw bytes.
  friend void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class FileAppendFailures : public FileAppendFileTest,
                           public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FileAppendFailures, NameTheFileAndTheCause) {
  const std::filesystem::path target = GetParam().where(dir.path());
  try {
    FileAppendFile(target).append("x");
    // Reached only if the append returns; a failure of another type passes the catch below and
    // fails the test too.
    FAIL() << "no failure";
  } catch (const FileServiceFailure& failure) {
    const std::string message = failure.what();
    EXPECT_NE(message.find(target.string()), std::string::npos) << message;
    EXPECT_NE(message.find(GetParam().cause), std::string::npos) << message;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileAppendFailures,
                         ::testing::Values(FailureCase{"MissingFolder",
                                                       [](const std::filesystem::path& d) {
                                                         // `no` is never created, so it is the parent folder
                                                         // that is missing, not just the file.
                                                         return d / "no" / "F";
                                                       },
                                                       "No such file or directory"},
                                           FailureCase{"FolderInTheWay",
                                                       [](const std::filesystem::path& d) {
                                                         std::filesystem::create_directory(d / "D");
                                                         return d / "D";
                                                       },
                                                       "it is a folder"},
                                           FailureCase{"DiskFull",
                                                       [](const std::filesystem::path&) {
                                                         // This Linux device opens normally and fails each
                                                         // write with ENOSPC, so the failure comes from the
                                                         // write, not the open.
                                                         return std::filesystem::path("/dev/full");
                                                       },
                                                       "No space left on device"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace t4
