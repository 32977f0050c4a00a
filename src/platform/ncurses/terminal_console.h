// TerminalConsole: console lines on the terminal itself, outside the curses screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/ncurses/ncurses_terminal.h"

namespace t4 {

class TerminalConsole : public Console {
 public:
  static constexpr std::size_t LineLength = 128;  // the longest line a read returns

  // `commandLineText` is the text that followed the program's name (nullopt when there was
  // none); it serves the first read. `inFd` and `outFd` are the console's input and output.
  TerminalConsole(NcursesTerminal& terminal, std::optional<std::string> commandLineText,
                  int inFd = 0, int outFd = 1);

  // The command-line text, or else one line from the keyboard (cooked: echoed, ended by
  // Enter), as code page 437, at most LineLength characters.
  std::string readLine() override;
  // Writes the line without trailing spaces, as UTF-8, and a line end. When the curses screen
  // was showing, it is ended first and the console screen cleared, so the line appears on a
  // cleared screen rather than under what the terminal brings back.
  void writeLine(std::string_view text) override;

 private:
  std::string readKeyboardLine();
  void writeAll(std::string_view bytes);

  NcursesTerminal& terminal_;
  std::optional<std::string> commandLineText_;
  int inFd_;
  int outFd_;
};

}  // namespace t4
