#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "platform/failures.h"
#include "platform/printer/printer_targets.h"
#include "platform/printer/write_all.h"
#include "platform/signals/run_signals.h"
#include "text/shown.h"
#include "text/spaces.h"

extern char** environ;

namespace t4 {

namespace {

constexpr const char* Shell = "/bin/sh";
constexpr std::size_t ErrorOutputShown = 400;  // characters of the command's error output kept
constexpr int WaitSliceMs = 10;  // how often a wait for the command looks for a signal
constexpr int GraceMs = 300;     // how long the command has to end after TERM, before KILL

sigset_t brokenPipeSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

// Ignores a broken pipe signal that the last write raised, so that EPIPE is the only report.
void discardBrokenPipeSignal() {
  const sigset_t set = brokenPipeSet();
  sigset_t pending;
  sigemptyset(&pending);
  if (sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE)) {
    const timespec noWait{0, 0};
    sigtimedwait(&set, nullptr, &noWait);
  }
}

// Spawn settings for the command: default broken-pipe action, nothing blocked, and a process
// group of its own, so that the whole of it (the shell and what it starts) can be ended at
// once, and so that the keyboard's Ctrl-C reaches the run, which then ends it.
struct SpawnAttributes {
  posix_spawnattr_t attr;
  SpawnAttributes() {
    posix_spawnattr_init(&attr);
    const sigset_t defaults = brokenPipeSet();
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(
        &attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);
  }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
};

// The command's standard streams: input from the pipe, output discarded, errors kept.
struct SpawnStreams {
  posix_spawn_file_actions_t actions;
  SpawnStreams(int input, int errors) {
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
  }
  ~SpawnStreams() { posix_spawn_file_actions_destroy(&actions); }
};

std::string describeExit(int status) {
  if (WIFEXITED(status)) {
    if (WEXITSTATUS(status) == 0) return {};
    return "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "ended abnormally";
}

void closeQuietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

void nap() {
  ::poll(nullptr, 0, WaitSliceMs);
}

// How a command ended: its wait status, or the errno of a wait that failed.
struct CommandEnd {
  int status = 0;
  int waitError = 0;
};

// Collects the command if it has ended; true then.
bool collected(pid_t child, CommandEnd& end) {
  for (;;) {
    const pid_t got = waitpid(child, &end.status, WNOHANG);
    if (got == child) return true;
    if (got == 0) return false;
    if (errno != EINTR) {
      end.waitError = errno;
      return true;
    }
  }
}

// Ends the command's process group: TERM, then, after the grace or once the shell has ended,
// KILL for whatever of the group is left (a command that ignores TERM, or what it started).
CommandEnd endCommand(pid_t child) {
  CommandEnd end;
  ::kill(-child, SIGTERM);
  bool done = false;
  for (int waited = 0; waited < GraceMs; waited += WaitSliceMs) {
    if (!done) done = collected(child, end);
    if (done && ::kill(-child, 0) != 0) return end;  // the whole group has gone
    nap();
  }
  ::kill(-child, SIGKILL);
  if (!done)
    while (!collected(child, end)) nap();
  return end;
}

// Waits for the command to end; a signal that ends the run ends the command first.
CommandEnd awaitCommand(pid_t child) {
  CommandEnd end;
  while (!collected(child, end)) {
    if (InterruptGuard::caught()) return endCommand(child);
    nap();
  }
  return end;
}

}  // namespace

PipePrinter::PipePrinter(std::string command) : command_(std::move(command)) {}

PipePrinter::~PipePrinter() {
  abandon();
}

void PipePrinter::open() {
  if (child_ >= 0) close();
  if (command_.find_first_not_of(' ') == std::string::npos)
    throw FileServiceFailure("printer command \"" + command_ + "\": no command given after |");
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0)
    throw FileServiceFailure("printer command \"" + command_ +
                             "\": cannot make a pipe: " + std::strerror(errno));
  errors_ = memfd_create("t4slips-printer-errors", MFD_CLOEXEC);
  if (errors_ < 0) errors_ = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  SpawnAttributes attributes;
  SpawnStreams streams(ends[0], errors_);
  std::array<char*, 4> argv{const_cast<char*>("sh"), const_cast<char*>("-c"), command_.data(),
                            nullptr};
  const int rc =
      posix_spawn(&child_, Shell, &streams.actions, &attributes.attr, argv.data(), environ);
  ::close(ends[0]);
  if (rc != 0) {
    child_ = -1;
    ::close(ends[1]);
    closeQuietly(errors_);
    throw FileServiceFailure("printer command \"" + command_ + "\": cannot start " + Shell + ": " +
                             std::strerror(rc));
  }
  pipe_ = ends[1];
  // Writes wait for room in a full pipe in short slices, so a signal is seen while they wait.
  fcntl(pipe_, F_SETFL, fcntl(pipe_, F_GETFL) | O_NONBLOCK);
  // A command that stops reading must show up as EPIPE on the write, not end the program.
  const sigset_t set = brokenPipeSet();
  sigset_t before;
  sigprocmask(SIG_BLOCK, &set, &before);
  unblockOnFinish_ = !sigismember(&before, SIGPIPE);
}

void PipePrinter::write(std::string_view bytes) {
  if (pipe_ < 0) fail("written while not open");
  const int error = writeAll(pipe_, bytes);
  if (error == 0) return;
  if (error == EPIPE) discardBrokenPipeSignal();
  fail(std::string("cannot write: ") + std::strerror(error));
}

void PipePrinter::close() {
  if (child_ < 0) return;
  const std::string problem = finish();
  InterruptGuard::throwIfCaught();  // the command was ended, not waited for
  if (!problem.empty())
    throw FileServiceFailure("printer command \"" + command_ + "\": " + problem);
}

void PipePrinter::abandon() noexcept {
  if (child_ < 0) return;
  try {
    finish();
  } catch (...) {  // nothing to report: the failure that ended the printing is the one reported
  }
}

std::string PipePrinter::finish() {
  closeQuietly(pipe_);
  const CommandEnd end = awaitCommand(child_);
  child_ = -1;
  const std::string detail = errorOutput();
  closeQuietly(errors_);
  if (unblockOnFinish_) {
    const sigset_t set = brokenPipeSet();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    unblockOnFinish_ = false;
  }
  if (end.waitError != 0) return std::string("cannot wait for it: ") + std::strerror(end.waitError);
  const std::string problem = describeExit(end.status);
  return problem.empty() ? problem : problem + detail;
}

// What the command wrote to its error output so far, as " (text)", or "".
std::string PipePrinter::errorOutput() const {
  if (errors_ < 0) return {};
  std::string text(ErrorOutputShown, '\0');
  const ssize_t n = pread(errors_, text.data(), text.size(), 0);
  if (n <= 0) return {};
  text.resize(static_cast<std::size_t>(n));
  for (char& c : text)
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  const std::string_view said = trimmedRight(text);
  return said.empty() ? std::string() : " (" + shownUtf8(said) + ")";
}

void PipePrinter::fail(const std::string& cause) {
  std::string message = "printer command \"" + command_ + "\": " + cause;
  if (child_ >= 0) {
    const std::string problem = finish();
    if (!problem.empty()) message += "; the command " + problem;
  }
  throw FileServiceFailure(message);
}

}  // namespace t4
