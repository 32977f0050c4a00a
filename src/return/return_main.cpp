// t4slips-return: the employer's return of a drive: the employer's details kept with the drive,
// the T4 Summary for 1992 on the printer, and a PDF copy of each T4 slip for its employee.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options/option_table.h"
#include "options/shared_options.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/printer/printer_device.h"
#include "platform/signals/run_signals.h"
#include "printing/slip_captions.h"
#include "return/copy_folder.h"
#include "return/employer_details.h"
#include "return/return_commands.h"
#include "return/return_options.h"
#include "return/summary_page.h"
#include "return/xml_return.h"

namespace {

using namespace t4;
using namespace t4::employer_return;
using options::BadUsage;
constexpr std::string_view Program = program_names::Return;
constexpr std::string_view DefaultPrinter = "LST.PRN";
constexpr std::size_t MostAddressLines = AddressLines;

enum class Command { Employer, Summary, Copies, Xml, Filed, Changes, Help, Version };

struct CommandDef {
  std::string_view word;
  Command command;
  bool details;                             // takes the employer's details
  std::span<const std::string_view> extra;  // its own options
};
constexpr CommandDef Commands[] = {
    {"employer", Command::Employer, true, {}},
    {"summary", Command::Summary, true, SummaryOptions},
    {"copies", Command::Copies, true, CopiesOptions},
    {"xml", Command::Xml, true, XmlOptions},
    {"filed", Command::Filed, true, FiledOptions},
    {"changes", Command::Changes, false, {}},
};
constexpr std::string_view CommandWords = "employer, summary, copies, xml, filed or changes";

struct Arguments {
  Command command = Command::Help;
  ReturnRun run;
};

bool among(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether the command line itself gave the option (its variable does not count).
bool given(const options::ParsedOptions& parsed, const options::Option& option) {
  return option.kind == options::OptionKind::Flag ? parsed.flag(option.name)
                                                  : !parsed.values(option.name).empty();
}

// The command options are read with one variable only: the printer's, as t4slips reads it.
std::optional<std::string> printerEnvironment(const char* name) {
  if (std::string_view(name) != PrinterOption.environment) return std::nullopt;
  return options::processEnvironment(name);
}

char driveLetter(const std::string& value) {
  if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0])))
    throw BadUsage("--drive takes one drive letter, not \"" + shownText(value) + "\"");
  return static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
}

void takeDetail(ReturnRun& run, Detail detail, const std::string& value) {
  if (const std::string problem = problemWith(detail, value); !problem.empty())
    throw BadUsage(std::string(defOf(detail).option) + " \"" + shownText(value) + "\" " + problem);
  run.given.set(detail, value);
}

void takeDetails(ReturnRun& run, const options::ParsedOptions& local) {
  for (const DetailDef& def : DetailDefs) {
    if (def.option == AddressOption.name) continue;
    if (auto value = local.value(def.option)) takeDetail(run, def.detail, *value);
  }
  const std::vector<std::string> lines = local.values(AddressOption.name);
  if (lines.size() > MostAddressLines)
    throw BadUsage("--address is given " + std::to_string(lines.size()) +
                   " times: an address has at most 3 lines");
  run.addressGiven = !lines.empty();
  for (std::size_t k = 0; k < lines.size(); ++k)
    takeDetail(run, static_cast<Detail>(static_cast<std::size_t>(Detail::Address1) + k), lines[k]);
}

