// TmuxSession: the real program in a private tmux server, for end-to-end tests.
//
// Each session has its own tmux socket, its own temporary folder (the current folder of the
// run, its drives folder and printer file) and its own HOME. The program runs under libfaketime
// with the clock stopped at 1992-12-31 09:05:00; tmux itself runs on the real clock. Every wait
// polls the screen until it shows what is expected or settles, with a timeout; none is a bare
// sleep.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/processes.h"

extern char** environ;

namespace t4::e2e {

using namespace std::chrono_literals;

// The result of one command run to its end.
struct CommandResult {
  int status = -1;
  std::string output;  // standard output and standard error together
};

// Runs `argv` (no shell) and collects its output. The output goes through an unlinked
// temporary file, not a pipe: a tmux server started by the command keeps the descriptor.
inline CommandResult runCommand(const std::vector<std::string>& argv) {
  char name[] = "/tmp/t4e2e-out-XXXXXX";
  const int outFd = mkstemp(name);
  if (outFd < 0) throw std::runtime_error("mkstemp failed");
  unlink(name);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, outFd, 1);
  posix_spawn_file_actions_adddup2(&actions, outFd, 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CommandResult result;
  if (spawned == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    char buffer[4096];
    lseek(outFd, 0, SEEK_SET);
    for (ssize_t got; (got = read(outFd, buffer, sizeof buffer)) > 0;)
      result.output.append(buffer, got);
  }
  close(outFd);
  if (spawned != 0) throw std::runtime_error("cannot start " + argv[0]);
  return result;
}

// Quotes `word` for /bin/sh.
inline std::string shellQuoted(std::string_view word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// libfaketime's preload library, found in the Debian place or through dpkg.
inline std::string fakeTimeLibrary() {
#ifdef T4_FAKETIME_LIBRARY
  if (std::filesystem::exists(T4_FAKETIME_LIBRARY)) return T4_FAKETIME_LIBRARY;
#endif
  const auto listed = runCommand({"dpkg", "-L", "libfaketime"});
  std::istringstream lines(listed.output);
  for (std::string line; std::getline(lines, line);)
    if (line.ends_with("/libfaketime.so.1")) return line;
  throw std::runtime_error("libfaketime is not installed (Debian package faketime)");
}

// libfaketime keeps a shared memory object and a semaphore in /dev/shm for every process it
// runs in, named by the process id, and removes them only when the process exits normally. A
// program ended by a signal leaves them behind, and a later process given the same id then
// fails to start ("shm_open failed: File exists"). Removes those of processes that are gone.
inline void removeStaleFakeTimeObjects() {
  std::error_code unused;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", unused)) {
    const std::string name = entry.path().filename().string();
    std::string_view id;
    for (std::string_view prefix : {"faketime_shm_", "sem.faketime_sem_"})
      if (name.starts_with(prefix)) id = std::string_view(name).substr(prefix.size());
    if (id.empty() || id.find_first_not_of("0123456789") != std::string_view::npos) continue;
    if (::kill(static_cast<pid_t>(std::stol(std::string(id))), 0) != 0 && errno == ESRCH)
      std::filesystem::remove(entry.path(), unused);
  }
}

struct ProgramStart {
  std::vector<std::string> arguments;    // after the program's name
  std::vector<std::string> environment;  // extra NAME=VALUE for the program
  int columns = 80;
  int rows = 25;
  std::string fakeTime = "1992-12-31 09:05:00";
  bool keyboardClosed = false;  // the program's standard input is at its end from the start
  std::string outputFile{};     // when given, the program's standard output goes to this file
};

class TmuxSession {
 public:
  static constexpr auto DefaultTimeout = 10s;
  static constexpr auto PollInterval = 20ms;

