#include "platform/signals/run_signals.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/failures.h"
#include "text/shown.h"

namespace t4 {
namespace {

constexpr std::array Interrupts = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
// The other signals whose default action ends the process, besides the real-time ones and
// those that report a fault of the program itself.
constexpr std::array EndingSignals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                      SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,    SIGSTKFLT};
constexpr int SignalCount = NSIG;

constexpr std::size_t RemovedFileSlots = 4;  // temporary files registered at a time
constexpr std::size_t MessageLength = 96;    // a program name or what a run has done

// What a signal handler may touch: written before the handlers are installed, then only read,
// except for the flag and the registered files. This is the one piece of process-wide state, as
// signals are.
struct SignalState {
  volatile std::sig_atomic_t caught = 0;
  bool ownsTerminal = false;
  bool haveModes = false;
  termios shellModes{};
  std::array<bool, SignalCount> installed{};  // a handler of ours is in place
  std::array<struct sigaction, SignalCount> previous{};
  struct sigaction previousPipe {};
  std::array<char, MessageLength> program{};  // the name at the start of a message
  // What the run has done once its work is done (markWorkDone): written while the flag is 0.
  volatile std::sig_atomic_t workDone = 0;
  std::array<char, MessageLength> done{};
  // A slot's path is written while the slot is free and read by the handler only once taken.
  std::array<volatile std::sig_atomic_t, RemovedFileSlots> slotTaken{};
  std::array<std::array<char, PATH_MAX>, RemovedFileSlots> removedFiles{};
};
SignalState state;

// Leaves the alternate screen, shows the cursor with its usual shape, then a new line.
constexpr char EmergencyReset[] = "\033[?1049l\033[?25h\033[0 q\r\n";

void setText(std::array<char, MessageLength>& text, std::string_view value) {
  std::snprintf(text.data(), text.size(), "%.*s", int(value.size()), value.data());
}

void removeRegisteredFiles() {
  for (std::size_t slot = 0; slot < RemovedFileSlots; ++slot)
    if (state.slotTaken[slot]) ::unlink(state.removedFiles[slot].data());
}

// Safe in a signal handler: compares numbers only.
bool isInterruptSignal(int signal) {
  for (const int interrupt : Interrupts)
    if (signal == interrupt) return true;
  return false;
}

void writeText(int fd, const char* text, std::size_t length) {
  [[maybe_unused]] const auto written = write(fd, text, length);
}

void writeText(int fd, const char* text) {
  writeText(fd, text, std::strlen(text));
}

// "PROGRAM: WHAT\n", or "PROGRAM: WHAT after DONE\n" once the run's work is done.
void writeMessage(const char* what) {
  writeText(STDERR_FILENO, state.program.data());
  writeText(STDERR_FILENO, ": ");
  writeText(STDERR_FILENO, what);
  if (state.workDone) {
    std::atomic_signal_fence(std::memory_order_acquire);  // the flag before the text
    writeText(STDERR_FILENO, " after ");
    writeText(STDERR_FILENO, state.done.data());
  }
  writeText(STDERR_FILENO, "\n");
}

void onSignal(int signal) {
  if (state.caught == 0) {
    state.caught = signal;
    return;
  }
  removeRegisteredFiles();
  if (state.ownsTerminal) {
    if (state.haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &state.shellModes);
    writeText(STDOUT_FILENO, EmergencyReset, sizeof EmergencyReset - 1);
  }
  if (isInterruptSignal(signal)) {
    writeMessage("interrupted");
    _exit(exit_status::Interrupted);
  }
  writeMessage("ended by a signal");
  endBySignal(signal);
}

void install(int signal, bool keepIgnored) {
  if (signal <= 0 || signal >= SignalCount) return;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read or write returns so the run can unwind
  struct sigaction before {};
  if (sigaction(signal, nullptr, &before) != 0) return;
  if (keepIgnored && before.sa_handler == SIG_IGN) return;
  if (sigaction(signal, &action, nullptr) != 0) return;
  state.previous[signal] = before;
  state.installed[signal] = true;
}

}  // namespace

bool RunInterrupted::isInterrupt() const {
  return isInterruptSignal(signal_);
}

std::string RunInterrupted::message(std::string_view program) const {
  const char* abbreviation = sigabbrev_np(signal_);
  const std::string name =
      abbreviation ? std::string("SIG") + abbreviation : std::to_string(signal_);
  if (isInterrupt()) return std::string(program) + ": interrupted (" + name + ")";
  return std::string(program) + ": ended by signal " + name;
}

