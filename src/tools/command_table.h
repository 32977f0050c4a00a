// The command line of the tools beside t4slips, read through one table: the global options, the
// command word, then the command's options, each part read with the tool's one option table;
// and the run of the command chosen, whose exceptions become its outcome.
//
//   t4slips-csv [--drives DIR] export|check|import|undo [COMMAND OPTIONS] [FILE]
//   t4slips-return [--drives DIR] employer|summary|... [COMMAND OPTIONS]
//   t4slips-lst [OPTIONS] [CAPTURE]             (no command word: one command, its options)
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options/option_table.h"
#include "platform/signals/run_signals.h"
#include "platform/t4_files.h"

namespace t4::tools {

// The environment in which no variable is set.
inline std::optional<std::string> noEnvironment(const char*) {
  return std::nullopt;
}

// The command line as the table read it, handed to the command that it chose.
struct Invocation {
  std::string_view word;          // the command word; "" for a tool without one
  options::ParsedOptions global;  // the options before the command word
  options::ParsedOptions local;   // the command's options and operands (a tool without a command
                                  // word: the same as global)
  std::filesystem::path drives;   // the drives folder: --drives, its variable or the default
  T4Files* t4Files = nullptr;     // the T4 files of that folder, as main makes them; none for a
                                  // tool without a T4 file
};

// What main makes the T4 files of the drives folder with: nothing is opened until a command asks
// for a file.
using T4FilesMaker = std::function<std::unique_ptr<T4Files>(const std::filesystem::path& drives)>;

// One command of a tool: its word, the options it takes after the word, and its run, which
// answers the outcome of the run (and throws as the run's failures say).
struct Command {
  std::string_view word;
  std::span<const std::string_view> options;
  RunOutcome (*run)(const Invocation&);
};

// A tool: its name, its one option table, its commands.
struct Tool {
  std::string_view program;
  std::span<const options::Option> options;         // every option, global and of the commands
  std::span<const std::string_view> globalOptions = {};  // those before the command word
  const options::ProgramUsage& usage;               // what --help shows, with `options`
  // The commands; a tool without a command word has one, with the word "", which takes every
  // option of the table and reads them with the process environment.
  std::span<const Command> commands;
  // The environment as the command options read it (the global options read the process's);
  // none by default, for the variables stand in for the global options.
  options::Environment commandEnvironment = noEnvironment;
  // What the refusal of a command option before the command word calls the command: "the
  // command" (every command takes it) or "a command".
  std::string_view commandNoun = "a command";
  // The refusal of an option that command `word` does not take; none: "OPTION is not an option
  // of WORD".
  std::string (*notAnOptionOf)(std::string_view option, std::string_view word) = nullptr;
  // The outcome of a command that an exception ended, to be called in its catch block: the
  // tool's own refusals, then those of every tool (outcomeOfFailure); none: the latter alone.
  RunOutcome (*failureOutcome)() = nullptr;
};

// What a command line asks for: the answer to --help or --version, or a command.
struct CommandLine {
  std::string answer;              // the text of --help or --version; "" for a command
  const Command* command = nullptr;  // the command chosen, when no answer
  Invocation invocation;
};

// Reads `words` (the words after the program's name) through the tool's table. A command line
// that the table does not allow throws options::BadUsage.
CommandLine parseCommandLine(const Tool& tool, std::span<const std::string_view> words);

// The outcome of a run that an exception ended, to be called in its catch block: bad usage is
// status 64 with its hint, then as t4::outcomeOfFailure says (a refused output 64, a file
// service failure 2, a signal as it says, any other failure of the system's services 2, a
// std::logic_error or any other exception a fault of the program, 70 with its message).
RunOutcome outcomeOfFailure(std::string_view program);

// The command line read and its command run, or the answer written: the outcome, before any
// signal is taken into account.
RunOutcome runCommandLine(const Tool& tool, std::span<const std::string_view> words,
                          const T4FilesMaker& makeT4Files = {});

// A tool's main(): the command line run as runProgram runs a program (the handlers installed,
// the signal that arrived taken in, the message written to standard error); the exit status.
int runTool(const Tool& tool, int argc, char** argv, const T4FilesMaker& makeT4Files = {});

// The message "PROGRAM: what" on standard error, each of its lines with its control characters
// as escapes: what a tool says there while it runs, beside the outcome's message.
void tell(std::string_view program, std::string_view what);
// Each of `whats` as tell writes it, gathered into large writes: a run can have a message for
// each of its T4s.
void tellEach(std::string_view program, std::span<const std::string> whats);

// The option names of several lists as one list, for the options a command takes.
template <std::size_t... Sizes>
constexpr std::array<std::string_view, (Sizes + ...)> together(
    const std::array<std::string_view, Sizes>&... lists) {
  std::array<std::string_view, (Sizes + ...)> all{};
  std::size_t next = 0;
  ((std::copy(lists.begin(), lists.end(), all.begin() + next), next += Sizes), ...);
  return all;
}

}  // namespace t4::tools
