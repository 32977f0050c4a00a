// Writing a whole byte string to a descriptor with write(2).
#pragma once

#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace t4 {

// Writes every byte, going on after partial writes and interruptions; answers 0 or the errno.
inline int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace t4
