/*
 * Takes a file's first 100 bytes in one positioned read and hands failures back as values instead
 * of throwing.
 */
#include "platform/database_header.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace t4 {

DatabaseHeader readDatabaseHeader(const std::filesystem::path& path) {
  DatabaseHeader header;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    header.failure = DatabaseHeader::Failure::Open;
    header.error = errno;
    return header;
  }
  const ssize_t read = ::pread(fd, header.bytes.data(), header.bytes.size(), 0);
  // Saved before close(), which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (read < 0) {
    header.failure = DatabaseHeader::Failure::Read;
    header.error = error;
    return header;
  }
  // An empty file gives 0, so startsWith() matches no magic.
  header.length = static_cast<std::size_t>(read);
  return header;
}

}  // namespace t4
