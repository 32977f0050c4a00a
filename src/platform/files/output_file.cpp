#include "platform/files/output_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/failures.h"

namespace t4::files {
namespace {

std::filesystem::path folderOf(const std::filesystem::path& file) {
  std::filesystem::path folder = file.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path destination, std::string what)
    : destination_(std::move(destination)), what_(std::move(what)) {
  if (destination_.filename().empty()) fail("no file name given");
  std::error_code unused;
  if (std::filesystem::is_directory(destination_, unused)) fail(std::strerror(EISDIR));
  std::string name =
      (folderOf(destination_) / ("." + destination_.filename().string() + ".XXXXXX")).string();
  fd_ = mkstemp(name.data());
  if (fd_ < 0) fail(std::strerror(errno));
  temporary_ = name;
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!committed_ && !temporary_.empty()) ::unlink(temporary_.c_str());
}

bool OutputFile::write(std::string_view bytes) {
  while (!bytes.empty() && error_ == 0) {
    ssize_t done = ::write(fd_, bytes.data(), bytes.size());
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) {
      error_ = done < 0 ? errno : EIO;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return error_ == 0;
}

void OutputFile::commit(std::string_view cause) {
  if (error_ != 0) fail(std::strerror(error_));
  if (!cause.empty()) fail(cause);
  if (::fsync(fd_) != 0) fail(std::strerror(errno));
  int closed = ::close(fd_);
  fd_ = -1;
  if (closed != 0) fail(std::strerror(errno));
  if (std::rename(temporary_.c_str(), destination_.c_str()) != 0) fail(std::strerror(errno));
  committed_ = true;
}

void OutputFile::fail(std::string_view cause) {
  throw FileServiceFailure("cannot write " + what_ + " " + destination_.string() + ": " +
                           std::string(cause));
}

}  // namespace t4::files
