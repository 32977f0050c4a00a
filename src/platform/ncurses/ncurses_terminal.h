// NcursesTerminal: the 80 by 25 screen and the keyboard on ncursesw.
//
// The terminal starts on the first screen call (console lines may come before it) and is
// restored when the object goes, on every path. It keeps a shadow of what it has shown, so a
// resize redraws the current screen; a terminal smaller than 80 by 25 gets a message and the
// run waits until it is large enough. A keyboard that has ended ends the run as a failed file
// service does, instead of leaving it waiting for ever.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/terminal.h"

struct screen;  // ncurses' SCREEN

namespace t4 {

// How the screens are shown, as the operator chose at the start.
struct ScreenSettings {
  // Input fields in an attribute of their own while they take input: underlined, or in reverse
  // video on a terminal that cannot underline. Off (--plain): shown like the labels.
  bool fieldAttribute = true;
  // bell() rings. Off (--no-bell): the accepts start silently; a refused character still
  // rings, as it has no other sign.
  bool bell = true;
};

// Refuses streams that cannot carry the screens, before anything is read or written: throws
// std::runtime_error, with the message for standard error, when `out` or `in` is not a
// terminal (redirected to a file or a pipe).
void requireTerminal(std::FILE* out = stdout, std::FILE* in = stdin);

class NcursesTerminal : public Terminal {
 public:
  // `out` and `in` are the terminal's streams; `termName` null means $TERM.
  explicit NcursesTerminal(std::FILE* out = stdout, std::FILE* in = stdin,
                           const char* termName = nullptr, ScreenSettings settings = {});
  ~NcursesTerminal() override;
  NcursesTerminal(const NcursesTerminal&) = delete;
  NcursesTerminal& operator=(const NcursesTerminal&) = delete;

  void writeImage(std::string_view image) override;
  void clearScreen() override;
  void writeStretch(int row, int column, std::string_view text) override;
  void moveCursor(int row, int column) override;
  void markField(int row, int column, std::size_t length, bool marked) override;
  void bell() override;
  KeyEvent readKey() override;

  // Ends the curses screen if it is showing, so that console lines can be written; answers
  // whether it was showing. The next screen call brings the screen back.
  bool leaveScreen();
  // The sequence that clears the normal (console) screen and homes the cursor.
  const std::string& clearSequence() const { return clearSequence_; }
  // The screen as last shown, 2000 code page 437 characters.
  const std::string& shown() const { return shadow_; }
  // Which cells are marked as input fields: 2000 characters, '_' marked and ' ' not.
  const std::string& marks() const { return marks_; }

 private:
  void start();
  void beginSession();
  void keepFlowControlKeys();
  void dropRestOfEscapeKey();
  void showCursorShape(bool blinkingUnderline);
  bool fits() const;
  void waitUntilFits();
  void redraw();
  void chooseFieldAttribute();
  void paint(int row, int column, std::string_view text);
  void placeCursor();
  void endIfKeyboardGone();

  std::FILE* out_;
  std::FILE* in_;
  std::string termName_;
  bool haveTermName_;
  screen* screen_ = nullptr;
  bool active_ = false;
  bool cursorShapeKnown_ = false;
  std::string cursorShapeOn_;
  std::string cursorShapeOff_;
  std::string clearSequence_;
  ScreenSettings settings_;
  std::string shadow_;
  std::string marks_;
  unsigned fieldAttribute_ = 0;  // the curses attribute of marked cells
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  int emptyReadyWaits_ = 0;  // key waits in a row that came back empty with input ready
};

}  // namespace t4
