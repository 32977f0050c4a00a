// t4slips-return: the employer's return of a drive: the employer's details kept with the drive,
// the T4 Summary for 1992 on the printer, and a PDF copy of each T4 slip for its employee.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "options/option_table.h"
#include "options/program_names.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/printer/printer_device.h"
#include "platform/signals/run_signals.h"
#include "platform/sqlite/sqlite_t4_files.h"
#include "printing/slip_captions.h"
#include "return/copy_folder.h"
#include "return/employer_details.h"
#include "return/return_commands.h"
#include "return/return_options.h"
#include "return/summary_page.h"
#include "return/xml_return.h"
#include "tools/command_table.h"
#include "tools/option_values.h"

namespace {

using namespace t4;
using namespace t4::employer_return;
using options::BadUsage;
constexpr std::string_view Program = program_names::Return;
constexpr std::string_view DefaultPrinter = "LST.PRN";
constexpr std::size_t MostAddressLines = AddressLines;
// returnRun compares the typed word with the same constants that the Commands table holds, so a
// word changed here changes in both places.
constexpr std::string_view SummaryWord = "summary";
constexpr std::string_view CopiesWord = "copies";
constexpr std::string_view XmlWord = "xml";
constexpr std::string_view FiledWord = "filed";

// The options each command takes after its word: the drive, the employer's details but for
// changes, and its own.
constexpr std::array DriveOnly{DriveOption.name};
constexpr auto EmployerOptions = tools::together(DriveOnly, DetailOptions);
constexpr auto SummaryCommandOptions = tools::together(DriveOnly, DetailOptions, SummaryOptions);
constexpr auto CopiesCommandOptions = tools::together(DriveOnly, DetailOptions, CopiesOptions);
constexpr auto XmlCommandOptions = tools::together(DriveOnly, DetailOptions, XmlOptions);
constexpr auto FiledCommandOptions = tools::together(DriveOnly, DetailOptions, FiledOptions);

// The command options are read with one variable only: the printer's, as t4slips reads it.
std::optional<std::string> printerEnvironment(const char* name) {
  if (std::string_view(name) != PrinterOption.environment) return std::nullopt;
  return options::processEnvironment(name);
}

// Checks before it stores, so run.given holds no value that problemWith refused. The message is
// built from the option, the quoted value and the problem, which therefore has to read as the end
// of that sentence.
void takeDetail(ReturnRun& run, Detail detail, const std::string& value) {
  if (const std::string problem = problemWith(detail, value); !problem.empty())
    throw BadUsage(std::string(defOf(detail).option) + " \"" + shownText(value) + "\" " + problem);
  run.given.set(detail, value);
}

void takeDetails(ReturnRun& run, const options::ParsedOptions& local) {
  for (const DetailDef& def : DetailDefs) {
    // The address lines share one option that may be repeated, so they are read together after the
    // loop; read here, each address detail would take the same single value.
    if (def.option == AddressOption.name) continue;
    if (auto value = local.value(def.option)) takeDetail(run, def.detail, *value);
  }
  const std::vector<std::string> lines = local.values(AddressOption.name);
  // Has to come before the loop below, which counts up from Address1: a line too many would be
  // stored under whatever detail follows the address lines.
  if (lines.size() > MostAddressLines)
    throw BadUsage("--address is given " + std::to_string(lines.size()) +
                   " times: an address has at most 3 lines");
  // With a single --address the run still says that the whole kept address is replaced, not its
  // first line alone.
  run.addressGiven = !lines.empty();
  // Relies on the address details standing one after the other in Detail: with two lines, k is 0
  // and then 1, giving Address1 and the detail after it.
  for (std::size_t k = 0; k < lines.size(); ++k)
    takeDetail(run, static_cast<Detail>(static_cast<std::size_t>(Detail::Address1) + k), lines[k]);
}

// The run that the command's options ask for.
ReturnRun returnRun(const tools::Invocation& call) {
  const options::ParsedOptions& local = call.local;
  if (!local.operands.empty())
    throw BadUsage(std::string(call.word) + " takes options only, not \"" +
                   shownText(local.operands.front()) + "\"");
  ReturnRun run;
  run.drives = call.drives;
  run.t4Files = call.t4Files;
  if (auto drive = local.value(DriveOption.name)) run.drive = tools::driveLetter(*drive);
  takeDetails(run, local);
  if (call.word == SummaryWord) {
    run.printer = local.value(PrinterOption.name).value_or(std::string(DefaultPrinter));
    if (const std::string problem = printerTargetProblem(run.printer); !problem.empty())
      throw BadUsage(problem);
    // An amount given as 0.00 and no amount at all come to the same sum, but only the missing one
    // stays nullopt, and the page then prints a line saying so.
    if (auto remitted = local.value(RemittedOption.name)) {
      run.remitted = parseMoney(*remitted);
      if (!run.remitted)
        throw BadUsage(
            "--remitted takes an amount such as 41350.27 (digits, a point and 2 "
            "decimals at most, no sign or comma), not \"" +
            shownText(*remitted) + "\"");
    }
  }
  if (call.word == CopiesWord) {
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
  if (call.word == XmlWord) {
    if (auto out = local.value(OutOption.name)) run.out = *out;
    if (!run.out) throw BadUsage("xml needs --out FILE, the file the return is written to");
  }
  // Read outside the blocks above because several commands share the two flags; past the test
  // below at most one of them is set, so xmlCommand does not pass on both.
  run.amended = local.flag(AmendedOption.name);
  run.additional = local.flag(AdditionalOption.name);
  if (run.amended && run.additional)
    throw BadUsage(std::string(call.word) + " takes --amended or --additional, not both");
  if (call.word == XmlWord) {
    if (auto note = local.value(NoteOption.name)) run.note = *note;
    if (!run.note.empty() && !local.flag(AmendedOption.name))
      throw BadUsage("--note goes with xml --amended: it is the amended summary's note");
    // Also asked about the empty note of a run without --note, so amendmentNoteProblem has to
    // accept an empty text, or a plain xml run would be refused.
    if (const std::string problem = amendmentNoteProblem(run.note); !problem.empty())
      throw BadUsage("--note \"" + shownText(run.note) + "\" " + problem);
  }
  if (call.word == XmlWord || call.word == FiledWord) {
    if (auto reference = local.value(ReferenceOption.name)) {
      if (const std::string problem = referenceProblem(*reference); !problem.empty())
        throw BadUsage("--reference \"" + shownText(*reference) + "\" " + problem);
      run.reference = *reference;
    }
  }
  // Each check above throws BadUsage, and the run is handed to its command only from here, so a
  // wrong command line is refused before the command's own work begins.
  return run;
}

std::string withProgram(const std::string& message) {
  return std::string(Program) + ": " + message;
}

// The outcome of a command that an exception ended, in its catch block: the refusals of this
// program, then those every program beside t4slips has.
RunOutcome failureOutcome() {
  // Rethrows the exception being handled to sort it by type, so this may be called only while a
  // catch block is active: with no exception in hand, the bare throw ends the program. A new
  // refusal of this program needs its handler ahead of the last one.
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
        "\n(mend those lines, or remove the file and keep the details again with `" +
        std::string(Program) + " employer`)";
    return {exit_status::Rejected, message};
  } catch (...) {
    return tools::outcomeOfFailure(Program);
  }
}

// Catches failures itself instead of leaving them to runTool: what the device says of abandoned
// printing has to be joined to the failure's message, and the device lives only in this function.
RunOutcome summary(const ReturnRun& run) {
  const auto printer = makePrinterDevice(run.printer, {.slipCaptions = SlipCaptions},
                                         files::OutputRules{run.drives});
  RunOutcome outcome;
  try {
    // Scoped to the try block, so it is destroyed, on success as on failure, before
    // abandonedNote() is read below.
    AbandonUnfinishedPrinting unfinished(*printer);
    outcome.status = printSummary(run, *printer);
  } catch (...) {
    outcome = failureOutcome();
  }
  // The note goes on a new line after a failure's message, or stands alone when there is none; the
  // status stays what the printing made it.
  if (const std::string note = printer->abandonedNote(); !note.empty())
    outcome.message += (outcome.message.empty() ? "" : "\n") + withProgram(note);
  return outcome;
}

RunOutcome employerCommand(const tools::Invocation& call) {
  return {keepEmployerDetails(returnRun(call)), {}};
}
RunOutcome summaryCommand(const tools::Invocation& call) {
  return summary(returnRun(call));
}
RunOutcome copiesCommand(const tools::Invocation& call) {
  return {makeCopies(returnRun(call)), {}};
}
RunOutcome xmlCommand(const tools::Invocation& call) {
  const ReturnRun run = returnRun(call);
  // The two kinds of changes share one writer, which tells them apart by the flags in run.
  if (run.amended || run.additional) return {writeXmlChanges(run), {}};
  return {writeXmlReturn(run), {}};
}
RunOutcome filedCommand(const tools::Invocation& call) {
  return {recordFiled(returnRun(call)), {}};
}
RunOutcome changesCommand(const tools::Invocation& call) {
  return {listChanges(returnRun(call)), {}};
}

// A new command needs its row here, its list of options above and, for options of its own, its
// part in returnRun.
constexpr tools::Command Commands[] = {
    {"employer", EmployerOptions, employerCommand},
    {SummaryWord, SummaryCommandOptions, summaryCommand},
    {CopiesWord, CopiesCommandOptions, copiesCommand},
    {XmlWord, XmlCommandOptions, xmlCommand},
    {FiledWord, FiledCommandOptions, filedCommand},
    {"changes", DriveOnly, changesCommand},
};

const tools::Tool ReturnTool{.program = Program,
                             .options = ReturnOptions,
                             .globalOptions = GlobalOptions,
                             .usage = ReturnUsage,
                             .commands = Commands,
                             .commandEnvironment = printerEnvironment,
                             .failureOutcome = failureOutcome};

}  // namespace

int main(int argc, char** argv) {
  // The store is made from the folder passed in, not earlier, since --drives may name another one;
  // the unique_ptr hands over its ownership, while ReturnRun holds a plain pointer.
  return tools::runTool(ReturnTool, argc, argv, [](const std::filesystem::path& drives) {
    return std::make_unique<SqliteT4Files>(DriveMap(drives));
  });
}
