// Outcomes of every operation of the indexed file service, on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>
#include <string>
#include <vector>

#include "platform/failures.h"
#include "support/t4_file.h"
#include "support/temp_dir.h"

namespace t4::testing {
namespace {

class SqliteFileTest : public ::testing::Test {
 protected:
  fs::path filePath() const { return temp.path() / "A" / "T4INFMTN.IND"; }

  // A file holding `keys` (each with its own record), left open for update.
  void openWith(const std::vector<std::string>& keys) {
    // An ASSERT in a helper ends only the helper, so the test itself goes on after a failed write
    // here.
    file.openForUpdate(T4FileName);
    for (const auto& key : keys) ASSERT_EQ(code(file.write(recordOf(key))), "00") << key;
  }

  std::vector<std::string> allRecords() {
    // Five NULs are the lowest possible key, so the walk begins at the first record wherever it
    // stood before. The file must hold at least one record, because a start on an empty file gives
    // 23.
    EXPECT_EQ(code(file.start(std::string(5, '\0'))), "00");
    return readRest(file);
  }

  // Declared before `file` so that it is destroyed after it: the service lets go of its file
  // before the folder goes away.
  TempDir temp;
  SqliteIndexedFile file{DriveMap(temp.path())};
};

// --- outcomes of read, write, rewrite and delete ---

enum class Op { Read, Write, Rewrite, Delete };

struct OutcomeCase {
  const char* what;
  Op op;
  std::string key;
  std::string status;
  std::map<std::string, char> after;  // the whole file afterwards: key -> fill of its record
};

// Every operation gives its outcome and leaves the file as the outcome says.
TEST_F(SqliteFileTest, EveryOperationGivesItsOutcome) {
  // The file starts with AAAAA and CCCCC, both filled with 'x'; changes use 'y'.
  // clang-format off
  const OutcomeCase cases[] = {
      {"read a stored key", Op::Read, "AAAAA", "00", {{"AAAAA", 'x'}, {"CCCCC", 'x'}}},
      {"read a missing key", Op::Read, "BBBBB", "23", {{"AAAAA", 'x'}, {"CCCCC", 'x'}}},
      {"write a new key", Op::Write, "BBBBB", "00", {{"AAAAA", 'x'}, {"BBBBB", 'y'}, {"CCCCC", 'x'}}},
      {"write a stored key", Op::Write, "CCCCC", "22", {{"AAAAA", 'x'}, {"CCCCC", 'x'}}},
      {"rewrite a stored key", Op::Rewrite, "AAAAA", "00", {{"AAAAA", 'y'}, {"CCCCC", 'x'}}},
      {"rewrite a missing key", Op::Rewrite, "BBBBB", "23", {{"AAAAA", 'x'}, {"CCCCC", 'x'}}},
      {"delete a stored key", Op::Delete, "CCCCC", "00", {{"AAAAA", 'x'}}},
      {"delete a missing key", Op::Delete, "BBBBB", "23", {{"AAAAA", 'x'}, {"CCCCC", 'x'}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    SqliteIndexedFile t4(DriveMap(folder.path()));
    t4.openForUpdate(T4FileName);
    ASSERT_EQ(code(t4.write(recordOf("AAAAA"))), "00");
    ASSERT_EQ(code(t4.write(recordOf("CCCCC"))), "00");

    std::string record = recordOf(c.key, 'y');
    FileStatus status;
    switch (c.op) {
      case Op::Read:
        status = t4.read(c.key, record);
        EXPECT_EQ(record, recordOf(c.key, status.ok() ? 'x' : 'y'))
            << "a failed read changes nothing";
        break;
      case Op::Write:
        status = t4.write(record);
        break;
      case Op::Rewrite:
        status = t4.rewrite(record);
        break;
      case Op::Delete:
        status = t4.remove(c.key);
        break;
    }
    EXPECT_EQ(code(status), c.status);

    // The whole file, read back after a reopen.
    t4.close();
    t4.openForInput(T4FileName);
    std::vector<std::string> expected;
    for (const auto& [key, fill] : c.after) expected.push_back(recordOf(key, fill));
    EXPECT_EQ(readRest(t4), expected);
  }
}

// Keys are read on their first five characters, padded with spaces.
TEST_F(SqliteFileTest, KeysAreFiveCharactersPadded) {
  // "AB" is padded to "AB   " and the longer key is cut to the same five characters, so both find
  // the one record.
  openWith({"AB   "});
  std::string record(355, '?');
  EXPECT_EQ(code(file.read("AB", record)), "00");
  EXPECT_EQ(record, recordOf("AB   "));
  EXPECT_EQ(code(file.read("AB   trailing text", record)), "00");
  EXPECT_EQ(code(file.read("ab", record)), "23") << "keys compare by character code, not case";
  EXPECT_EQ(code(file.remove("AB")), "00");
  EXPECT_EQ(code(file.read("AB   ", record)), "23");
}

// A two-character key is stored with three spaces, and the record comes back whole.
TEST_F(SqliteFileTest, TwoCharacterKeyIsPadded) {
  // The working copy of 350 characters followed by the 5 spaces of every write: every character
  // that a text holds (not the control codes), the amounts in digits.
  std::string record = "AB   ";
  for (int i = 0; record.size() < 350; ++i)
    if (0x20 + i % 0xE0 != 0x7F) record += static_cast<char>(0x20 + i % 0xE0);
  record = withDigitAmounts(record + "     ");
  openWith({});
  ASSERT_EQ(code(file.write(record)), "00");
  file.close();

  file.openForInput(T4FileName);
  std::string back(355, '?');
  ASSERT_EQ(code(file.read("AB", back)), "00");
  EXPECT_EQ(back, record);
  file.close();

  RawDatabase raw(filePath(), SQLITE_OPEN_READONLY);
  EXPECT_EQ(raw.column("SELECT key FROM t4record"), std::vector<std::string>{"AB   "});
  const auto stored = raw.column("SELECT record FROM t4record");
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0], record);
  EXPECT_EQ(stored[0].substr(350), "     ");
}

// --- key order and positioning ---

TEST_F(SqliteFileTest, ReadNextGoesInOrderOfTheCharacterCodes) {
  // The literal is split after \xE9 because A is a hex digit: written together, the escape would
  // swallow the letters that follow.
  openWith({"zzzzz", "ABCDE",
            "\xE9"
            "AAAA",
            "abcde", " ABCD", "Zzzzz", "0AAAA", "  XYZ", "~~~~~"});
  // Plain byte order: space, digits, upper case, lower case, then codes above 0x7F. The key that
  // begins with 0xE9 comes last; compared as signed characters it would come first.
  const std::vector<std::string> order = {"  XYZ",
                                          " ABCD",
                                          "0AAAA",
                                          "ABCDE",
                                          "Zzzzz",
                                          "abcde",
                                          "zzzzz",
                                          "~~~~~",
                                          "\xE9"
                                          "AAAA"};
  EXPECT_EQ(keysOf(allRecords()), order);
  file.close();
  file.openForInput(T4FileName);
  // No start is needed after an open, which the other tests rely on when they call readRest
  // straight after openForInput.
  EXPECT_EQ(keysOf(readRest(file)), order) << "right after open, read next starts at the first";
}

struct StartCase {
  std::string key;
  std::string status;
  std::vector<std::string> next;  // what read next gives after it, up to the end
};

TEST_F(SqliteFileTest, StartPositionsAtTheFirstKeyNotLessThanTheGivenOne) {
  // Written out of key order, so the walks below cannot pass by following the order of insertion.
  openWith({"DDDDD", "BBBBB", "FFFFF"});
  const StartCase cases[] = {
      {"AAAAA", "00", {"BBBBB", "DDDDD", "FFFFF"}},  // before the first
      {"     ", "00", {"BBBBB", "DDDDD", "FFFFF"}},
      {"B", "00", {"BBBBB", "DDDDD", "FFFFF"}},  // "B    " sorts before "BBBBB"
      {"BBBBB", "00", {"BBBBB", "DDDDD", "FFFFF"}},
      {"BBBBC", "00", {"DDDDD", "FFFFF"}},  // between keys
      {"EZZZZ", "00", {"FFFFF"}},
      {"FFFFF", "00", {"FFFFF"}},
      {"FFFFG", "23", {}},  // after the last
      {"\xE9", "23", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(code(file.start(c.key)), c.status);
    // A start refused with 23 leaves nothing to read, so the walk after it is empty and read next
    // reports the end, as it does after the last record.
    EXPECT_EQ(keysOf(readRest(file)), c.next);
    std::string record(355, '?');
    EXPECT_EQ(code(file.readNext(record)), "10") << "read next after the last";
  }
}

TEST_F(SqliteFileTest, AnEmptyFileHasNoFirstRecord) {
  openWith({});
  std::string record(355, '?');
  EXPECT_EQ(code(file.readNext(record)), "10");
  EXPECT_EQ(code(file.start("     ")), "23");
  EXPECT_EQ(code(file.readNext(record)), "10");
  // Neither the end of the file nor a refused start touches the caller's buffer.
  EXPECT_EQ(record, std::string(355, '?'));
}

// Read next keeps its place across reads, and across changes made between its calls.
TEST_F(SqliteFileTest, ReadNextKeepsItsPlace) {
  // The place is the key last read, not a snapshot of the file. After BBBBB, the new AAAAA lies
  // behind and is not seen, while the new CCCCC and the rewritten FFFFF lie ahead and are. The
  // random read of HHHHH does not move the place.
  openWith({"BBBBB", "DDDDD", "FFFFF", "HHHHH"});
  std::string record(355, '?');
  ASSERT_EQ(code(file.start("A")), "00");
  ASSERT_EQ(code(file.readNext(record)), "00");
  EXPECT_EQ(record, recordOf("BBBBB"));

  // A random read elsewhere, a delete of the next one, a new record behind and one ahead.
  ASSERT_EQ(code(file.read("HHHHH", record)), "00");
  ASSERT_EQ(code(file.remove("DDDDD")), "00");
  ASSERT_EQ(code(file.write(recordOf("AAAAA"))), "00");
  ASSERT_EQ(code(file.write(recordOf("CCCCC"))), "00");
  ASSERT_EQ(code(file.rewrite(recordOf("FFFFF", 'y'))), "00");
  EXPECT_EQ(readRest(file), (std::vector<std::string>{recordOf("CCCCC"), recordOf("FFFFF", 'y'),
                                                      recordOf("HHHHH")}));

  // The record just read deleted before the next read next.
  ASSERT_EQ(code(file.start("CCCCC")), "00");
  ASSERT_EQ(code(file.readNext(record)), "00");
  // Deleting the record at the current place does not lose it: the walk goes on with the next
  // higher key, FFFFF.
  ASSERT_EQ(code(file.remove("CCCCC")), "00");
  EXPECT_EQ(keysOf(readRest(file)), (std::vector<std::string>{"FFFFF", "HHHHH"}));
}

// --- the file on its drive ---

TEST_F(SqliteFileTest, ReopeningKeepsEveryChange) {
  openWith({"00001", "00002", "00003", "00004"});
  ASSERT_EQ(code(file.rewrite(recordOf("00002", 'y'))), "00");
  ASSERT_EQ(code(file.remove("00003")), "00");
  file.close();
  EXPECT_EQ(namesBelow(temp.path()), (std::set<std::string>{"A", "A/T4INFMTN.IND"}))
      << "at rest the file is one file, with no journal";

  const std::vector<std::string> expected = {recordOf("00001"), recordOf("00002", 'y'),
                                             recordOf("00004")};
  file.openForUpdate(T4FileName);
  EXPECT_EQ(allRecords(), expected);
  ASSERT_EQ(code(file.write(recordOf("00005"))), "00");
  file.close();
  file.openForInput(T4FileName);
  EXPECT_EQ(keysOf(readRest(file)), (std::vector<std::string>{"00001", "00002", "00004", "00005"}));
  file.close();
  EXPECT_EQ(namesBelow(temp.path()), (std::set<std::string>{"A", "A/T4INFMTN.IND"}));
}

// Open for update creates the private folder and file, whatever the umask.
TEST_F(SqliteFileTest, OpenForUpdateCreatesPrivateFiles) {
  const mode_t old = ::umask(0);
  file.openForUpdate("c:T4INFMTN.IND          ");
  ::umask(old);
  file.close();
  struct stat folder {};
  struct stat t4 {};
  ASSERT_EQ(::stat((temp.path() / "C").c_str(), &folder), 0);
  ASSERT_EQ(::stat((temp.path() / "C" / "T4INFMTN.IND").c_str(), &t4), 0);
  EXPECT_EQ(folder.st_mode & 07777, 0700u);
  EXPECT_EQ(t4.st_mode & 07777, 0600u);
  EXPECT_EQ(namesBelow(temp.path()), (std::set<std::string>{"C", "C/T4INFMTN.IND"}));

  file.openForInput("C:T4INFMTN.IND");
  std::string record(355, '?');
  EXPECT_EQ(code(file.readNext(record)), "10") << "a new file is empty";
}

// The drive letter is checked before any folder is made, even by the open for update, which
// creates a missing folder for a good letter.
TEST_F(SqliteFileTest, ADriveThatIsNotALetterFailsAndCreatesNothing) {
  for (const char* name : {"1:T4INFMTN.IND", "::T4INFMTN.IND", " :T4INFMTN.IND"}) {
    EXPECT_NE(failureOf([&] { file.openForUpdate(name); }).find("There is no drive"),
              std::string::npos)
        << name;
    EXPECT_THROW(file.openForInput(name), FileServiceFailure) << name;
  }
  EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(SqliteFileTest, OpenForInputOfAMissingFileFailsAndCreatesNothing) {
  const std::string message = failureOf([&] { file.openForInput("B:T4INFMTN.IND          "); });
  EXPECT_EQ(message, "There is no T4 information file " +
                         (temp.path() / "B" / "T4INFMTN.IND").string() + " on drive B");
  fs::create_directory(temp.path() / "B");
  EXPECT_NE(failureOf([&] { file.openForInput("B:T4INFMTN.IND"); }).find("There is no T4"),
            std::string::npos);
  EXPECT_EQ(namesBelow(temp.path()), std::set<std::string>{"B"});
}

TEST_F(SqliteFileTest, AFileOpenForInputCannotBeChanged) {
  openWith({"AAAAA"});
  file.close();
  file.openForInput(T4FileName);
  const std::string record = recordOf("BBBBB");
  // A change to a file open for input is thrown as a failure, not returned as a status such as 22
  // or 23. The walk at the end shows that the file is still open and unchanged after three
  // refusals.
  EXPECT_NE(failureOf([&] { file.write(record); }).find("open for input only"), std::string::npos);
  EXPECT_THROW(file.rewrite(recordOf("AAAAA", 'y')), FileServiceFailure);
  EXPECT_THROW(file.remove("AAAAA"), FileServiceFailure);
  EXPECT_EQ(readRest(file), std::vector<std::string>{recordOf("AAAAA")});
}

// Wrong use of the service gives a std::logic_error, unlike the FileServiceFailure for trouble
// with a file. The refused second open leaves the first in force, so the close still applies to
// it; a read after that close is wrong use again.
TEST_F(SqliteFileTest, ASecondOpenInTheSameRunIsAFaultOfTheCaller) {
  openWith({});
  EXPECT_THROW(file.openForInput(T4FileName), std::logic_error);
  file.close();
  std::string record(355, ' ');
  EXPECT_THROW(file.read("AAAAA", record), std::logic_error);
}

}  // namespace
}  // namespace t4::testing
