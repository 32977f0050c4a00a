// t4slips: builds the platform of a run on the real terminal, files and printer, makes the
// program units and runs CALLER.
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "abort/abortprg.h"
#include "maintenance/prmaket4.h"
#include "platform/failures.h"
#include "platform/files/file_append_file.h"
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

constexpr std::string_view kAbortFileName = "ABORTOUT.DTA";  // in the current folder

struct RunOutcome {
  int status = ExitStatus::Quit;
  std::string message;  // for standard error, after the terminal is restored
};

// A printing still open when the run ends (a failure or a signal cut it short) is abandoned
// before the terminal is restored: the device keeps what it can and notes where.
class AbandonUnfinishedPrinting {
 public:
  explicit AbandonUnfinishedPrinting(LineDevice& printer) : printer_(printer) {}
  ~AbandonUnfinishedPrinting() { printer_.abandon(); }
  AbandonUnfinishedPrinting(const AbandonUnfinishedPrinting&) = delete;
  AbandonUnfinishedPrinting& operator=(const AbandonUnfinishedPrinting&) = delete;

 private:
  LineDevice& printer_;
};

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
    FileAppendFile abortFile{std::filesystem::path(kAbortFileName)};
    Platform platform{terminal, clock, console, t4File, printer, abortFile};

    ABORTPRG abortHandler(terminal, clock, abortFile);
    SCREENER screener(terminal, clock, abortHandler);
    PRMAKET4 stage1(platform, screener, abortHandler);
    PRINTT4S stage2(platform, screener);
    SLIPMENU menu(screener, stage1, stage2);
    CALLER caller(console, screener, menu);
    caller.call();
    return {ExitStatus::Quit, {}};
  } catch (const RunEnd& end) {
    return {end.status(), {}};
  } catch (const RunInterrupted& interrupted) {
    return {ExitStatus::Interrupted, interrupted.message()};
  } catch (const FileServiceFailure& failure) {
    return {ExitStatus::FileFailure, std::string("t4slips: ") + failure.what()};
  } catch (const std::exception& failure) {
    return {ExitStatus::FileFailure, std::string("t4slips: ") + failure.what()};
  }
}

int run(std::vector<std::string_view> arguments) {
  ProgramSettings settings;
  try {
    settings = parseProgramSettings(arguments, options::processEnvironment);
  } catch (const BadOption& bad) {
    std::cerr << options::badUsageMessage(ProgramName, bad);
    return ExitStatus::BadOption;
  }
  switch (settings.action) {
    case ProgramSettings::Action::Help:
      std::cout << usageText();
      return ExitStatus::Quit;
    case ProgramSettings::Action::Version:
      std::cout << options::versionLine(ProgramName) << '\n';
      return ExitStatus::Quit;
    case ProgramSettings::Action::Run:
      break;
  }
  try {
    // A run that cannot use the terminal ends before it reads the console line or writes the
    // opening line, so that nothing lands in a redirected output and no line is waited for.
    requireTerminal();
    useUtf8Locale();
  } catch (const std::exception& failure) {
    std::cerr << "t4slips: " << failure.what() << '\n';
    return ExitStatus::FileFailure;
  }
  InterruptGuard signals;
  const auto printer = makePrinterDevice(settings.printer, {.slipCaptions = SlipCaptions});
  auto outcome = runUnits(settings, *printer);
  // A failure that a signal caused (a write cut short) still counts as the signal; a signal
  // other than an interrupt ends the run as itself, whatever else ended it.
  const int signal = InterruptGuard::caught();
  const RunInterrupted bySignal(signal);
  if (signal && (!outcome.message.empty() || !bySignal.isInterrupt()))
    outcome = {ExitStatus::Interrupted, bySignal.message()};
  if (!outcome.message.empty()) std::cerr << outcome.message << '\n';
  if (const std::string note = printer->abandonedNote(); !note.empty())
    std::cerr << "t4slips: " << note << '\n';
  if (signal && !bySignal.isInterrupt()) endBySignal(signal);
  return outcome.status;
}

}  // namespace
}  // namespace t4

int main(int argc, char** argv) {
  return t4::run(std::vector<std::string_view>(argv + 1, argv + argc));
}
