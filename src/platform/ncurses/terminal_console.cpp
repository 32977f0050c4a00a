#include "platform/ncurses/terminal_console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/signals/run_signals.h"
#include "text/cp437.h"
#include "text/spaces.h"
#include "text/utf8.h"

namespace t4 {

TerminalConsole::TerminalConsole(NcursesTerminal& terminal,
                                 std::optional<std::string> commandLineText, int inFd, int outFd)
    : terminal_(terminal),
      commandLineText_(std::move(commandLineText)),
      inFd_(inFd),
      outFd_(outFd) {}

std::string TerminalConsole::readLine() {
  std::string line;
  if (commandLineText_) {
    line = std::move(*commandLineText_);
    commandLineText_.reset();
  } else {
    terminal_.leaveScreen();
    line = readKeyboardLine();
  }
  line = utf8ToCp437(line);
  if (line.size() > LineLength) line.resize(LineLength);
  return line;
}

namespace {

// Output flow control off for the length of one console read, so that Ctrl-S and Ctrl-Q do
// nothing there, as on the screens (with it on, Ctrl-S would hold the run's next output until
// Ctrl-Q). The modes as they were are put back afterwards. Not a terminal: nothing to do.
class FlowControlOff {
 public:
  explicit FlowControlOff(int fd) : fd_(fd) {
    if (tcgetattr(fd_, &before_) != 0 || (before_.c_iflag & IXON) == 0) return;
    termios modes = before_;
    modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
    changed_ = tcsetattr(fd_, TCSANOW, &modes) == 0;
  }
  ~FlowControlOff() {
    if (changed_) tcsetattr(fd_, TCSANOW, &before_);
  }
  FlowControlOff(const FlowControlOff&) = delete;
  FlowControlOff& operator=(const FlowControlOff&) = delete;

 private:
  int fd_;
  termios before_{};
  bool changed_ = false;
};

}  // namespace

// Reads up to the line end or the end of input, one byte at a time so that nothing after the
// line is taken from the keyboard.
std::string TerminalConsole::readKeyboardLine() {
  FlowControlOff flowControlOff(inFd_);
  std::string line;
  for (;;) {
    char byte = 0;
    const auto got = read(inFd_, &byte, 1);
    if (got < 0 && errno == EINTR) {
      InterruptGuard::throwIfCaught();
      continue;
    }
    if (got <= 0 || byte == '\n') break;
    line.push_back(byte);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void TerminalConsole::writeLine(std::string_view text) {
  std::string bytes;
  if (terminal_.leaveScreen()) bytes = terminal_.clearSequence();
  bytes += cp437ToUtf8(trimmedRight(text));
  bytes += '\n';
  writeAll(bytes);
}

void TerminalConsole::writeAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const auto put = write(outFd_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return;  // a console that is gone loses its lines, as a screen would
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

}  // namespace t4
