// t4slips: builds the platform of a run on the real terminal, files and printer, makes the
// program units and runs CALLER.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "abort/abortprg.h"
#include "maintenance/prmaket4.h"
#include "platform/failures.h"
#include "platform/files/file_append_file.h"
#include "platform/files/output_file.h"
#include "platform/ncurses/ncurses_terminal.h"
#include "platform/ncurses/system_clock.h"
#include "platform/ncurses/terminal_console.h"
#include "platform/ncurses/utf8_locale.h"
#include "platform/platform.h"
#include "platform/printer/printer_device.h"
#include "platform/signals/run_signals.h"
#include "platform/sqlite/drive_map.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "printing/printt4s.h"
#include "printing/slip_captions.h"
#include "screens/screener.h"
#include "startup/caller.h"
#include "startup/program_settings.h"

namespace t4 {
namespace {

constexpr std::string_view AbortFileName = "ABORTOUT.DTA";  // in the current folder

// What the run's account of its printings calls each kind of printing.
constexpr struct {
  PrintingKind kind;
  std::string_view words;
} PrintingWords[] = {
    {PrintingKind::Unnamed, "printing"},
    {PrintingKind::ErrorCheckReport, "error check report"},
    {PrintingKind::Lineup, "lineup"},
    {PrintingKind::SlipRun, "slip run"},
};

// A file name as a line of the terminal may show it: control characters as \xNN escapes.
std::string shownName(std::string_view name) {
  std::string shown;
  for (const char c : name) {
    const auto code = static_cast<unsigned char>(c);
    if (code >= 0x20 && code != 0x7f) {
      shown += c;
      continue;
    }
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", code);
    shown += escape;
  }
  return shown;
}

// "printed: slip run, 27 pages, in slips-2.pdf"
std::string printingLine(const PrintingRecord& printing) {
  std::string_view words = PrintingWords[0].words;
  for (const auto& entry : PrintingWords)
    if (entry.kind == printing.kind) words = entry.words;
  return "printed: " + std::string(words) + ", " + std::to_string(printing.pages) +
         (printing.pages == 1 ? " page" : " pages") + ", in " + shownName(printing.file);
}

// A message of the program: its name, then `what`.
std::string withProgram(const std::string& what) {
  return std::string(ProgramName) + ": " + what;
}

// A printer target whose file the output service refuses (the T4 information file, a folder,
// a file of the drives folder) is a bad option, found before the run starts. Any other trouble
// with the file is found, and reported, when the printer opens.
void checkPrinterFile(std::string_view target, const files::OutputRules& rules) {
  const std::optional<std::filesystem::path> file = printerTargetFile(target);
  if (!file) return;
  try {
    files::placeOutput(*file, "the printer output", rules);
  } catch (const OutputRefused& refused) {
    throw BadOption("printer target \"" + std::string(target) + "\": " + refused.what());
  } catch (const FileServiceFailure&) {
  }
}

// One run of the units. Everything the run builds, but the printer device, lives inside the try
// block, so by the time a handler runs, the files are closed and the terminal is restored. The
// printer outlives it, so that what it says about an abandoned printing reaches the message.
RunOutcome runUnits(const ProgramSettings& settings, LineDevice& printer) {
  try {
    NcursesTerminal terminal(
        stdout, stdin, nullptr,
        ScreenSettings{.fieldAttribute = !settings.plain, .bell = settings.bell});
    AbandonUnfinishedPrinting unfinished(printer);
    SystemClock clock;
    TerminalConsole console(terminal, settings.commandLineText);
    SqliteIndexedFile t4File{DriveMap{settings.drives}};
    FileAppendFile abortFile{std::filesystem::path(AbortFileName),
                             files::OutputRules{settings.drives}};
    Platform platform{terminal, clock, console, t4File, printer, abortFile};

    ABORTPRG abortHandler(terminal, clock, abortFile);
    SCREENER screener(terminal, clock, abortHandler);
    PRMAKET4 stage1(platform, screener, abortHandler);
    PRINTT4S stage2(platform, screener);
    SLIPMENU menu(screener, stage1, stage2);
    CALLER caller(console, screener, menu);
    caller.call();
    return {exit_status::Done, {}};
  } catch (const RunEnd& end) {
    return {end.status(), {}};
  } catch (const FileServiceFailure& failure) {
    // An output refused here (ABORTOUT.DTA beside a T4 file) is a failure of the run, not of
    // its options: those were checked before it started.
    return {exit_status::FileService, withProgram(failure.what())};
  } catch (...) {
    return outcomeOfFailure(ProgramName);
  }
}

// A message for standard error, where every message of the program goes, each of its lines with
// its control characters as escapes.
void tell(const std::string& message) {
  std::fputs(shownMessage(message).c_str(), stderr);
}

// The answer to --help or --version, and the status it ends the run with.
int answer(const std::string& text) {
  const RunOutcome outcome = files::answer(ProgramName, text);
  if (!outcome.message.empty()) tell(outcome.message);
  return outcome.status;
}

int run(std::vector<std::string_view> arguments) {
  ProgramSettings settings;
  try {
    settings = parseProgramSettings(arguments, options::processEnvironment);
    if (settings.action == ProgramSettings::Action::Run)
      checkPrinterFile(settings.printer, files::OutputRules{settings.drives});
  } catch (const BadOption& bad) {
    tell(options::badUsageMessage(ProgramName, bad));
    return exit_status::BadUsage;
  }
  switch (settings.action) {
    case ProgramSettings::Action::Help:
      return answer(usageText());
    case ProgramSettings::Action::Version:
      return answer(options::versionLine(ProgramName) + "\n");
    case ProgramSettings::Action::Run:
      break;
  }
  try {
    // A run that cannot use the terminal ends before it reads the console line or writes the
    // opening line, so that nothing lands in a redirected output and no line is waited for.
    requireTerminal();
    useUtf8Locale();
  } catch (const std::runtime_error& failure) {
    tell(withProgram(failure.what()));
    return exit_status::FileService;
  }
  InterruptGuard signals(ProgramName, true);
  const auto printer = makePrinterDevice(settings.printer, {.slipCaptions = SlipCaptions},
                                         files::OutputRules{settings.drives});
  const RunOutcome outcome = withCaughtSignal(ProgramName, runUnits(settings, *printer));
  if (!outcome.message.empty()) tell(outcome.message);
  if (const std::string note = printer->abandonedNote(); !note.empty()) tell(withProgram(note));
  // The account of the printings follows the closing lines of a run that ended normally, and
  // the message of one that did not.
  std::FILE* account = outcome.status == exit_status::Done ? stdout : stderr;
  for (const PrintingRecord& printing : printer->printings())
    std::fprintf(account, "%s\n", printingLine(printing).c_str());
  std::fflush(account);
  endIfEndedBySignal();
  return outcome.status;
}

}  // namespace
}  // namespace t4

int main(int argc, char** argv) {
  return t4::run(std::vector<std::string_view>(argv + 1, argv + argc));
}
