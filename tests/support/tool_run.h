// A run of one of the tools (t4slips-csv, t4slips-lst, t4slips-return), the real binary, from a
// test: its exit status, its standard output and standard error, and the output's lines.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/shell_command.h"

namespace t4::testing {

// The lines of `text`, each without its line end (a last line without one counts).
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct ToolRun {
  int status = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  std::vector<std::string> lines() const { return linesOf(out); }
};

// Runs the tool `program` with `args` (shell words) on the drives folder `drives`, in `folder`,
// standard input from `input`; its standard error is kept in `folder`/stderr.
inline ToolRun runTool(const std::string& program, const std::filesystem::path& folder,
                       const std::filesystem::path& drives, const std::string& args,
                       const std::filesystem::path& input = "/dev/null") {
  const std::filesystem::path err = folder / "stderr";
  const Command command = run("cd " + quoted(folder.string()) + " && " + program + " --drives " +
                              quoted(drives.string()) + " " + args + " <" +
                              quoted(input.string()) + " 2>" + quoted(err.string()));
  return ToolRun{command.status, command.output, fileBytes(err)};
}

}  // namespace t4::testing
