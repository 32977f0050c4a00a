// The output service: every file a program writes goes through it, so that no output can take
// the place of a T4 information file, a device or a link, and none leaves a part behind.
//
// What a destination gets:
// - a T4 information file, any other SQLite database or journal, a name of a journal,
//   write-ahead log or shared-memory file of a file beside it (whatever it holds, for a live
//   write-ahead log may be empty), a folder, a block device, a socket, any path in the drives
//   folder, or any path in a folder that holds a T4 information file (folders compared with their
//   links resolved): refused (OutputRefused) before anything is written;
// - a FIFO, a character device, or a descriptor of the process named as /dev/stdout,
//   /dev/stderr, /dev/fd/N or /proc/self/fd/N: written straight through, without a temporary
//   file or a rename; a failed write is still a failure;
// - a symbolic link: followed where it is the user's or lies in a folder that is not both
//   world-writable and sticky (as the kernel's protected_symlinks has it, kept whether or not the
//   kernel does), refused otherwise, and so is a link among the folders that lead to it; its
//   target is what the rules look at and what is replaced, in the target's folder, and the
//   link stays;
// - a regular file, or a name not yet taken: written under a temporary name beside it and
//   renamed over it only when complete, so it holds either its earlier content or the whole
//   new one. The temporary file (mode 0600) is removed on every failure, when the output is
//   dropped, and when a signal ends the process. One that a kill left is known by its name
//   and by no running output holding it, and the next output of the same name removes it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/signals/run_signals.h"

namespace t4::files {

// What the output service protects besides what it finds in the files themselves.
struct OutputRules {
  // The drives folder, which holds the T4 information files: nothing in it is written. Empty
  // when the program has none.
  std::filesystem::path drivesFolder;
  // The one file beside a T4 information file that this output may be: the drive's own file
  // that a program keeps there (the employer's details). Empty for every other output.
  std::filesystem::path driveOwnFile{};
};

// How the bytes reach a destination.
enum class OutputWay {
  Replaced,  // a temporary file beside `path`, renamed over it when complete
  Straight,  // `path` opened and written as it is (a FIFO or a character device)
  Inherited  // the process's own descriptor `descriptor`, written as it is
};

// Where the output for a destination goes, by the rules.
struct OutputPlace {
  std::filesystem::path path;  // the destination, its links followed
  OutputWay way = OutputWay::Replaced;
  int descriptor = -1;  // for Inherited
};

// Looks at `destination` by the rules. Throws OutputRefused for a destination that is not
// written, and FileServiceFailure when it cannot be looked at; both name `what` and the
// destination.
OutputPlace placeOutput(const std::filesystem::path& destination, std::string_view what,
                        const OutputRules& rules);

// What an output does once a signal that ends the run has arrived.
enum class OnSignal {
  Stop,   // its writes fail, so that the run ends soon (every output but the one below)
  Finish  // it is written whole: what the run's end keeps of an unfinished printing
};

// What an output does about the temporary files that earlier outputs of its name left in its
// folder when a kill ended them.
enum class LeftTemporaries {
  Removed,  // removed as the output is made: one look through its folder
  Swept     // the caller removed them already, in one look for many outputs of one folder
};

// One output, written by the rules above: make it, write to it, commit it. Dropped without a
// commit, it leaves the destination as it was (what went straight through stays sent).
class OutputFile {
 public:
  // Looks at the destination and opens the way to it: the temporary file, the FIFO or device,
  // or a copy of the inherited descriptor. Throws OutputRefused or FileServiceFailure naming
  // `what` and the destination; nothing is written then.
  OutputFile(std::filesystem::path destination, std::string what, const OutputRules& rules = {},
             OnSignal onSignal = OnSignal::Stop,
             LeftTemporaries leftTemporaries = LeftTemporaries::Removed);
  ~OutputFile();  // abandons the output unless committed
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Appends bytes; false (with the cause kept) on a write error, or (OnSignal::Stop) once a
  // signal that ends the run has arrived. Never throws, so that it can serve a C library's
  // write callback.
  bool write(std::string_view bytes);
  // Completes the output: a replaced file is flushed to disk and renamed over the destination.
  // Throws FileServiceFailure on failure, naming `cause` when given, else the system's cause.
  void commit(std::string_view cause = {});
  // For many outputs made into one folder, their flushes overlapping instead of one after
  // another: after deferCommit(), commit() checks the output as it does and starts writing a
  // replaced file to disk without waiting for it; completeDeferred() then flushes it and
  // renames it over the destination, and flushFolder() flushes the folder once after the last.
  // Until then the destination is as it was. Each throws as commit() does.
  void deferCommit() { deferred_ = true; }
  void completeDeferred();
  // For the part of an output that could not be completed, kept beside its destination: from
  // now on the output goes to `other`, looked at by the same rules, and commit() renames it over
  // `other`. It is written whole, as OnSignal::Finish says. Only an output
  // written through a temporary file can be kept so, and `other` must be a file of the same
  // kind; throws OutputRefused or FileServiceFailure naming `other` otherwise.
  void keepAs(const std::filesystem::path& other);

  const std::filesystem::path& destination() const { return destination_; }
  OutputWay way() const { return place_.way; }

 private:
  [[noreturn]] void fail(std::string_view cause) const;
  void completeFile(std::string_view cause);

  std::filesystem::path destination_;
  std::string what_;
  OutputRules rules_;
  OnSignal onSignal_;
  OutputPlace place_;
  std::filesystem::path temporary_;  // for a replaced file
  std::unique_ptr<RemovedAtAbruptEnd> removedAtAbruptEnd_;
  int fd_ = -1;
  int error_ = 0;  // errno of the first failed write
  bool committed_ = false;
  bool deferred_ = false;  // commit() only starts the flush
  bool ready_ = false;     // committed so, waiting for completeDeferred()
};

// Flushes `folder` to disk, so that what was renamed into it keeps its name after a crash.
// Throws FileServiceFailure naming `what`, the folder and the cause.
void flushFolder(const std::filesystem::path& folder, std::string_view what);

// The name of the destination whose temporary file a folder's entry `name` is named as ("." and
// the destination's name, ".t4slips-" and six characters), or "" when it is not named so.
std::string temporaryFileOf(std::string_view name);

// Removes `file` when it is a temporary file that a kill left: a regular file of the user that
// no running output holds; answers whether it went. Anything else stays as it is.
bool removeLeftTemporary(const std::filesystem::path& file);

// Removes from `folder` the temporary files left by kills (as removeLeftTemporary says) of the
// destinations whose names `mine` accepts; answers how many went.
std::size_t removeLeftTemporaries(const std::filesystem::path& folder,
                                  const std::function<bool(std::string_view)>& mine);

// Writes `text` to standard output and flushes it; throws FileServiceFailure when it cannot be
// written (a full disk, a closed pipe), for an answer that is not written is a failed write.
void writeStandardOutput(std::string_view text);

// A program's answer to --help or --version: `text` on standard output, and the outcome of the
// run: done, or a file service failure (status 2, its message naming `program`) when it cannot
// be written.
RunOutcome answer(std::string_view program, std::string_view text);

}  // namespace t4::files
