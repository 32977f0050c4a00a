// Terminal: the text screen of 25 rows by 80 columns and its keyboard.
// Text crosses this interface as code page 437 bytes; rows and columns count from 1.
#pragma once

#include <cstddef>
#include <string_view>

namespace t4 {

// The screen: always rows 1 to 25 and columns 1 to 80 from the top left.
inline constexpr int ScreenRows = 25;
inline constexpr int ScreenColumns = 80;
inline constexpr std::size_t ScreenSize = ScreenRows * ScreenColumns;

enum class KeyKind {
  Character,  // a printable character, in `character` as its code page 437 byte
  Enter,
  Tab,
  BackTab,  // Shift and Tab
  Left,
  Right,
  Up,
  Down,
  Backspace,
  Delete,
  Home,        // to the first position of the field
  End,         // to the last position of the field
  BlankToEnd,  // Ctrl-K, Ctrl-End: blanks the field from the cursor to its end
  BlankField,  // Ctrl-U: blanks the whole field, the cursor to its first position
  Other,       // any other key (function keys, Escape, ...): ignored by every accept
};

struct KeyEvent {
  KeyKind kind = KeyKind::Other;
  unsigned char character = 0;

  static constexpr KeyEvent of(char c) {
    return KeyEvent{KeyKind::Character, static_cast<unsigned char>(c)};
  }
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

class Terminal {
 public:
  virtual ~Terminal() = default;

  // Writes all 2000 characters of an image from row 1, column 1 in one block write.
  // The cursor is not moved.
  virtual void writeImage(std::string_view image) = 0;
  // Blanks the whole screen and puts the cursor at row 1, column 1.
  virtual void clearScreen() = 0;
  // Shows a stretch of one row from (row, column) on; the rest of the screen is unchanged.
  virtual void writeStretch(int row, int column, std::string_view text) = 0;
  // Puts the (flashing underline) cursor at (row, column).
  virtual void moveCursor(int row, int column) = 0;
  // Shows the `length` cells from (row, column) on in the input field attribute (`marked`) or
  // like the rest of the screen; their characters and the cursor stay as they are. A full
  // display (writeImage, clearScreen) shows every cell unmarked.
  virtual void markField(int row, int column, std::size_t length, bool marked) = 0;
  virtual void bell() = 0;
  // Waits for the next key. A typed character that has no code page 437 form is refused by the
  // terminal itself with the bell and never returned; a resize is handled inside (redraw).
  virtual KeyEvent readKey() = 0;
};

}  // namespace t4
