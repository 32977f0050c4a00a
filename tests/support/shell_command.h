// Running a shell command from a test: the real programs and tools (t4slips-lst, groff,
// poppler-utils) are driven through these.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace t4::testing {

struct Command {
  int status = -1;
  std::string output;  // standard output
};

inline std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

inline Command run(const std::string& command) {
  Command result;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, got);
  int status = ::pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace t4::testing
