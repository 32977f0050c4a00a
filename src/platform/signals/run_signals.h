// Interrupts: SIGINT, SIGQUIT, SIGTERM and SIGHUP end the run with status 130.
//
// The handler only records the signal; the terminal notices it while it waits for a key (and
// the console while it waits for a line) and throws RunInterrupted, so the run unwinds and RAII
// restores the terminal. A second signal before that happens restores the terminal modes at
// once and ends the process, so a run stuck outside a wait can still be stopped.
#pragma once

#include <string>

namespace t4 {

// Thrown when an interrupt signal arrived; main() ends the run with status 130.
class RunInterrupted {
 public:
  explicit RunInterrupted(int signal) : signal_(signal) {}
  int signal() const { return signal_; }
  // The message for standard error, e.g. "t4slips: interrupted (SIGTERM)".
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

}  // namespace t4
