/*
 * Appends printed bytes to a file through a descriptor that is open while fd_ is 0 or more.
 * Opening applies the output rules before touching the path, and a system call that fails is
 * thrown as FileServiceFailure, except in the destructor, which drops a close error.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/failures.h"
#include "platform/printer/printer_targets.h"
#include "platform/printer/write_all.h"

namespace t4 {

// What the output service's messages call the file.
constexpr std::string_view PrinterFileWhat = "the printer file";

FilePrinter::FilePrinter(std::string path, files::OutputRules rules)
    : path_(std::move(path)), rules_(std::move(rules)) {}

FilePrinter::~FilePrinter() {
  if (fd_ >= 0) ::close(fd_);
}

void FilePrinter::open() {
  if (fd_ >= 0) close();
  files::placeOutput(path_, PrinterFileWhat, rules_);
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd_ < 0)
    throw FileServiceFailure("printer file \"" + path_ +
                             "\": cannot open for appending: " + std::strerror(errno));
}

void FilePrinter::write(std::string_view bytes) {
  if (fd_ < 0) throw FileServiceFailure("printer file \"" + path_ + "\": written while not open");
  if (const int error = writeAll(fd_, bytes); error != 0)
    throw FileServiceFailure("printer file \"" + path_ +
                             "\": cannot write: " + std::strerror(error));
}

void FilePrinter::close() {
  if (fd_ < 0) return;
  const int rc = ::close(fd_);
  // Cleared before the result is checked, so that after a throw the destructor cannot close a
  // number that may by then belong to another file.
  fd_ = -1;
  if (rc != 0 && errno != EINTR)
    throw FileServiceFailure("printer file \"" + path_ +
                             "\": cannot close: " + std::strerror(errno));
}

}  // namespace t4
