// A real program started beside the test, for tests that signal it while it works: its
// standard input a pipe the test writes to and closes, its standard output and error files (or
// its standard output a descriptor of the test, such as a pipe).
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace t4::testing {

class SpawnedProgram {
 public:
  // Starts `argv` in `folder`, its standard output and error into `out` and `err`.
  SpawnedProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                 const std::filesystem::path& out, const std::filesystem::path& err) {
    start(argv, folder, -1, out, err);
  }
  // The same with its standard output the test's descriptor `out`.
  SpawnedProgram(const std::vector<std::string>& argv, const std::filesystem::path& folder, int out,
                 const std::filesystem::path& err) {
    start(argv, folder, out, {}, err);
  }
  ~SpawnedProgram() {
    closeInput();
    if (pid_ > 0 && !ended_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  SpawnedProgram(const SpawnedProgram&) = delete;
  SpawnedProgram& operator=(const SpawnedProgram&) = delete;

  // Writes to its standard input; false once it no longer reads.
  bool feed(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t done = ::write(input_, bytes.data(), bytes.size());
      if (done <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(done));
    }
    return true;
  }
  void closeInput() {
    if (input_ >= 0) ::close(input_);
    input_ = -1;
  }
  void signal(int signal) { ::kill(pid_, signal); }
  pid_t pid() const { return pid_; }

  // Its exit status once it has ended (128 + the signal that ended it), or -1 after `timeout`.
  int waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      const pid_t got = ::waitpid(pid_, &status, WNOHANG);
      if (got == pid_) {
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      ::poll(nullptr, 0, 5);
    }
    return -1;
  }

 private:
  void start(const std::vector<std::string>& argv, const std::filesystem::path& folder, int outFd,
             const std::filesystem::path& outFile, const std::filesystem::path& err) {
    std::signal(SIGPIPE, SIG_IGN);  // a program that stops reading fails the feed instead
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    if (outFd >= 0)
      posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    else
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const std::string& word : argv) args.push_back(const_cast<char*>(word.c_str()));
    args.push_back(nullptr);
    const int rc = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    input_ = ends[1];
    if (rc != 0) {
      ::close(input_);
      throw std::runtime_error("cannot start " + argv[0]);
    }
  }

  pid_t pid_ = -1;
  int input_ = -1;
  bool ended_ = false;
};

}  // namespace t4::testing
