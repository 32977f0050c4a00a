// The signals that end a run from outside, and the one record of the signal that arrived.
//
// Interrupts (SIGINT, SIGQUIT, SIGTERM, SIGHUP) end the run with status 130. Every other signal
// whose default action ends the process, apart from the ones that report a fault of the program
// itself (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), ends the run as that
// signal: once the terminal is restored and the files are closed, main() raises it again with
// its default action, so that the run's end is reported as that signal. Those are SIGUSR1,
// SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO, SIGPWR, SIGSTKFLT and the
// real-time signals, each unless it was ignored when the run started. SIGPIPE is ignored: a
// printer command that goes away makes its writes fail, a file service failure.
//
// The handler only records the signal. Every wait of the run looks at the record (the terminal
// while it waits for a key, the console while it waits for a line, the printer devices while
// they write and while they wait for their command) and throws RunInterrupted, so the run
// unwinds and RAII restores the terminal and closes the files. A second signal before that
// happens restores the terminal modes at once and ends the process, so a run stuck outside a
// wait can still be stopped.
#pragma once

#include <string>

namespace t4 {

// Thrown when a signal that ends the run arrived; main() ends the run as the signal says.
class RunInterrupted {
 public:
  explicit RunInterrupted(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  // True for the interrupts, which end the run with status 130; false for the other signals,
  // which end it as themselves.
  bool isInterrupt() const;
  // The message for standard error: "t4slips: interrupted (SIGTERM)" for an interrupt,
  // "t4slips: ended by signal SIGUSR1" for the others.
  std::string message() const;

 private:
  int signal_;
};

// Installs the handlers for the life of the run (and ignores SIGPIPE) and puts the old ones
// back at the end.
// Install it before the terminal starts, so that ncurses keeps these handlers.
class InterruptGuard {
 public:
  InterruptGuard();
  ~InterruptGuard();
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // The signal that arrived, or 0.
  static int caught();
  // Throws RunInterrupted when a signal arrived.
  static void throwIfCaught();
};

// Ends the process as `signal` ends it by default (its handler put back to the default, then
// raised); for a signal whose default would not end it, with status 128 + `signal`.
[[noreturn]] void endBySignal(int signal);

}  // namespace t4
