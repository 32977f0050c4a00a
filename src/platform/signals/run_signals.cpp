#include "platform/signals/run_signals.h"

#include <termios.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

#include "platform/failures.h"

namespace t4 {
namespace {

constexpr std::array kSignals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// What a signal handler may touch: written before the handlers are installed, then only read,
// except for the flag. This is the one piece of process-wide state, as signals are.
struct SignalState {
  volatile std::sig_atomic_t caught = 0;
  bool haveModes = false;
  termios shellModes{};
  std::array<struct sigaction, kSignals.size()> previous{};
  struct sigaction previousPipe {};
};
SignalState state;

// Leaves the alternate screen, shows the cursor with its usual shape, then a new line.
constexpr char kEmergencyReset[] = "\033[?1049l\033[?25h\033[0 q\r\n";
constexpr char kEmergencyMessage[] = "t4slips: interrupted\n";

void onSignal(int signal) {
  if (state.caught == 0) {
    state.caught = signal;
    return;
  }
  if (state.haveModes) tcsetattr(STDIN_FILENO, TCSANOW, &state.shellModes);
  [[maybe_unused]] auto a = write(STDOUT_FILENO, kEmergencyReset, sizeof kEmergencyReset - 1);
  [[maybe_unused]] auto b = write(STDERR_FILENO, kEmergencyMessage, sizeof kEmergencyMessage - 1);
  _exit(ExitStatus::Interrupted);
}

}  // namespace

std::string RunInterrupted::message() const {
  const char* name = sigabbrev_np(signal_);
  return std::string("t4slips: interrupted (SIG") + (name ? name : "?") + ")";
}

InterruptGuard::InterruptGuard() {
  state.caught = 0;
  state.haveModes = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &state.shellModes) == 0;
  struct sigaction action {};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked read returns so the run can unwind
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    sigaction(kSignals[i], &action, &state.previous[i]);
  // A printer command that goes away makes its writes fail (a file service failure) instead
  // of killing the run with the terminal left raw.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, &state.previousPipe);
}

InterruptGuard::~InterruptGuard() {
  for (std::size_t i = 0; i < kSignals.size(); ++i)
    sigaction(kSignals[i], &state.previous[i], nullptr);
  sigaction(SIGPIPE, &state.previousPipe, nullptr);
}

int InterruptGuard::caught() {
  return state.caught;
}

void InterruptGuard::throwIfCaught() {
  if (int signal = state.caught) throw RunInterrupted(signal);
}

}  // namespace t4
