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
// happens restores the terminal modes at once, removes the temporary files registered with
// RemovedAtAbruptEnd and ends the process, so a run stuck outside a wait can still be stopped.
#pragma once

#include <functional>
#include <string>
#include <string_view>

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
  // "t4slips: ended by signal SIGUSR1" for the others, with the name of `program`.
  std::string message(std::string_view program) const;

 private:
  int signal_;
};

// Installs the handlers for the life of the run (and ignores SIGPIPE) and puts the old ones
// back at the end. `program` names the program in the message of a second signal. A program
// that runs the terminal (`ownsTerminal`) has its terminal modes put back and the screen reset
// by a second signal; the others leave their standard output alone, as it may be their data.
// Install it before the terminal starts, so that ncurses keeps these handlers.
class InterruptGuard {
 public:
  explicit InterruptGuard(std::string_view program = "t4slips", bool ownsTerminal = false);
  ~InterruptGuard();  // the handlers back as they were, the record of the signal cleared
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

  // The signal that arrived, or 0.
  static int caught();
  // Throws RunInterrupted when a signal arrived.
  static void throwIfCaught();

  // The run's work is done and cannot be undone (an import has committed): what is left is to
  // report it. From now on an interrupt no longer makes the run's end an interrupt
  // (withCaughtSignal keeps the outcome as it is), and a second signal, which ends the process
  // at once, says `done` in its message: "t4slips-csv: interrupted after the import was
  // written" for `done` "the import was written". Until the guard ends.
  static void markWorkDone(std::string_view done);
};

// Ends the process as `signal` ends it by default (its handler put back to the default, then
// raised); for a signal whose default would not end it, with status 128 + `signal`.
[[noreturn]] void endBySignal(int signal);

// How a run ends: its exit status and the message for standard error ("" when none).
struct RunOutcome {
  int status = 0;
  std::string message;
};

// The outcome once the signal that arrived, if any, is taken into account: a failure that a
// signal caused (a write cut short) counts as the signal, and a signal other than an interrupt
// ends the run as itself, whatever else ended it. A run that ended normally stays so, and so
// does any run once its work is done (markWorkDone) unless a signal other than an interrupt
// ends it, whose message then says what was done.
RunOutcome withCaughtSignal(std::string_view program, RunOutcome outcome);

// The outcome of a run that an exception ended, to be called in its catch block: a refused
// output is a bad option (status 64), a file service failure or any other failure of the
// system's services (a std::runtime_error such as a filesystem error, memory exhausted) status
// 2 and a signal as it says. Any other exception, a std::logic_error above all, is a fault of
// the program itself: status 70, "PROGRAM: internal error: " and its message. Each message
// starts with `program`.
RunOutcome outcomeOfFailure(std::string_view program);

// A message as standard error shows it, line by line, each line ended: a control character in
// it (a file name given on the command line, a name read from a file) as an escape, so that it
// cannot retitle, clear or move about the terminal that shows it.
std::string shownMessage(std::string_view message);

// A program beside t4slips from start to end: installs the handlers for `program`, runs `body`
// (an exception that ends it taken as outcomeOfFailure says), takes in the signal that arrived,
// writes the message to standard error and answers the exit status; a signal other than an
// interrupt ends the process as itself instead.
int runProgram(std::string_view program, const std::function<RunOutcome()>& body);

// Once the outcome is reported: a signal other than an interrupt that arrived ends the process
// as itself (endBySignal); otherwise nothing happens.
void endIfEndedBySignal();

// A temporary file that the process removes when a second signal ends it at once, before the
// unwinding that removes it otherwise could run: registered for as long as the object lives.
// A few such files can be registered at a time; beyond that, the unwinding alone removes them.
class RemovedAtAbruptEnd {
 public:
  explicit RemovedAtAbruptEnd(std::string_view path);
  ~RemovedAtAbruptEnd();
  RemovedAtAbruptEnd(const RemovedAtAbruptEnd&) = delete;
  RemovedAtAbruptEnd& operator=(const RemovedAtAbruptEnd&) = delete;

 private:
  int slot_ = -1;
};

}  // namespace t4
