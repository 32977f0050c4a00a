// How a run ends from outside, on the real program in tmux: signals while the printer command
// holds the run up, signals that are not interrupts, a terminal the run cannot use, and Ctrl-S
// at the console line. After each, the terminal is as the shell had it and the T4 file is
// closed and whole.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"
#include "support/processes.h"
#include "support/startup_screens.h"
#include "support/t4_records.h"
#include "support/tmux_session.h"

namespace t4::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::childrenOf;
using testing::membersLeftOfGroup;
using testing::namesIn;

std::string storedT4(int n) {
  std::string key = std::to_string(10000 + n);
  key[0] = 'K';
  return std::string(testing::t4Record({{t4_record::Key, key},
                                        {t4_record::Surname, "TREMBLAY"},
                                        {t4_record::GrossPay, "002500000"}})
                         .view());
}

// Writes `count` T4s to drive A of the session; answers them in key order.
std::vector<std::string> storeT4s(TmuxSession& session, int count) {
  std::vector<std::string> records;
  SqliteIndexedFile file{DriveMap(session.drives())};
  file.openForUpdate("A:T4INFMTN.IND");
  for (int n = 1; n <= count; ++n) {
    records.push_back(storedT4(n));
    EXPECT_TRUE(file.write(records.back()).ok());
  }
  file.close();
  return records;
}

std::vector<std::string> t4sOnDriveA(TmuxSession& session) {
  std::vector<std::string> records;
  SqliteIndexedFile file{DriveMap(session.drives())};
  file.openForInput("A:T4INFMTN.IND");
  std::string record(355, ' ');
  while (file.readNext(record).ok()) records.push_back(record);
  file.close();
  return records;
}

std::string paneFormat(TmuxSession& session, const std::string& format) {
  return TmuxSession::trimmed(session.tmux({"display-message", "-t", "0", "-p", format}).output);
}

// The modes of the pane's terminal as `stty -a` lists them, one word each.
std::set<std::string> terminalModes(TmuxSession& session) {
  const auto listed = runCommand({"stty", "-a", "-F", paneFormat(session, "#{pane_tty}")});
  std::set<std::string> words;
  std::istringstream in(listed.output);
  for (std::string word; in >> word;) {
    if (word.ends_with(';')) word.pop_back();
    words.insert(word);
  }
  return words;
}

// The terminal as the shell had it: the normal screen, the cursor shown, cooked modes.
void expectTerminalRestored(TmuxSession& session) {
  EXPECT_EQ(paneFormat(session, "#{alternate_on}"), "0") << session.screenText();
  EXPECT_EQ(paneFormat(session, "#{cursor_flag}"), "1");
  const std::set<std::string> modes = terminalModes(session);
  for (const char* mode : {"icanon", "echo", "isig", "icrnl", "ixon", "opost"})
    EXPECT_TRUE(modes.count(mode)) << mode << " is off";
}

class RunEndE2E : public TmuxTest {
 protected:
  RunEndE2E() : TmuxTest(T4SLIPS_BINARY) {}

  void startAtMenu(std::vector<std::string> arguments) {
    arguments.push_back("RUN");
    session.start({.arguments = std::move(arguments), .environment = {}});
    waitFor("Press the Enter (or Return) key to continue");
    enter();
    waitFor("Enter 1 or 2 or Q");
  }
  void toStage1Menu() {
    enter("1");
    waitFor("Type the disk drive");
    enter();
    waitFor("Enter the LETTER, & the KEY if required");
  }
  void toSlipRun() {
    enter("2");
    waitFor("PRESS ENTER OR RETURN WHEN FINISHED");
    enter();
    waitFor("PUT T4S IN PRINTER, HIT ENTER TO PRINT LINEUP");
    enter();
    waitFor("ENTER Y TO START T4S");
    enter("Y");
  }
  // The printer command: the child of the program, which leads its own process group.
  pid_t printerCommand() {
    pid_t command = 0;
    const auto end = Clock::now() + TmuxSession::DefaultTimeout;
    while (command == 0 && Clock::now() < end) {
      const auto children = childrenOf(session.programPid());
      if (!children.empty()) command = children.front();
      std::this_thread::sleep_for(TmuxSession::PollInterval);
    }
    return command;
  }
};

// A signal while the printer command holds the run up: the program stops writing, ends the
// command's whole process group (TERM, then KILL for a command that ignores TERM), gives the
// terminal back and ends with status 130 at once.
struct HeldUpCase {
  std::string name;
  std::string command;  // the printer target after "|"
  std::string during;   // "report": its close waits for the command; "slips": the pipe is full
  std::string signal;   // a signal sent to the program, or a key pressed: "C-c"
  friend void PrintTo(const HeldUpCase& c, std::ostream* os) { *os << c.name; }
};

class SignalWhilePrinting : public RunEndE2E, public ::testing::WithParamInterface<HeldUpCase> {};

