// How a run ends from inside a unit, and how the file service reports what no unit tests.
#pragma once

#include <stdexcept>
#include <string>

namespace t4 {

// Thrown to end the whole run; main() catches it and exits with `status`.
class RunEnd {
 public:
  explicit RunEnd(int status) : status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// The exit statuses of every program, each named once. t4slips ends 0, 1, 2, 64 or 130; the
// tools beside it 0, 2, 64, 65, 70 or 130, and `t4slips-return changes` 1 as diff does.
namespace exit_status {
inline constexpr int Done = 0;          // done; for t4slips, the operator quit from the main menu
inline constexpr int Aborted = 1;       // t4slips: abort handler or the maintenance unit's give-up
inline constexpr int Changed = 1;       // t4slips-return changes: something changed since filing
inline constexpr int FileService = 2;   // a file service or I/O failure
inline constexpr int BadUsage = 64;     // bad usage: a bad option, a refused output among them
inline constexpr int Rejected = 65;     // rejected input: nothing written
inline constexpr int Fault = 70;        // a fault of the program itself: an internal error
inline constexpr int Interrupted = 130;  // SIGINT, SIGQUIT, SIGTERM, SIGHUP
}  // namespace exit_status

// A failure of a file operation that no unit tests. The message names the file and the cause.
class FileServiceFailure : public std::runtime_error {
 public:
  explicit FileServiceFailure(const std::string& message) : std::runtime_error(message) {}
};

// An output that the output service will not write, refused before anything is written: a T4
// information file, another database, a folder, a file of the drives folder. A program that
// was told to write there was given a bad option (status 64).
class OutputRefused : public FileServiceFailure {
 public:
  using FileServiceFailure::FileServiceFailure;
};

}  // namespace t4