  // `program` is the binary under test.
  explicit TmuxSession(std::string program) : program_(std::move(program)) {
    std::string pattern = (std::filesystem::temp_directory_path() / "t4e2e-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    root_ = pattern;
    socket_ = "t4e2e-" + std::to_string(getpid()) + "-" + root_.filename().string();
    std::filesystem::create_directories(currentFolder());
    std::filesystem::create_directories(home());
  }
  ~TmuxSession() {
    tmux({"kill-server"});
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // The folders and files of this session.
  std::filesystem::path currentFolder() const { return root_ / "run"; }
  std::filesystem::path drives() const { return root_ / "drives"; }
  std::filesystem::path printerFile() const { return root_ / "printer.out"; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path abortFile() const { return currentFolder() / "ABORTOUT.DTA"; }

  // Starts the program in a new detached session of the given size.
  void start(const ProgramStart& how = {}) {
    std::string command = "cd " + shellQuoted(currentFolder().string()) + " && ";
    for (const auto& setting : programEnvironment(how)) {
      const auto equals = setting.find('=');
      command += setting.substr(0, equals + 1) + shellQuoted(setting.substr(equals + 1)) + " ";
    }
    command += shellQuoted(program_);
    for (const auto& argument : how.arguments) command += " " + shellQuoted(argument);
    if (how.keyboardClosed) command += " </dev/null";
    if (!how.outputFile.empty()) command += " >" + shellQuoted(how.outputFile);
    command += "; echo \"EXIT:$?\" > " + shellQuoted(statusFile().string()) + "; exec sleep 3600";
    const auto result = tmux({"new-session", "-d", "-x", std::to_string(how.columns), "-y",
                              std::to_string(how.rows), "-e", "LANG=C.UTF-8", command, ";",
                              "set-option", "-g", "status", "off"});
    if (result.status != 0) throw std::runtime_error("tmux new-session failed: " + result.output);
  }

  // Types `text` literally (UTF-8).
  void type(std::string_view text) { tmux({"send-keys", "-t", "0", "-l", std::string(text)}); }
  // Presses named keys: "Enter", "Tab", "BTab", "Left", "F5", "Escape", "C-c"...
  void press(std::string_view key, int times = 1) {
    for (int i = 0; i < times; ++i) tmux({"send-keys", "-t", "0", std::string(key)});
  }
  void resize(int columns, int rows) {
    tmux({"resize-window", "-t", "0", "-x", std::to_string(columns), "-y", std::to_string(rows)});
  }

  // The screen as rows of UTF-8 text (spaces written to the screen are kept; cells never
  // written may come back without them, so compare rows trimmed).
  std::vector<std::string> screen() {
    std::vector<std::string> rows;
    std::istringstream lines(tmux({"capture-pane", "-t", "0", "-p", "-N"}).output);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
  }
  // Row `row` (from 1), without trailing spaces.
  std::string row(int row) {
    const auto rows = screen();
    if (row < 1 || row > static_cast<int>(rows.size())) return "";
    return trimmed(rows[row - 1]);
  }
  std::string screenText() {
    std::string all;
    for (const auto& r : screen()) all += r + "\n";
    return all;
  }
  // The screen as text with each line that the terminal wrapped (a long message on standard
  // error) joined back into one.
  std::string screenJoined() { return tmux({"capture-pane", "-t", "0", "-p", "-J"}).output; }

  // Waits until the screen shows `text`; false on timeout.
  bool waitFor(std::string_view text, std::chrono::milliseconds timeout = DefaultTimeout) {
    return pollUntil([&] { return screenText().find(text) != std::string::npos; }, timeout);
  }
  // Waits until row `row` reads `text` (trailing spaces ignored).
  bool waitForRow(int row, std::string_view text,
                  std::chrono::milliseconds timeout = DefaultTimeout) {
    return pollUntil([&] { return this->row(row) == text; }, timeout);
  }
  // Waits until the screen has not changed for `quiet`; returns it.
  std::vector<std::string> settled(std::chrono::milliseconds quiet = 300ms,
                                   std::chrono::milliseconds timeout = DefaultTimeout) {
    auto last = screen();
    auto since = std::chrono::steady_clock::now();
    const auto end = since + timeout;
    while (std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(PollInterval);
      auto now = screen();
      if (now != last) {
        last = std::move(now);
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since >= quiet) {
        break;
      }
    }
    return last;
  }

  // The program's exit status once it has ended; nullopt on timeout.
  std::optional<int> waitForExit(std::chrono::milliseconds timeout = DefaultTimeout) {
    std::optional<int> status;
    pollUntil(
        [&] {
          std::ifstream file(statusFile());
          std::string line;
          if (!std::getline(file, line) || !line.starts_with("EXIT:")) return false;
          status = std::stoi(line.substr(5));
          return true;
        },
        timeout);
    return status;
  }

  // The program's process id (the child of the pane's shell), or 0 once it has ended.
  pid_t programPid() {
    const auto shell = trimmed(tmux({"display-message", "-t", "0", "-p", "#{pane_pid}"}).output);
    std::istringstream children(
        t4::testing::procText("/proc/" + shell + "/task/" + shell + "/children"));
    pid_t pid = 0;
    children >> pid;
    return pid;
  }
  void signalProgram(int signal) {
    if (pid_t pid = programPid()) kill(pid, signal);
  }

  // Whether the bell has rung since the last call (the flag is then cleared).
  bool bellRang() {
    const bool rang =
        trimmed(tmux({"display-message", "-t", "0", "-p", "#{window_bell_flag}"}).output) == "1";
    if (rang) tmux({"kill-session", "-C", "-t", "0"});
    return rang;
  }
  bool waitForBell(std::chrono::milliseconds timeout = DefaultTimeout) {
    return pollUntil([&] { return bellRang(); }, timeout);
  }

  // Runs a tmux command on this session's server.
  CommandResult tmux(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return runCommand(arguments);
  }

  static std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    return text;
  }

 private:
  std::filesystem::path statusFile() const { return root_ / "exit-status"; }

  std::vector<std::string> programEnvironment(const ProgramStart& how) const {
    removeStaleFakeTimeObjects();
    std::vector<std::string> env = {
        "LD_PRELOAD=" + fakeTimeLibrary(),     "FAKETIME=" + how.fakeTime,
        "FAKETIME_DONT_FAKE_MONOTONIC=1",      "HOME=" + home().string(),
        "T4SLIPS_DRIVES=" + drives().string(), "T4SLIPS_PRINTER=" + printerFile().string(),
    };
    env.insert(env.end(), how.environment.begin(), how.environment.end());
    return env;
  }

  template <typename Condition>
  static bool pollUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
      if (condition()) return true;
      std::this_thread::sleep_for(PollInterval);
    } while (std::chrono::steady_clock::now() < end);
    return condition();
  }

  std::string program_;
  std::filesystem::path root_;
  std::string socket_;
};

// The fixture of a test of the real program in a session of its own: the session, and the two
// steps of most such tests, waiting for a text on the screen and answering with Enter.
class TmuxTest : public ::testing::Test {
 protected:
  explicit TmuxTest(std::string program) : session(std::move(program)) {}

  // Waits until the screen shows `text`; fails the test, showing the screen, when it does not.
  void waitFor(std::string_view text) {
    ASSERT_TRUE(session.waitFor(text)) << session.screenText();
  }
  // Types `text`, when there is any, and presses Enter.
  void enter(std::string_view text = "") {
    if (!text.empty()) session.type(text);
    session.press("Enter");
  }

  TmuxSession session;
};

}  // namespace t4::e2e
