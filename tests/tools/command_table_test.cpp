// The tools' command table: the command line read as "global options, command word, command
// options", and the outcome of a command by the way it ended.
#include "tools/command_table.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "options/shared_options.h"
#include "platform/failures.h"
#include "platform/sqlite/sqlite_t4_files.h"
#include "tools/counts.h"

namespace t4::tools {
namespace {

using options::OptionKind;

constexpr options::Option DriveOption{.name = "--drive", .kind = OptionKind::Value,
                                      .valueName = "X", .help = "The drive."};
constexpr options::Option AllOption{.name = "--all", .kind = OptionKind::Flag,
                                    .help = "List them all."};
constexpr options::Option OutOption{.name = "--out", .kind = OptionKind::Value,
                                    .valueName = "FILE", .help = "Where it goes."};
constexpr std::array Options{options::DrivesOption, DriveOption,          AllOption,
                             OutOption,             options::HelpOption, options::VersionOption};
constexpr std::array GlobalOptions{options::DrivesOption.name, options::HelpOption.name,
                                   options::VersionOption.name};
constexpr std::array AddOptions{DriveOption.name, OutOption.name};
constexpr std::array ListOptions{DriveOption.name, AllOption.name};
constexpr options::ProgramUsage Usage{.program = "t4test",
                                      .synopsis = "[--drives DIR] add|list [OPTIONS]",
                                      .purpose = "Tries the command table."};

static_assert(together(std::array{DriveOption.name}, std::array{AllOption.name, OutOption.name}) ==
              std::array{DriveOption.name, AllOption.name, OutOption.name});

// What the command chosen was handed: its word, the drives folder, its options and operands.
RunOutcome described(const Invocation& call) {
  std::string text = std::string(call.word) + ": drives " + call.drives.string();
  if (auto drive = call.local.value(DriveOption.name)) text += ", drive " + *drive;
  if (auto out = call.local.value(OutOption.name)) text += ", out " + *out;
  if (call.local.flag(AllOption.name)) text += ", all";
  for (std::string_view operand : call.local.operands) text += ", [" + std::string(operand) + "]";
  return {exit_status::Done, text};
}

constexpr Command Commands[] = {{"add", AddOptions, described}, {"list", ListOptions, described}};

// The test tool with `commands`.
Tool toolWith(std::span<const Command> commands) {
  return {.program = "t4test",
          .options = Options,
          .globalOptions = GlobalOptions,
          .usage = Usage,
          .commands = commands};
}

const Tool TestTool = toolWith(Commands);

constexpr Command OneCommand[] = {{"", {}, described}};
const Tool NoWordTool{.program = "t4test", .options = Options, .usage = Usage, .commands = OneCommand};

// The command line as the table reads it: "help", "version", what the command was handed, or
// "refused: " and the refusal.
std::string readAs(const Tool& tool, std::vector<std::string_view> words) {
  try {
    const CommandLine line = parseCommandLine(tool, words);
    if (line.answer == options::helpText(Usage, Options)) return "help";
    if (line.answer == options::versionLine("t4test") + "\n") return "version";
    if (!line.answer.empty()) return "answer: " + line.answer;
    return line.command->run(line.invocation).message;
  } catch (const options::BadUsage& bad) {
    return std::string("refused: ") + bad.what();
  }
}

struct LineCase {
  std::string_view name;
  std::vector<std::string_view> words;
  std::string read;
};

TEST(CommandTable, ReadsGlobalOptionsTheCommandWordThenItsOptions) {
  // clang-format off
  const LineCase cases[] = {
      {"a command and its options", {"add", "--drive", "b", "--out", "f"}, "add: drives /d, drive b, out f"},
      {"a global option before the word", {"--drives", "/e", "list", "--all"}, "list: drives /e, all"},
      {"a global option after the word", {"list", "--drives", "/e"}, "refused: --drives goes before the command word"},
      {"a command option before the word", {"--drive", "b", "list"}, "refused: --drive is an option of a command: give it after add or list"},
      {"an option of another command", {"add", "--all"}, "refused: --all is not an option of add"},
      {"an option of no command", {"list", "--bogus"}, "refused: unknown option --bogus"},
      {"no command", {}, "refused: no command: add or list"},
      {"global options but no command", {"--drives", "/e"}, "refused: no command: add or list"},
      {"an unknown command", {"remove"}, "refused: unknown command remove: add or list"},
      {"an unknown command shown safely", {"re\x1bmove"}, "refused: unknown command re\\x1Bmove: add or list"},
      {"--help before the word", {"--help", "list"}, "help"},
      {"--help after the word", {"list", "--all", "--help"}, "help"},
      {"--help after a bad word", {"--help", "remove"}, "help"},
      {"--version before the word", {"--version"}, "version"},
      {"--version after the word", {"add", "--version"}, "version"},
      {"-- before the word", {"--", "list"}, "list: drives /d"},
      {"-- among the command's options", {"list", "--drive", "c", "--", "--all", "x"}, "list: drives /d, drive c, [--all], [x]"},
      {"operands after the options", {"add", "x", "--out", "f"}, "add: drives /d, [x], [--out], [f]"},
  };
  // clang-format on
  ::setenv("T4SLIPS_DRIVES", "/d", 1);
  for (const LineCase& c : cases) EXPECT_EQ(readAs(TestTool, c.words), c.read) << c.name;
  ::unsetenv("T4SLIPS_DRIVES");
}

// A tool without a command word reads its options and operands as one command.
TEST(CommandTable, AToolWithoutACommandWordTakesItsOptionsAndOperands) {
  // clang-format off
  const LineCase cases[] = {
      {"options and operands", {"--drives", "/e", "--all", "x"}, ": drives /e, all, [x]"},
      {"nothing", {}, ": drives /d"},
      {"--help", {"--all", "--help"}, "help"},
      {"-- ends the options", {"--", "--all"}, ": drives /d, [--all]"},
  };
  // clang-format on
  ::setenv("T4SLIPS_DRIVES", "/d", 1);
  for (const LineCase& c : cases) EXPECT_EQ(readAs(NoWordTool, c.words), c.read) << c.name;
  ::unsetenv("T4SLIPS_DRIVES");
}

// A command that ends by each kind of exception, as its word says.
RunOutcome throwing(const Invocation& call) {
  const std::string_view word = call.word;
  if (word == "usage") throw options::BadUsage("--out takes a FILE");
  if (word == "refused") throw OutputRefused("will not write A:T4INFMTN.IND");
  if (word == "failure") throw FileServiceFailure("cannot write x: No space left on device");
  if (word == "interrupt") throw RunInterrupted(SIGTERM);
  if (word == "runtime") throw std::runtime_error("filesystem error: no such file");
  if (word == "logic") throw std::logic_error("a batch is open");
  if (word == "unknown") throw 42;
  return {exit_status::Rejected, "t4test: 2 rows rejected"};
}

constexpr Command ThrowingCommands[] = {
    {"usage", {}, throwing},   {"refused", {}, throwing}, {"failure", {}, throwing},
    {"interrupt", {}, throwing}, {"runtime", {}, throwing}, {"logic", {}, throwing},
    {"unknown", {}, throwing}, {"rejected", {}, throwing},
};
const Tool ThrowingTool = toolWith(ThrowingCommands);

struct OutcomeCase {
  std::string_view word;
  int status;
  std::string message;
};

TEST(CommandTable, ARunEndsWithTheOutcomeOfTheWayItEnded) {
  // clang-format off
  const OutcomeCase cases[] = {
      {"usage", exit_status::BadUsage, "t4test: --out takes a FILE\nTry 't4test --help' for more information.\n"},
      {"refused", exit_status::BadUsage, "t4test: will not write A:T4INFMTN.IND"},
      {"failure", exit_status::FileService, "t4test: cannot write x: No space left on device"},
      {"interrupt", exit_status::Interrupted, "t4test: interrupted (SIGTERM)"},
      {"runtime", exit_status::FileService, "t4test: filesystem error: no such file"},
      {"logic", exit_status::Fault, "t4test: internal error: a batch is open"},
      {"unknown", exit_status::Fault, "t4test: internal error: an exception of no known kind"},
      {"rejected", exit_status::Rejected, "t4test: 2 rows rejected"},
  };
  // clang-format on
  for (const OutcomeCase& c : cases) {
    const std::vector<std::string_view> words{c.word};
    const RunOutcome outcome = runCommandLine(ThrowingTool, words);
    EXPECT_EQ(outcome.status, c.status) << c.word;
    EXPECT_EQ(outcome.message, c.message) << c.word;
  }
  const RunOutcome badLine = runCommandLine(ThrowingTool, std::vector<std::string_view>{"x"});
  EXPECT_EQ(badLine.status, exit_status::BadUsage);
}

// What main makes the T4 files with is given the drives folder the command line names, once it
// is read, and the command gets them; a tool given no maker gets none.
RunOutcome drivePath(const Invocation& call) {
  if (!call.t4Files) return {exit_status::Done, "no T4 files"};
  return {exit_status::Done, call.t4Files->pathFor("b:T4INFMTN.IND").string()};
}

constexpr Command PathCommands[] = {{"add", AddOptions, drivePath}, {"list", ListOptions, drivePath}};
const Tool PathTool = toolWith(PathCommands);

TEST(CommandTable, TheCommandGetsTheT4FilesOfTheDrivesFolderItNames) {
  std::vector<std::filesystem::path> made;
  const T4FilesMaker maker = [&](const std::filesystem::path& drives) {
    made.push_back(drives);
    return std::make_unique<SqliteT4Files>(DriveMap(drives));
  };
  const std::vector<std::string_view> words{"--drives", "/e", "list"};
  EXPECT_EQ(runCommandLine(PathTool, words, maker).message, "/e/B/T4INFMTN.IND");
  EXPECT_EQ(made, std::vector<std::filesystem::path>{"/e"});
  EXPECT_EQ(runCommandLine(PathTool, words).message, "no T4 files");
  const std::vector<std::string_view> help{"list", "--help"};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(runCommandLine(PathTool, help, maker).status, exit_status::Done);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(made.size(), 1u);  // nothing is made for an answer
}

TEST(Counts, OneOrMany) {
  EXPECT_EQ(countOf(1, "T4 has", "T4s have"), "1 T4 has");
  EXPECT_EQ(countOf(0, "T4 has", "T4s have"), "0 T4s have");
  EXPECT_EQ(plural(1, "field"), "1 field");
  EXPECT_EQ(plural(12, "field"), "12 fields");
}

}  // namespace
}  // namespace t4::tools
