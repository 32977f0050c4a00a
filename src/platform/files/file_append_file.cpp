/*
 * Appends bytes to a host file so that a normal return means they were flushed to disk. Each call
 * checks the destination anew, opens it, writes, flushes and closes, so no descriptor is held
 * between calls.
 */
#include "platform/files/file_append_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "platform/failures.h"

namespace t4 {
namespace {

constexpr mode_t CreateMode = 0600;

[[noreturn]] void fail(const std::filesystem::path& file, const char* what, int error) {
  throw FileServiceFailure("cannot " + std::string(what) + " " + file.string() + ": " +
                           std::strerror(error));
}

// Closes the descriptor on every path; a failed close of a written file is a failure.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Hands the descriptor over and leaves -1 behind, so the destructor cannot close the same number
  // a second time.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

}  // namespace

FileAppendFile::FileAppendFile(std::filesystem::path file, files::OutputRules rules)
    : file_(std::move(file)), rules_(std::move(rules)) {}

void FileAppendFile::append(std::string_view bytes) {
  files::placeOutput(file_, "the log", rules_);
  Descriptor fd(::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, CreateMode));
  if (fd.get() < 0) fail(file_, "open", errno);
  std::size_t done = 0;
  // A write may take only part of the bytes, so the loop goes on from `done`; a call broken off by
  // a signal is repeated.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(file_, "write to", errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd.get()) != 0) fail(file_, "flush", errno);
  // Closed by hand, since a destructor could not report the failure.
  if (::close(fd.release()) != 0) fail(file_, "close", errno);
}

}  // namespace t4
