/*
 * Reads a tool's command line against its table of options and commands, runs the chosen command
 * and turns whatever is thrown into an outcome. The words are parsed once for the tool as a whole,
 * and the operands after the command word a second time for that command. A help or version
 * request at either parse ends the reading with an answer and no command. The remaining functions
 * write the program's messages to standard error.
 */
#include "tools/command_table.h"

#include <cstdio>

#include "options/shared_options.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "text/shown.h"
#include "tools/option_values.h"

namespace t4::tools {
namespace {

bool among(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the command line itself gave the option (its variable does not count).
bool given(const options::ParsedOptions& parsed, const options::Option& option) {
  return option.kind == options::OptionKind::Flag ? parsed.flag(option.name)
                                                  : !parsed.values(option.name).empty();
}

// The command words as the messages list them: "export, check, import or undo".
std::string commandWords(const Tool& tool) {
  std::string words;
  // The first word is tested before the last, so a single command gives just its word and two give
  // "check or undo" without a comma.
  for (std::size_t k = 0; k < tool.commands.size(); ++k)
    words += (k == 0 ? "" : (k + 1 == tool.commands.size() ? " or " : ", ")) +
             std::string(tool.commands[k].word);
  return words;
}

// The answer to --help or --version in `parsed`, or "" when it asks for neither.
std::string answerIn(const Tool& tool, const options::ParsedOptions& parsed) {
  // Help wins when both are set.
  if (parsed.help) return options::helpText(tool.usage, tool.options);
  if (parsed.version) return options::versionLine(tool.program) + "\n";
  return {};
}

const Command& chosenCommand(const Tool& tool, const options::ParsedOptions& global) {
  // This check precedes the one for a missing command, so a misplaced option is named even when no
  // command word follows it.
  for (const options::Option& option : tool.options)
    if (!among(tool.globalOptions, option.name) && given(global, option))
      throw options::BadUsage(std::string(option.name) + " is an option of " +
                              std::string(tool.commandNoun) + ": give it after " +
                              commandWords(tool));
  if (global.operands.empty()) throw options::BadUsage("no command: " + commandWords(tool));
  const std::string_view word = global.operands.front();
  // The reference points into `tool.commands`, and CommandLine keeps its address, so the tool must
  // outlive the parsed line.
  for (const Command& command : tool.commands)
    if (command.word == word) return command;
  throw options::BadUsage("unknown command " + shownWord(word) + ": " + commandWords(tool));
}

// The second parse accepts the tool's whole option table, so options that do not belong after this
// command word are sorted out here.
void refuseOthers(const Tool& tool, const Command& command, const options::ParsedOptions& local) {
  for (const options::Option& option : tool.options) {
    if (!given(local, option)) continue;
    if (among(tool.globalOptions, option.name))
      throw options::BadUsage(std::string(option.name) + " goes before the command word");
    if (among(command.options, option.name)) continue;
    throw options::BadUsage(tool.notAnOptionOf
                                ? tool.notAnOptionOf(option.name, command.word)
                                : std::string(option.name) + " is not an option of " +
                                      std::string(command.word));
  }
}

}  // namespace

CommandLine parseCommandLine(const Tool& tool, std::span<const std::string_view> words) {
  CommandLine line;
  Invocation& call = line.invocation;
  call.global = options::parseOptions(tool.options, words, options::processEnvironment);
  // Returning with `command` unset is what tells runCommandLine to print the answer. The drives
  // folder is not looked up before this.
  if ((line.answer = answerIn(tool, call.global)) != "") return line;
  call.drives = options::drivesFolder(call.global, options::processEnvironment);
  // A tool whose only command has an empty word takes no command word: the operands are the
  // command's own, and both sets of options are the same.
  if (tool.commands.size() == 1 && tool.commands.front().word.empty()) {
    line.command = &tool.commands.front();
    call.local = call.global;
    return line;
  }
  const Command& command = chosenCommand(tool, call.global);
  const std::vector<std::string_view> rest(call.global.operands.begin() + 1,
                                           call.global.operands.end());
  // Variables for this parse come from the tool's `commandEnvironment`, not directly from the
  // process environment as in the first one.
  call.local = options::parseOptions(tool.options, rest, tool.commandEnvironment);
  if ((line.answer = answerIn(tool, call.local)) != "") return line;
  refuseOthers(tool, command, call.local);
  line.command = &command;
  call.word = command.word;
  return line;
}

// Call it only from a handler: the bare `throw` rethrows the current exception, and without one it
// ends the program.
RunOutcome outcomeOfFailure(std::string_view program) {
  try {
    throw;
  } catch (const options::BadUsage& bad) {
    return {exit_status::BadUsage, options::badUsageMessage(program, bad)};
  } catch (...) {
    // The qualifier matters: without it the name would mean this function, which would call itself
    // without end.
    return t4::outcomeOfFailure(program);
  }
}

RunOutcome runCommandLine(const Tool& tool, std::span<const std::string_view> words,
                          const T4FilesMaker& makeT4Files) {
  try {
    CommandLine line = parseCommandLine(tool, words);
    if (!line.command) return files::answer(tool.program, line.answer);
    // Made only once a command is known, so help and version need no T4 files. This pointer owns
    // them until the command returns; the invocation only borrows them, and gets null when there
    // is no maker.
    const std::unique_ptr<T4Files> t4Files =
        makeT4Files ? makeT4Files(line.invocation.drives) : nullptr;
    line.invocation.t4Files = t4Files.get();
    return line.command->run(line.invocation);
  } catch (...) {
    return tool.failureOutcome ? tool.failureOutcome() : outcomeOfFailure(tool.program);
  }
}

int runTool(const Tool& tool, int argc, char** argv, const T4FilesMaker& makeT4Files) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  return runProgram(tool.program, [&] { return runCommandLine(tool, words, makeT4Files); });
}

void tell(std::string_view program, std::string_view what) {
  std::fputs(shownMessage(std::string(program) + ": " + std::string(what)).c_str(), stderr);
}

void tellEach(std::string_view program, std::span<const std::string> whats) {
  constexpr std::size_t Gathered = 64 * 1024;
  std::string lines;
  for (std::size_t k = 0; k < whats.size(); ++k) {
    lines += shownMessage(std::string(program) + ": " + whats[k]);
    // Gathers messages to save a write for each. The last message always falls through, so three
    // short ones go out in one write at k = 2. A whole message is added before the size is tested,
    // so a batch can exceed 64 KiB.
    if (lines.size() < Gathered && k + 1 < whats.size()) continue;
    std::fputs(lines.c_str(), stderr);
    lines.clear();
  }
}

}  // namespace t4::tools
