// The output service end to end: an export into the T4 file that a stage-1 run in tmux holds
// is refused and the run keeps every record; a printer target that names what must not be
// written is a bad option; an answer to --help that cannot be written is a failed write.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"
#include "support/tmux_session.h"

namespace t4::e2e {
namespace {

using testing::fileBytes;
using testing::namesIn;

const std::string MenuPrompt = "Enter the LETTER, & the KEY if required";

// Every KEY on drive `drive` of `drives`, in key order.
std::vector<std::string> keysOn(const std::filesystem::path& drives, char drive) {
  SqliteIndexedFile file{DriveMap(drives)};
  file.openForInput(std::string(1, drive) + ":T4INFMTN.IND");
  std::vector<std::string> keys;
  std::string record(IndexedFile::RecordLength, ' ');
  while (file.readNext(record).ok()) keys.push_back(record.substr(0, 5));
  file.close();
  return keys;
}

class OutputServiceE2E : public TmuxTest {
 protected:
  OutputServiceE2E() : TmuxTest(T4SLIPS_BINARY) {}

  CommandResult csv(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {T4SLIPS_CSV, "--drives", session.drives().string()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runCommand(argv);
  }
};

// The case that lost a drive's records: stage 1 holds drive A, and an export of drive B names
// A's T4 file as its FILE. It is refused before anything is written, and stage 1 goes on to
// keep a new T4 there.
TEST_F(OutputServiceE2E, AnExportIntoTheFileThatStageOneHoldsIsRefused) {
  const std::filesystem::path t4 = session.drives() / "A" / "T4INFMTN.IND";
  ASSERT_EQ(csv({"import", T4_SAMPLE_CSV}).status, 0);
  ASSERT_EQ(csv({"import", "--drive", "B", T4_SAMPLE_CSV}).status, 0);
  const std::vector<std::string> before = keysOn(session.drives(), 'A');
  ASSERT_EQ(before.size(), 25u);

  session.start({.arguments = {"go"}, .environment = {}});
  waitFor("Press the Enter (or Return) key to continue");
  enter();
  waitFor("Enter 1 or 2 or Q");
  enter("1");
  waitFor("Type the disk drive that the T4s are/should be on:");
  enter();
  waitFor(MenuPrompt);

  const std::string held = fileBytes(t4);
  const CommandResult refused = csv({"export", "--drive", "B", t4.string()});
  EXPECT_EQ(refused.status, 64);
  EXPECT_EQ(refused.output, "t4slips-csv: will not write the CSV file " + t4.string() +
                                ": it is a T4 information file\n");
  EXPECT_TRUE(fileBytes(t4) == held) << "the held T4 file was changed";

  // Stage 1 adds a T4 to the file it holds, and keeps it.
  enter("AK0099");
  waitFor("Please complete the information on the screen -");
  session.type("LATER");
  session.press("Enter");
  waitFor("Minor errors,Y to keep");
  enter("Y");
  waitFor(MenuPrompt);
  enter("Q");
  waitFor("Enter 1 or 2 or Q");
  enter("Q");
  ASSERT_EQ(session.waitForExit(), 0);

  std::vector<std::string> after = before;
  after.push_back("K0099");
  EXPECT_EQ(keysOn(session.drives(), 'A'), after);
}

// A printer target whose file is the T4 file, a file of the drives folder or a folder is a bad
// option, refused before the run takes the terminal; the T4 file stays as it was.
TEST_F(OutputServiceE2E, APrinterTargetThatMustNotBeWrittenIsABadOption) {
  ASSERT_EQ(csv({"import", T4_SAMPLE_CSV}).status, 0);
  const std::filesystem::path t4 = session.drives() / "A" / "T4INFMTN.IND";
  const std::string before = fileBytes(t4);
  const std::string drives = session.drives().string();
  const std::pair<std::string, std::string> cases[] = {
      {"pdf:" + t4.string(), t4.string() + ": it is a T4 information file"},
      {t4.string(), t4.string() + ": it is a T4 information file"},
      {"pdf+captions:" + drives + "/A/T4.PDF", drives + "/A/T4.PDF: it is in the drives folder " +
                                                   drives +
                                                   ", which holds the T4 information files"},
      {drives, drives + ": it is a folder"},
  };
  for (const auto& [target, reason] : cases) {
    const CommandResult result =
        runCommand({"env", "T4SLIPS_DRIVES=" + drives, T4SLIPS_BINARY, "--printer", target, "go"});
    EXPECT_EQ(result.status, 64) << target;
    EXPECT_EQ(result.output, "t4slips: printer target \"" + target +
                                 "\": will not write the printer output " + reason +
                                 "\nTry 't4slips --help' for more information.\n");
  }
  // A folder whose name would retitle and clear the terminal is named with escapes.
  const std::filesystem::path folder = session.drives().parent_path() / "\x1B]0;owned\x07\x1B[2J";
  std::filesystem::create_directory(folder);
  const std::string shown = session.drives().parent_path().string() + "/\\x1B]0;owned\\x07\\x1B[2J";
  const CommandResult escaped = runCommand(
      {"env", "T4SLIPS_DRIVES=" + drives, T4SLIPS_BINARY, "--printer", folder.string(), "go"});
  EXPECT_EQ(escaped.status, 64);
  EXPECT_EQ(escaped.output, "t4slips: printer target \"" + shown +
                                "\": will not write the printer output " + shown +
                                ": it is a folder\nTry 't4slips --help' for more information.\n");
  EXPECT_TRUE(fileBytes(t4) == before) << "the T4 file was changed";
  EXPECT_EQ(namesIn(session.currentFolder()), std::set<std::string>{})
      << "the runs wrote into the current folder";
}

// --help and --version to a full disk: status 2 and a message in every program.
TEST(OutputServiceAnswers, AnAnswerThatCannotBeWrittenIsAFailedWrite) {
  const std::pair<std::string, std::string> programs[] = {
      {T4SLIPS_BINARY, "t4slips"}, {T4SLIPS_CSV, "t4slips-csv"}, {T4SLIPS_LST, "t4slips-lst"}};
  for (const auto& [binary, name] : programs)
    for (const std::string option : {"--help", "--version"}) {
      const CommandResult result =
          runCommand({"sh", "-c", shellQuoted(binary) + " " + option + " >/dev/full"});
      EXPECT_EQ(result.status, 2) << name << " " << option;
      EXPECT_EQ(result.output, name + ": cannot write standard output: No space left on device\n")
          << option;
    }
}

}  // namespace
}  // namespace t4::e2e