InterruptGuard::InterruptGuard(std::string_view program, bool ownsTerminal) {
  state.caught = 0;
  state.ownsTerminal = ownsTerminal;
  state.haveModes = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &state.shellModes) == 0;
  state.workDone = 0;
  setText(state.program, program);
  for (const int signal : Interrupts) install(signal, false);
  // A signal that the run was started with ignored (nohup, a background job) stays ignored:
  // its default would not have ended the run.
  for (const int signal : EndingSignals) install(signal, true);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) install(signal, true);
  // A printer command that goes away makes its writes fail (a file service failure) instead
  // of killing the run with the terminal left raw.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &state.previousPipe);
}

InterruptGuard::~InterruptGuard() {
  for (int signal = 1; signal < SignalCount; ++signal)
    if (state.installed[signal]) {
      sigaction(signal, &state.previous[signal], nullptr);
      state.installed[signal] = false;
    }
  sigaction(SIGPIPE, &state.previousPipe, nullptr);
  state.caught = 0;
  state.workDone = 0;
}

int InterruptGuard::caught() {
  return state.caught;
}

void InterruptGuard::throwIfCaught() {
  if (int signal = state.caught) throw RunInterrupted(signal);
}

void InterruptGuard::markWorkDone(std::string_view done) {
  if (state.workDone) return;
  setText(state.done, done);
  std::atomic_signal_fence(std::memory_order_release);  // the text before the flag
  state.workDone = 1;
}

RunOutcome withCaughtSignal(std::string_view program, RunOutcome outcome) {
  const int signal = InterruptGuard::caught();
  if (signal == 0) return outcome;
  const RunInterrupted bySignal(signal);
  if (state.workDone) {
    if (bySignal.isInterrupt()) return outcome;
    return {exit_status::Interrupted, bySignal.message(program) + " after " + state.done.data()};
  }
  if (!outcome.message.empty() || !bySignal.isInterrupt())
    return {exit_status::Interrupted, bySignal.message(program)};
  return outcome;
}

RunOutcome outcomeOfFailure(std::string_view program) {
  const std::string prefix = std::string(program) + ": ";
  try {
    throw;
  } catch (const OutputRefused& refused) {
    return {exit_status::BadUsage, prefix + refused.what()};
  } catch (const FileServiceFailure& failure) {
    return {exit_status::FileService, prefix + failure.what()};
  } catch (const RunInterrupted& interrupted) {
    return {exit_status::Interrupted, interrupted.message(program)};
  } catch (const std::runtime_error& failure) {
    return {exit_status::FileService, prefix + failure.what()};
  } catch (const std::bad_alloc& failure) {
    return {exit_status::FileService, prefix + failure.what()};
  } catch (const std::exception& fault) {
    return {exit_status::Fault, prefix + "internal error: " + fault.what()};
  } catch (...) {
    return {exit_status::Fault, prefix + "internal error: an exception of no known kind"};
  }
}

std::string shownMessage(std::string_view message) {
  std::string shown;
  while (!message.empty()) {
    const std::size_t end = message.find('\n');
    shown += shownUtf8(message.substr(0, end)) + "\n";
    message.remove_prefix(end == message.npos ? message.size() : end + 1);
  }
  return shown;
}

int runProgram(std::string_view program, const std::function<RunOutcome()>& body) {
  const InterruptGuard signals(program);
  RunOutcome outcome;
  try {
    outcome = body();
  } catch (...) {
    outcome = outcomeOfFailure(program);
  }
  outcome = withCaughtSignal(program, outcome);
  if (!outcome.message.empty()) std::fputs(shownMessage(outcome.message).c_str(), stderr);
  endIfEndedBySignal();
  return outcome.status;
}

void endIfEndedBySignal() {
  const int signal = InterruptGuard::caught();
  if (signal != 0 && !RunInterrupted(signal).isInterrupt()) endBySignal(signal);
}

RemovedAtAbruptEnd::RemovedAtAbruptEnd(std::string_view path) {
  if (path.size() >= PATH_MAX) return;
  for (std::size_t slot = 0; slot < RemovedFileSlots; ++slot) {
    if (state.slotTaken[slot]) continue;
    std::memcpy(state.removedFiles[slot].data(), path.data(), path.size());
    state.removedFiles[slot][path.size()] = '\0';
    state.slotTaken[slot] = 1;
    slot_ = static_cast<int>(slot);
    return;
  }
}

RemovedAtAbruptEnd::~RemovedAtAbruptEnd() {
  if (slot_ >= 0) state.slotTaken[static_cast<std::size_t>(slot_)] = 0;
}

void endBySignal(int signal) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  sigaction(signal, &byDefault, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);
}

}  // namespace t4
