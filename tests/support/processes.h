// Processes as /proc shows them, for tests of commands that the program starts and ends.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace t4::testing {

// The text of a file under /proc, or "" when it cannot be read: a process may end between
// being listed and being read, and reading what it left then fails (ESRCH), which a stream
// would throw for.
inline std::string procText(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(got));
  ::close(fd);
  return text;
}

// The children of a process (of its main thread).
inline std::vector<pid_t> childrenOf(pid_t pid) {
  std::istringstream in(
      procText("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
  std::vector<pid_t> children;
  for (pid_t child; in >> child;) children.push_back(child);
  return children;
}

// The processes of a process group that are still running (zombies left out).
inline std::vector<pid_t> membersOfGroup(pid_t group) {
  std::vector<pid_t> members;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = procText(entry->path() / "stat");
    const auto nameEnd = stat.rfind(')');  // the command name may hold spaces
    if (nameEnd == std::string::npos || nameEnd + 2 > stat.size()) continue;
    std::istringstream fields(stat.substr(nameEnd + 2));
    char state = 0;
    pid_t parent = 0, pgrp = 0;
    fields >> state >> parent >> pgrp;
    if (pgrp == group && state != 'Z') members.push_back(std::stoi(name));
  }
  return members;
}

// The members of a process group still running once those already sent SIGKILL have had up to
// `grace` to go: a killed process is gone a moment after the signal, not at once.
inline std::vector<pid_t> membersLeftOfGroup(
    pid_t group, std::chrono::milliseconds grace = std::chrono::milliseconds(500)) {
  const auto deadline = std::chrono::steady_clock::now() + grace;
  std::vector<pid_t> members = membersOfGroup(group);
  while (!members.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    members = membersOfGroup(group);
  }
  return members;
}

}  // namespace t4::testing