Arguments parse(const std::vector<std::string_view>& words) {
  Arguments arguments;
  const options::ParsedOptions global =
      options::parseOptions(ReturnOptions, words, options::processEnvironment);
  if (global.help) return arguments;
  if (global.version) {
    arguments.command = Command::Version;
    return arguments;
  }
  for (const options::Option& option : ReturnOptions)
    if (!among(GlobalOptions, option.name) && given(global, option))
      throw BadUsage(std::string(option.name) + " is an option of a command: give it after " +
                     std::string(CommandWords));
  if (global.operands.empty()) throw BadUsage("no command: " + std::string(CommandWords));
  const std::string_view word = global.operands.front();
  const auto* chosen = std::find_if(std::begin(Commands), std::end(Commands),
                                    [&](const CommandDef& c) { return c.word == word; });
  if (chosen == std::end(Commands))
    throw BadUsage("unknown command " + shownText(word) + ": " + std::string(CommandWords));
  const std::vector<std::string_view> rest(global.operands.begin() + 1, global.operands.end());
  const options::ParsedOptions local =
      options::parseOptions(ReturnOptions, rest, printerEnvironment);
  if (local.help) return arguments;
  if (local.version) {
    arguments.command = Command::Version;
    return arguments;
  }
  for (const options::Option& option : ReturnOptions) {
    if (!given(local, option)) continue;
    if (among(GlobalOptions, option.name))
      throw BadUsage(std::string(option.name) + " goes before the command word");
    const bool allowed = option.name == DriveOption.name ||
                         (chosen->details && among(DetailOptions, option.name)) ||
                         among(chosen->extra, option.name);
    if (!allowed)
      throw BadUsage(std::string(option.name) + " is not an option of " + std::string(word));
  }
  if (!local.operands.empty())
    throw BadUsage(std::string(word) + " takes options only, not \"" +
                   shownText(local.operands.front()) + "\"");

  arguments.command = chosen->command;
  ReturnRun& run = arguments.run;
  run.drives = options::drivesFolder(global, options::processEnvironment);
  if (auto drive = local.value(DriveOption.name)) run.drive = driveLetter(*drive);
  takeDetails(run, local);
  if (chosen->command == Command::Summary) {
    run.printer = local.value(PrinterOption.name).value_or(std::string(DefaultPrinter));
    if (const std::string problem = printerTargetProblem(run.printer); !problem.empty())
      throw BadUsage(problem);
    if (auto remitted = local.value(RemittedOption.name)) {
      run.remitted = parseMoney(*remitted);
      if (!run.remitted)
        throw BadUsage(
            "--remitted takes an amount such as 41350.27 (digits, a point and 2 "
            "decimals at most, no sign or comma), not \"" +
            shownText(*remitted) + "\"");
    }
  }
  if (chosen->command == Command::Copies) {
    if (auto out = local.value(OutOption.name)) run.out = *out;
    if (auto oneFile = local.value(OneFileOption.name)) run.oneFile = *oneFile;
    if (!run.out && !run.oneFile)
      throw BadUsage(
          "copies needs --out FOLDER, the folder the copies are made in, or --one-file FILE");
    if (run.out && run.oneFile)
      throw BadUsage("copies takes --out FOLDER or --one-file FILE, not both");
    if (run.oneFile && local.flag(ReplaceOption.name))
      throw BadUsage("--replace is for the files of --out FOLDER; --one-file FILE is replaced "
                     "whole as it is");
    if (auto key = local.value(KeyOption.name)) {
      if (key->size() > T4KeyLength)
        throw BadUsage("--key takes a KEY of at most 5 characters, not \"" + shownText(*key) +
                       "\"");
      run.key = *key;
    }
    run.replace = local.flag(ReplaceOption.name);
    if (::isatty(STDERR_FILENO)) run.progress = stderr;
  }
  if (chosen->command == Command::Xml) {
    if (auto out = local.value(OutOption.name)) run.out = *out;
    if (!run.out) throw BadUsage("xml needs --out FILE, the file the return is written to");
  }
  if (chosen->command == Command::Xml) {
    run.additional = local.flag(AdditionalOption.name);
    if (auto note = local.value(NoteOption.name)) run.note = *note;
    if (run.additional && local.flag(AmendedOption.name))
      throw BadUsage("xml takes --amended or --additional, not both");
    if (!run.note.empty() && !local.flag(AmendedOption.name))
      throw BadUsage("--note goes with xml --amended: it is the amended summary's note");
    if (const std::string problem = amendmentNoteProblem(run.note); !problem.empty())
      throw BadUsage("--note \"" + shownText(run.note) + "\" " + problem);
  }
  if (chosen->command == Command::Xml || chosen->command == Command::Filed) {
    run.amended = local.flag(AmendedOption.name);
    if (auto reference = local.value(ReferenceOption.name)) {
      if (const std::string problem = referenceProblem(*reference); !problem.empty())
        throw BadUsage("--reference \"" + shownText(*reference) + "\" " + problem);
      run.reference = *reference;
    }
  }
  return arguments;
}

std::string withProgram(const std::string& message) {
  return std::string(Program) + ": " + message;
}

// The outcome of a command that an exception ended, in its catch block: the refusals of this
// program, then those every program beside t4slips has.
RunOutcome failureOutcome() {
  try {
    throw;
  } catch (const DetailsMissing& missing) {
    return {exit_status::BadUsage, withProgram(missing.what())};
  } catch (const FolderRefused& refused) {
    return {exit_status::BadUsage, withProgram(refused.what())};
  } catch (const DetailsFileRejected& rejected) {
    std::string message = withProgram("the employer's details cannot be taken:");
    for (const std::string& problem : rejected.problems()) message += "\n  " + problem;
    message +=
        "\n(mend those lines, or remove the file and keep the details again with "
        "`t4slips-return employer`)";
    return {exit_status::Rejected, message};
  } catch (...) {
    return outcomeOfFailure(Program);
  }
}

RunOutcome summary(const ReturnRun& run) {
  const auto printer = makePrinterDevice(run.printer, {.slipCaptions = SlipCaptions},
                                         files::OutputRules{run.drives});
  RunOutcome outcome;
  try {
    AbandonUnfinishedPrinting unfinished(*printer);
    outcome.status = printSummary(run, *printer);
  } catch (...) {
    outcome = failureOutcome();
  }
  if (const std::string note = printer->abandonedNote(); !note.empty())
    outcome.message += (outcome.message.empty() ? "" : "\n") + withProgram(note);
  return outcome;
}

RunOutcome runCommand(const Arguments& arguments) {
  try {
    switch (arguments.command) {
      case Command::Help:
        return files::answer(Program, options::helpText(ReturnUsage, ReturnOptions));
      case Command::Version:
        return files::answer(Program, options::versionLine(Program) + "\n");
      case Command::Employer:
        return {keepEmployerDetails(arguments.run), {}};
      case Command::Summary:
        return summary(arguments.run);
      case Command::Copies:
        return {makeCopies(arguments.run), {}};
      case Command::Xml:
        if (arguments.run.amended || arguments.run.additional)
          return {writeXmlChanges(arguments.run), {}};
        return {writeXmlReturn(arguments.run), {}};
      case Command::Filed:
        return {recordFiled(arguments.run), {}};
      case Command::Changes:
        return {listChanges(arguments.run), {}};
    }
    return {};
  } catch (...) {
    return failureOutcome();
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  return runProgram(Program, [&]() -> RunOutcome {
    try {
      return runCommand(parse(words));
    } catch (const BadUsage& bad) {
      return {exit_status::BadUsage, options::badUsageMessage(Program, bad)};
    }
  });
}