// The run and the printer command end within 2 seconds of the signal, the terminal restored
// and the T4 file whole.
TEST_P(SignalWhilePrinting, EndsWithin2Seconds) {
  const HeldUpCase& c = GetParam();
  const std::vector<std::string> stored = storeT4s(session, c.during == "slips" ? 150 : 3);
  startAtMenu({"--printer", "|" + c.command});
  if (c.during == "report") {
    toStage1Menu();
    enter("E");
  } else {
    toSlipRun();
  }
  const pid_t command = printerCommand();
  ASSERT_NE(command, 0) << "no printer command runs";
  session.settled();  // the report is written, or the pipe has filled
  ASSERT_NE(session.programPid(), 0) << "the run did not wait for the printer command";

  const auto sent = Clock::now();
  if (c.signal == "C-c") {
    session.press("C-c");
  } else {
    session.signalProgram(c.signal == "SIGTERM" ? SIGTERM : c.signal == "SIGHUP" ? SIGHUP : SIGINT);
  }
  const auto status = session.waitForExit();
  const auto took = Clock::now() - sent;
  ASSERT_EQ(status, 130) << session.screenText();
  EXPECT_LT(took, std::chrono::seconds(2));
  EXPECT_TRUE(session.waitFor("t4slips: interrupted (SIG")) << session.screenText();
  EXPECT_EQ(membersLeftOfGroup(command), std::vector<pid_t>{}) << "the printer command is left";
  expectTerminalRestored(session);
  EXPECT_EQ(t4sOnDriveA(session), stored);
  EXPECT_EQ(namesIn(session.drives() / "A"), std::set<std::string>{"T4INFMTN.IND"});
}

const std::string SlowCommand = "sleep 25; cat >/dev/null";
const std::string DeafCommand = "trap '' INT TERM HUP; sleep 25; cat >/dev/null";

INSTANTIATE_TEST_SUITE_P(
    HeldUp, SignalWhilePrinting,
    ::testing::Values(HeldUpCase{"ReportSigterm", SlowCommand, "report", "SIGTERM"},
                      HeldUpCase{"ReportDeafSigterm", DeafCommand, "report", "SIGTERM"},
                      HeldUpCase{"ReportDeafCtrlC", DeafCommand, "report", "C-c"},
                      HeldUpCase{"FullPipeSighup", SlowCommand, "slips", "SIGHUP"},
                      HeldUpCase{"FullPipeDeafSigint", DeafCommand, "slips", "SIGINT"}),
    [](const auto& info) { return info.param.name; });

// A signal that is not an interrupt ends the run as itself, after the terminal is given back
// and the T4 file closed (no WAL left beside it).
TEST_F(RunEndE2E, Sigusr1EndsTheRunAsItself) {
  const std::vector<std::string> stored = storeT4s(session, 2);
  startAtMenu({});
  toStage1Menu();  // the T4 file is open for update
  ASSERT_TRUE(fs::exists(session.drives() / "A" / "T4INFMTN.IND-wal"));
  session.signalProgram(SIGUSR1);
  ASSERT_EQ(session.waitForExit(), 128 + SIGUSR1) << session.screenText();
  EXPECT_TRUE(session.waitFor("t4slips: ended by signal SIGUSR1")) << session.screenText();
  EXPECT_EQ(session.screenText().find("Enter the LETTER"), std::string::npos);
  expectTerminalRestored(session);
  EXPECT_EQ(namesIn(session.drives() / "A"), std::set<std::string>{"T4INFMTN.IND"});
  EXPECT_EQ(t4sOnDriveA(session), stored);
}

// Nothing reaches a redirected standard output, and the run does not wait for a console line
// first: it ends at once with status 2 and says why on standard error.
TEST_F(RunEndE2E, RedirectedOutputGetsNothing) {
  for (const auto& arguments : {std::vector<std::string>{"go"}, std::vector<std::string>{}}) {
    TmuxSession run(T4SLIPS_BINARY);
    const fs::path out = run.currentFolder() / "out.txt";
    ProgramStart how{.arguments = arguments, .environment = {}};
    how.outputFile = out.string();
    run.start(how);
    ASSERT_EQ(run.waitForExit(std::chrono::seconds(3)), 2)
        << (arguments.empty() ? "without" : "with") << " TEXT: " << run.screenText();
    EXPECT_TRUE(
        run.waitFor("t4slips: the screens need a terminal, but the standard output is not one"))
        << run.screenText();
    EXPECT_EQ(fs::file_size(out), 0u);
  }
}

// Ctrl-S at the console line does not hold the run's output back until Ctrl-Q.
TEST_F(RunEndE2E, CtrlSAtTheConsoleLine) {
  session.start();
  session.settled();
  session.press("C-s");
  session.type("a line");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(25, testing::ContinuePrompt)) << session.screenText();
  session.press("Enter");
  waitFor("Enter 1 or 2 or Q");
  enter("Q");
  EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace t4::e2e
