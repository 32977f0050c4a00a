// The error check report end to end: the real program in tmux, a T4 file on drive A made
// beforehand through the file service, E at the stage-1 menu, and the printer file read after
// the run ends; and the report over a T4 file with a row out of key order.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"
#include "support/report_expected.h"
#include "support/shell_command.h"
#include "support/t4_file.h"
#include "support/tmux_session.h"

namespace t4::e2e {
namespace {

using testing::closingReferenceBytes;
using testing::ExpectedLine;
using testing::fileBytes;
using testing::headingBytes;
using testing::namesBelow;
using testing::printed;
using testing::quoted;
using testing::readable;
using testing::run;
using testing::Command;

// A T4 that passes every check, in the 355 characters of the stored record.
std::string cleanT4(std::string_view key) {
  std::string r(355, ' ');
  auto put = [&](std::size_t offset, std::string_view text) {
    r.replace(offset, text.size(), text);
  };
  put(0, key);
  put(5, "TREMBLAY");        // Surname
  put(24, "MARIE");          // FirstName
  put(40, "123456789");      // Sin
  put(51, "12 RUE DU LAC");  // Address1
  put(126, "G1K7P4");        // PostCode
  put(137, "002500000");     // GrossPay 25000.00
  put(146, "000400000");     // Tax 4000.00
  put(155, "0075000");       // UicPremiums 750.00
  put(162, "002500000");     // UicInsurable 25000.00
  put(171, "0060000");       // CanadaPension 600.00
  for (std::size_t offset : {187, 203, 212, 221, 230, 239, 248, 257, 266, 275, 284, 293, 302})
    put(offset, std::string(offset == 187 ? 7 : 9, '0'));  // the other amounts the unit keeps
  return r;
}

// Starts stage 1 and opens drive A.
void openDriveInStageOne(TmuxSession& session) {
  session.start({.arguments = {"REPORT"}, .environment = {}});
  ASSERT_TRUE(session.waitFor("Press the Enter (or Return) key to continue"))
      << session.screenText();
  session.press("Enter");
  ASSERT_TRUE(session.waitFor("Enter 1 or 2 or Q")) << session.screenText();
  session.type("1");
  session.press("Enter");
  ASSERT_TRUE(session.waitFor("Type the disk drive")) << session.screenText();
  session.press("Enter");
}

// Opens stage 1 on drive A and prints the error check report with E.
void reportFromStageOne(TmuxSession& session) {
  openDriveInStageOne(session);
  ASSERT_TRUE(session.waitFor("Enter the LETTER, & the KEY if required")) << session.screenText();
  session.type("e");
  session.press("Enter");
}

ExpectedLine detail(std::string_view key) {
  return ExpectedLine()
      .at(1, key)
      .at(7, "TREMBLAY")
      .at(15, "  25000.00")
      .at(25, "   4000.00")
      .at(35, "  750.00")
      .at(43, "  600.00")
      .at(51, "  25000.00")
      .at(61, "       .00");
}

TEST(ErrorReportEndToEnd, LetterELeavesTheReportInThePrinterFile) {
  TmuxSession session(T4SLIPS_BINARY);
  {
    SqliteIndexedFile file{DriveMap(session.drives())};
    file.openForUpdate("A:T4INFMTN.IND");
    ASSERT_TRUE(file.write(cleanT4("K0002")).ok());
    ASSERT_TRUE(file.write(cleanT4("K0001")).ok());
    file.close();
  }
  reportFromStageOne(session);
  // The report prints without a screen of its own; the menu comes back with its prompt.
  ASSERT_TRUE(session.waitFor("E    Prints list of T4s")) << session.screenText();
  session.settled();
  session.type("Q");
  session.press("Enter");
  ASSERT_TRUE(session.waitFor("Enter 1 or 2 or Q")) << session.screenText();
  session.type("Q");
  session.press("Enter");
  ASSERT_EQ(session.waitForExit(), 0);

  const std::string expected = headingBytes("92/12/31", "  1") + printed('0', detail("K0001")) +
                               printed(' ', detail("K0002")) +
                               printed('0', ExpectedLine()
                                                .at(1, "TOTAL    2 T4s")
                                                .at(15, "  50000.00")
                                                .at(25, "   8000.00")
                                                .at(35, " 1500.00")
                                                .at(43, " 1200.00")) +
                               closingReferenceBytes();
  const std::string printedBytes = fileBytes(session.printerFile());
  EXPECT_EQ(printedBytes, expected) << "expected:\n"
                                    << readable(expected) << "\nprinted:\n"
                                    << readable(printedBytes);
}

// A T4 file with a row out of key order (the row of K0003 made a second K0001 in place, which
// SQLite's quick check does not look at): the report's walk refuses it where it reaches it, as
// damage. The run ends with status 2 and says why; the printer file has the lines of the records
// before it, and the printing is abandoned there, without the totals.
TEST(ErrorReportEndToEnd, ARowOutOfKeyOrderEndsTheRunWithStatus2) {
  TmuxSession session(T4SLIPS_BINARY);
  {
    SqliteIndexedFile file{DriveMap(session.drives())};
    file.openForUpdate("A:T4INFMTN.IND");
    for (const char* key : {"K0001", "K0002", "K0003"}) ASSERT_TRUE(file.write(cleanT4(key)).ok());
    file.close();
  }
  const std::filesystem::path t4 = session.drives() / "A" / "T4INFMTN.IND";
  testing::moveRowOutOfOrder(t4, "K0003", "K0001");
  reportFromStageOne(session);
  ASSERT_EQ(session.waitForExit(), 2) << session.screenText();
  EXPECT_NE(session.screenJoined().find(
                "t4slips: T4 information file " + t4.string() +
                " is damaged (its records are not in key order: key \"K0001\" is read after key "
                "\"K0002\")"),
            std::string::npos)
      << session.screenText();
  const std::string expected = headingBytes("92/12/31", "  1") + printed('0', detail("K0001")) +
                               printed(' ', detail("K0002"));
  const std::string printedBytes = fileBytes(session.printerFile());
  EXPECT_EQ(printedBytes, expected) << "expected:\n"
                                    << readable(expected) << "\nprinted:\n"
                                    << readable(printedBytes);
}

// A stored record that no T4 holds (written by another tool, or damaged): a control character in
// a text, an amount that is not zoned digits, a KEY below five spaces. Each is damage in every
// reader: the report, the export, the summary and the copies each end with status 2 and say
// where: stage 1 when it opens the drive, before its report prints anything, the export, the
// summary and the copies where they read it. None leaves a file, and the T4 file is unchanged.
TEST(ErrorReportEndToEnd, AStoredRecordThatNoT4HoldsIsDamageInEveryReader) {
  const auto withField = [](std::size_t offset, std::string_view bytes) {
    std::string record = cleanT4("K0002");
    record.replace(offset, bytes.size(), bytes);
    return record;
  };
  const std::string underLowKey = "\x10" + cleanT4("K0002").substr(1);
  // clang-format off
  const struct {
    const char* what;
    std::string crafted;  // stored after K0001, before K0003
    std::string cause;
  } cases[] = {
      {"a surname that retitles and clears the terminal",
       withField(5, "\x1B]0;owned\x07\x1B[2J"),
       "is damaged (the record under key \"K0002\" holds a control character in its field "
       "Surname: \"\\x1B]0;owned\\x07\\x1B[2J\")"},
      {"a gross pay that is not zoned digits", withField(137, "003A45000"),
       "is damaged (the record under key \"K0002\" holds \"003A45000\" in its field GrossPay, "
       "which is not an amount)"},
      {"a KEY below five spaces", underLowKey,
       "is damaged (a record is stored under the key \"\\x10" "0002\", which is below five "
       "spaces: no T4 has such a KEY)"},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession session(T4SLIPS_BINARY);
    const std::filesystem::path drives = session.drives();
    {
      SqliteIndexedFile file{DriveMap(drives)};
      file.openForUpdate("A:T4INFMTN.IND");
      for (const std::string& record : {cleanT4("K0001"), c.crafted, cleanT4("K0003")})
        ASSERT_TRUE(file.write(record).ok());
      file.close();
    }
    const std::filesystem::path t4 = drives / "A" / "T4INFMTN.IND";
    const std::string before = fileBytes(t4);
    const std::string message = "T4 information file " + t4.string() + " " + c.cause;

    // Stage 1 reads the whole file through when it opens the drive, before the report: the run
    // ends there, nothing printed.
    openDriveInStageOne(session);
    ASSERT_EQ(session.waitForExit(), 2) << session.screenText();
    EXPECT_NE(session.screenJoined().find("t4slips: " + message), std::string::npos)
        << session.screenText();
    EXPECT_EQ(fileBytes(session.printerFile()), "");

    const std::filesystem::path folder = drives.parent_path() / "readers";
    std::filesystem::create_directory(folder);
    const std::string cd = "cd " + testing::quoted(folder.string()) + " && ";
    const std::string csv = std::string(T4SLIPS_CSV) + " --drives " + quoted(drives.string());
    const std::string tool = std::string(T4SLIPS_RETURN) + " --drives " + quoted(drives.string());
    ASSERT_EQ(run(tool + " employer --name 'Pinecrest Hardware Ltd.' --address '12 Main Street' "
                         "--province on --account 123456789 >/dev/null 2>&1")
                  .status,
              0);
    const std::string employer = fileBytes(drives / "A" / "T4EMPLYR.TXT");
    const struct {
      std::string command;
      std::string program;
    } readers[] = {{csv + " export out.csv", "t4slips-csv"},
                   {tool + " summary --printer summary.prn", "t4slips-return"},
                   {tool + " copies --out copies", "t4slips-return"}};
    for (const auto& reader : readers) {
      SCOPED_TRACE(reader.command);
      const Command result = run(cd + reader.command + " 2>&1 >/dev/null");
      EXPECT_EQ(result.status, 2);
      EXPECT_EQ(result.output, reader.program + ": " + message + "\n");
    }
    EXPECT_EQ(namesBelow(folder), std::set<std::string>{}) << "a reader left a file";
    EXPECT_TRUE(fileBytes(t4) == before) << "the T4 file was changed";
    EXPECT_EQ(fileBytes(drives / "A" / "T4EMPLYR.TXT"), employer);
  }
}

}  // namespace
}  // namespace t4::e2e
