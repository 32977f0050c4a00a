#include "platform/signals/run_signals.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

#include "platform/failures.h"

namespace t4 {
namespace {

constexpr std::array kInterrupts = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
// The other signals whose default action ends the process, besides the real-time ones and
// those that report a fault of the program itself.
constexpr std::array kEndingSignals = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                       SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,    SIGSTKFLT};
constexpr int kSignalCount = NSIG;

// What a signal handler may touch: written before the handlers are installed, then only read,
// except for the flag. This is the one piece of process-wide state, as signals are.
struct SignalState {
  volatile std::sig_atomic_t caught = 0;
  bool haveModes = false;
  termios shellModes{};
  std::array<bool, kSignalCount> installed{};  // a handler of ours is in place
  std::array<struct sigaction, kSignalCount> previous{};
  struct sigaction previousPipe {};
};
SignalState state;

// Leaves the alternate screen, shows the cursor with its usual shape, then a new line.
constexpr char kEmergencyReset[] = "\033[?1049l\033[?25h\033[0 q\r\n";
constexpr char kInterruptedMessage[] = "t4slips: interrupted\n";
constexpr char kEndedMessage[] = "t4slips: ended by a signal\n";

// Safe in a signal handler: compares numbers only.
bool isInterruptSignal(int signal) {
  for (const int interrupt : kInterrupts)
    if (signal == interrupt) return true;
  return false;
}

void writeText(int fd, const char* text, std::size_t length) {
  [[maybe_unused]] const auto written = write(fd, text, length);
}

void onSignal(int signal) {
  if (state.caught == 0) {
    state.caught = signal;
    return;
  }
  if (state.haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &state.shellModes);
  writeText(STDOUT_FILENO, kEmergencyReset, sizeof kEmergencyReset - 1);
  if (isInterruptSignal(signal)) {
    writeText(STDERR_FILENO, kInterruptedMessage, sizeof kInterruptedMessage - 1);
    _exit(ExitStatus::Interrupted);
  }
  writeText(STDERR_FILENO, kEndedMessage, sizeof kEndedMessage - 1);
  endBySignal(signal);
}

void install(int signal, bool keepIgnored) {
  if (signal <= 0 || signal >= kSignalCount) return;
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

std::string RunInterrupted::message() const {
  const char* abbreviation = sigabbrev_np(signal_);
  const std::string name =
      abbreviation ? std::string("SIG") + abbreviation : std::to_string(signal_);
  if (isInterrupt()) return "t4slips: interrupted (" + name + ")";
  return "t4slips: ended by signal " + name;
}

InterruptGuard::InterruptGuard() {
  state.caught = 0;
  state.haveModes = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &state.shellModes) == 0;
  for (const int signal : kInterrupts) install(signal, false);
  // A signal that the run was started with ignored (nohup, a background job) stays ignored:
  // its default would not have ended the run.
  for (const int signal : kEndingSignals) install(signal, true);
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) install(signal, true);
  // A printer command that goes away makes its writes fail (a file service failure) instead
  // of killing the run with the terminal left raw.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &state.previousPipe);
}

InterruptGuard::~InterruptGuard() {
  for (int signal = 1; signal < kSignalCount; ++signal)
    if (state.installed[signal]) {
      sigaction(signal, &state.previous[signal], nullptr);
      state.installed[signal] = false;
    }
  sigaction(SIGPIPE, &state.previousPipe, nullptr);
}

int InterruptGuard::caught() {
  return state.caught;
}

void InterruptGuard::throwIfCaught() {
  if (int signal = state.caught) throw RunInterrupted(signal);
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
