// The start of a run, the main menu, the end of a run and the terminal contract, on the real
// program in tmux.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/startup_screens.h"
#include "support/tmux_session.h"

namespace t4::e2e {
namespace {

// The main menu as it must show, all 25 rows, trailing spaces dropped.
std::vector<std::string> menuScreen(std::string_view retry = "") {
  std::vector<std::string> rows = testing::blockRows(testing::MenuScreen);
  rows[23] = std::string(retry);
  return rows;
}

std::vector<std::string> trimmedRows(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(TmuxSession::trimmed(r));
  return out;
}

ProgramStart startWith(std::vector<std::string> arguments, int columns = 80, int rows = 25) {
  ProgramStart how;
  how.arguments = std::move(arguments);
  how.columns = columns;
  how.rows = rows;
  return how;
}

class StartupE2E : public ::testing::Test {
 protected:
  TmuxSession session{T4SLIPS_BINARY};

  void startAtNotice(std::vector<std::string> arguments = {"started", "by", "test"}) {
    session.start(startWith(std::move(arguments)));
    ASSERT_TRUE(session.waitForRow(25, testing::ContinuePrompt)) << session.screenText();
  }
  void startAtMenu() {
    startAtNotice();
    session.press("Enter");
    ASSERT_TRUE(session.waitForRow(25, testing::MenuPrompt)) << session.screenText();
  }
  void expectMenu(std::string_view retry = "") {
    EXPECT_EQ(trimmedRows(session.settled()), menuScreen(retry)) << session.screenText();
  }
};

TEST_F(StartupE2E, WithCommandLineTextTheNoticeShowsAtOnceWithTheStamp) {
  startAtNotice();
  EXPECT_EQ(trimmedRows(session.settled()), testing::blockRows(testing::NoticeScreen))
      << session.screenText();
  EXPECT_TRUE(session.bellRang());  // the accept starts with the bell
}

TEST_F(StartupE2E, WithoutCommandLineTextTheRunFirstWaitsForALine) {
  session.start();
  const auto waiting = session.settled();
  EXPECT_EQ(session.screenText().find("continue...."), std::string::npos);
  session.type("anything at all");
  EXPECT_TRUE(session.waitFor("anything at all"));  // echoed
  session.press("Enter");
  EXPECT_TRUE(session.waitForRow(25, testing::ContinuePrompt)) << session.screenText();
}

TEST_F(StartupE2E, EnterOnTheNoticeShowsTheMainMenu) {
  startAtNotice();
  session.type("xy");  // typed into the answer fields: not looked at
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(25, testing::MenuPrompt));
  expectMenu();
}

TEST_F(StartupE2E, AWrongReplyBringsTheMenuBackWithTheRetryMessage) {
  startAtMenu();
  session.type("3");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(24, testing::MenuRetry)) << session.screenText();
  expectMenu(testing::MenuRetry);
  session.press("Enter");  // Enter alone: the same again
  expectMenu(testing::MenuRetry);
}

TEST_F(StartupE2E, KeysWithoutMeaningDoNothing) {
  startAtMenu();
  const auto before = session.settled();
  session.press("F5");
  session.press("Escape");
  session.press("Home");
  EXPECT_EQ(session.settled(), before);
  session.press("Enter");  // the reply is still empty
  ASSERT_TRUE(session.waitForRow(24, testing::MenuRetry)) << session.screenText();
}

TEST_F(StartupE2E, KeySequencesTheTerminalDoesNotKnowAndAltKeysTypeNothing) {
  startAtMenu();
  const auto before = session.settled();
  session.type("\033[99~");              // a function key without a terminal description entry
  session.type("\033[1;9Z");             // a CSI key with parameters
  session.type("\033x\033Oz");           // Alt-x, and an unknown SS3 key
  EXPECT_EQ(session.settled(), before);  // nothing of them in the reply or KEY field
  session.type("q");
  session.press("Enter");
  EXPECT_EQ(session.waitForExit(), 0) << session.screenText();
}

TEST_F(StartupE2E, CtrlSDoesNotStopTheScreen) {
  startAtMenu();
  session.press("C-s");
  session.type("q");  // shown at once, not held back until Ctrl-Q
  ASSERT_TRUE(session.waitForRow(
      25, testing::MenuPrompt + std::string(70 - testing::MenuPrompt.size(), ' ') + "q"))
      << session.screenText();
  session.press("Enter");
  EXPECT_EQ(session.waitForExit(), 0) << session.screenText();
}

// Quit clears the screen, shows the closing lines and ends with status 0.
TEST_F(StartupE2E, QuitShowsTheClosingLines) {
  startAtMenu();
  session.type("q");
  session.press("Enter");
  ASSERT_EQ(session.waitForExit(), 0);
  std::vector<std::string> expected = testing::ClosingLines;
  expected.resize(25);  // the rest of the screen is empty
  EXPECT_EQ(trimmedRows(session.settled()), expected) << session.screenText();
}

TEST_F(StartupE2E, ASmallTerminalGetsAMessageAndTheRunGoesOnWhenEnlarged) {
  session.start(startWith({"text"}, 70, 20));
  ASSERT_TRUE(session.waitFor("needs a terminal of at least 80 columns by 25 rows"))
      << session.screenText();
  EXPECT_TRUE(session.waitFor("70x20"));
  session.press("Enter");  // keys do not get past the message
  session.resize(80, 25);
  ASSERT_TRUE(session.waitForRow(25, testing::ContinuePrompt)) << session.screenText();
  EXPECT_EQ(session.row(1), testing::blockRows(testing::NoticeScreen)[0]);
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(25, testing::MenuPrompt));
}

