// Writing a whole byte string to a descriptor with write(2).
#pragma once

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/signals/run_signals.h"

namespace t4 {

// How long one wait for room in a full pipe lasts before it looks for a signal again.
inline constexpr int WriteWaitSliceMs = 100;

// Writes every byte, going on after partial writes; answers 0 or the errno. A descriptor that
// does not block (a pipe to a printer command) is waited on while it is full. A signal that
// ends the run stops the writing at once, before the next byte goes: RunInterrupted is thrown.
inline int writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    InterruptGuard::throwIfCaught();
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        pollfd room{fd, POLLOUT, 0};
        ::poll(&room, 1, WriteWaitSliceMs);
        continue;
      }
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace t4
