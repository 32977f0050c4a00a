// The two kinds of printer target behind makePrinterDevice.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "platform/files/output_file.h"
#include "platform/line_device.h"

namespace t4 {

// The forms of a printer target other than a file path.
namespace printer_target {
inline constexpr std::string_view CommandMark = "|";   // "|COMMAND": a command fed through a pipe
inline constexpr std::string_view PdfPrefix = "pdf:";  // "pdf:FILE": rendered into a PDF file
// "pdf+captions:FILE": the same, with the fields of the slip forms named
inline constexpr std::string_view CaptionedPdfPrefix = "pdf+captions:";
}  // namespace printer_target

// A file that every opening appends to (created with mode 0600). Every write goes to the file
// at once with write(2): nothing is held back in the program. Every opening first asks the
// output service whether the file may be written (`rules`); a refused one is not opened.
class FilePrinter : public LineDevice {
 public:
  explicit FilePrinter(std::string path, files::OutputRules rules = {});
  ~FilePrinter() override;
  FilePrinter(const FilePrinter&) = delete;
  FilePrinter& operator=(const FilePrinter&) = delete;

  void open() override;
  void write(std::string_view bytes) override;
  void close() override;

 private:
  std::string path_;
  files::OutputRules rules_;
  int fd_ = -1;
};

// A command run through /bin/sh -c for every opening, in a process group of its own, reading
// the printed bytes on its standard input. Its standard output is discarded and its error
// output kept for the failure report. Closing waits for it; a command that does not exit with
// status 0 is a failure. A signal that ends the run stops the writing and the waiting at once
// and ends the command: TERM to its process group, then KILL after a short grace.
class PipePrinter : public LineDevice {
 public:
  explicit PipePrinter(std::string command);
  ~PipePrinter() override;
  PipePrinter(const PipePrinter&) = delete;
  PipePrinter& operator=(const PipePrinter&) = delete;

  void open() override;
  void write(std::string_view bytes) override;
  void close() override;
  // Closes the pipe and waits for the command, as close does, without a report; after a
  // signal that ends the run, ends the command instead of waiting.
  void abandon() noexcept override;

 private:
  // Closes the pipe, waits for the command (or ends it, after a signal that ends the run) and
  // answers what went wrong, with its error output ("" when nothing).
  std::string finish();
  std::string errorOutput() const;
  [[noreturn]] void fail(const std::string& cause);

  std::string command_;
  int pipe_ = -1;    // write end, the command's standard input
  int errors_ = -1;  // the command's error output (an anonymous file)
  pid_t child_ = -1;
  bool unblockOnFinish_ = false;  // the broken-pipe signal was not blocked before opening
};

}  // namespace t4