TEST_F(StartupE2E, AResizeRedrawsTheCurrentScreen) {
  startAtMenu();
  session.resize(60, 20);
  ASSERT_TRUE(session.waitFor("60x20")) << session.screenText();
  session.resize(100, 30);
  ASSERT_TRUE(session.waitForRow(25, testing::MenuPrompt)) << session.screenText();
  auto rows = trimmedRows(session.settled());
  rows.resize(25);  // the screen stays at the top left; below and right is blank
  EXPECT_EQ(rows, menuScreen());
  session.type("Q");
  session.press("Enter");
  EXPECT_EQ(session.waitForExit(), 0);
}

TEST_F(StartupE2E, SigtermEndsTheRunWithStatus130AndRestoresTheTerminal) {
  startAtMenu();
  session.signalProgram(SIGTERM);
  ASSERT_EQ(session.waitForExit(), 130);
  EXPECT_TRUE(session.waitFor("t4slips: interrupted (SIGTERM)")) << session.screenText();
  const auto text = session.screenText();
  EXPECT_EQ(text.find("Enter 1 or 2 or Q"), std::string::npos) << text;  // screen given back
}

TEST_F(StartupE2E, CtrlCEndsTheRunWithStatus130) {
  startAtNotice();
  session.press("C-c");
  ASSERT_EQ(session.waitForExit(), 130);
  EXPECT_TRUE(session.waitFor("t4slips: interrupted (SIGINT)")) << session.screenText();
}

// Ctrl-Backslash ends the run with status 130 and restores the terminal.
TEST_F(StartupE2E, CtrlBackslashEndsWithStatus130) {
  startAtMenu();
  session.press("C-\\");
  ASSERT_EQ(session.waitForExit(), 130);  // not a core dump with the screen left raw
  EXPECT_TRUE(session.waitFor("t4slips: interrupted (SIGQUIT)")) << session.screenText();
  EXPECT_EQ(session.screenText().find("Enter 1 or 2 or Q"), std::string::npos);
}

TEST_F(StartupE2E, CtrlCWhileWaitingForTheConsoleLineEndsTheRunToo) {
  session.start();
  session.settled();
  session.press("C-c");
  ASSERT_EQ(session.waitForExit(), 130);
}

// A file service failure restores the terminal, then reports with status 2.
TEST_F(StartupE2E, FileServiceFailureEndsWithStatus2) {
  const auto blocker = session.currentFolder() / "not-a-folder";
  std::ofstream(blocker) << "a file where the drives folder should be";
  session.start(startWith({"--drives", (blocker / "drives").string(), "text"}));
  ASSERT_TRUE(session.waitForRow(25, testing::ContinuePrompt)) << session.screenText();
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(25, testing::MenuPrompt));
  session.type("1");
  session.press("Enter");  // stage 1 asks for the drive, A as it stands
  ASSERT_TRUE(session.waitFor("disk drive")) << session.screenText();
  session.press("Enter");
  ASSERT_EQ(session.waitForExit(), 2) << session.screenText();
  EXPECT_TRUE(session.waitFor("t4slips: ")) << session.screenText();
  EXPECT_EQ(session.screenText().find("disk drive"), std::string::npos) << session.screenText();
}

// A keyboard that is not a terminal (here at its end from the start) is refused before the
// opening line is written; a keyboard that ends later ends the key wait (the pty tests).
TEST_F(StartupE2E, KeyboardNotATerminalEndsWithStatus2) {
  ProgramStart how = startWith({"text"});
  how.keyboardClosed = true;
  session.start(how);
  ASSERT_EQ(session.waitForExit(), 2) << session.screenText();
  EXPECT_TRUE(session.waitFor(
      "t4slips: the screens need a keyboard, but the standard input is not a terminal"))
      << session.screenText();
  EXPECT_EQ(session.screenText().find("Birchwood Data Systems Ltd."), std::string::npos)
      << session.screenText();
  EXPECT_EQ(session.screenText().find("continue...."), std::string::npos) << session.screenText();
}

struct CommandCase {
  std::vector<std::string> arguments;
  int status;
  std::string output;  // a part of what the program prints
};

TEST(CommandLine, HelpVersionAndBadOptionsExitAtOnce) {
  // clang-format off
  const CommandCase cases[] = {
      {{"--help"}, 0, "Usage: t4slips [OPTIONS] [TEXT...]"},
      {{"--version"}, 0, "t4slips 92.1\n"},
      {{"--drives", "/x", "--version"}, 0, "t4slips 92.1\n"},
      {{"--bogus"}, 64, "t4slips: unknown option --bogus"},
      {{"--drives"}, 64, "t4slips: option --drives needs a value"},
      {{"--printer"}, 64, "t4slips: option --printer needs a value"},
      {{"--printer", "pdf+captions:", "go"}, 64, "t4slips: printer target \"pdf+captions:\" needs a file name after pdf+captions:"},
      {{"--plain=yes"}, 64, "t4slips: option --plain takes no value"},
  };
  // clang-format on
  for (const auto& c : cases) {
    std::vector<std::string> argv = {T4SLIPS_BINARY};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    const auto result = runCommand(argv);
    EXPECT_EQ(result.status, c.status) << c.arguments[0];
    EXPECT_NE(result.output.find(c.output), std::string::npos) << result.output;
  }
  EXPECT_EQ(runCommand({T4SLIPS_BINARY, "--version"}).output, "t4slips 92.1\n");
}

}  // namespace
}  // namespace t4::e2e
