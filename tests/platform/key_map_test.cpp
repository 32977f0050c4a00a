/*
 * Checks how decodeKey turns one code from the keyboard into a meaning and, where that meaning is
 * an event, into the key event the program works with. A table pairs each code with the expected
 * result, and one loop runs all of it through the function. The codes are passed as plain numbers,
 * so no terminal is opened and the rows do not depend on each other.
 */
#include "platform/ncurses/key_map.h"

#include <curses.h>
#include <gtest/gtest.h>

namespace t4 {
namespace {

struct KeyCase {
  // Tells a curses key code from a typed character, since the same number can be either:
  // CtrlEndKeyCode blanks to the end as a key and is refused as the character U+1000.
  bool function;
  unsigned code;
  KeyMeaning meaning;
  // Compared only when the meaning is Event; the refused and resize rows just fill this and the
  // next field.
  KeyKind kind;
  // The code page 437 byte, not the Unicode value: 0x00E9 typed must arrive as 0x82. It is 0 for
  // keys that are no character.
  unsigned char character;
};

TEST(DecodeKey, EveryAcceptKeyAndTheRest) {
  // Control codes without a use, such as 27 or 3, are still events, of kind Other, while a
  // character with no usable byte in the code page is refused. The glyphs of control codes belong
  // to the refused ones, because their bytes would read as control codes.
  const KeyCase cases[] = {
      {false, '\n', KeyMeaning::Event, KeyKind::Enter, 0},
      {false, '\r', KeyMeaning::Event, KeyKind::Enter, 0},
      {true, KEY_ENTER, KeyMeaning::Event, KeyKind::Enter, 0},
      {false, '\t', KeyMeaning::Event, KeyKind::Tab, 0},
      {true, KEY_BTAB, KeyMeaning::Event, KeyKind::BackTab, 0},
      {true, KEY_LEFT, KeyMeaning::Event, KeyKind::Left, 0},
      {true, KEY_RIGHT, KeyMeaning::Event, KeyKind::Right, 0},
      {true, KEY_UP, KeyMeaning::Event, KeyKind::Up, 0},
      {true, KEY_DOWN, KeyMeaning::Event, KeyKind::Down, 0},
      {true, KEY_BACKSPACE, KeyMeaning::Event, KeyKind::Backspace, 0},
      {false, 127, KeyMeaning::Event, KeyKind::Backspace, 0},
      {false, 8, KeyMeaning::Event, KeyKind::Backspace, 0},
      {true, KEY_DC, KeyMeaning::Event, KeyKind::Delete, 0},
      {true, KEY_HOME, KeyMeaning::Event, KeyKind::Home, 0},
      {true, KEY_A1, KeyMeaning::Event, KeyKind::Home, 0},  // keypad upper left
      {true, KEY_END, KeyMeaning::Event, KeyKind::End, 0},
      {true, KEY_C1, KeyMeaning::Event, KeyKind::End, 0},      // keypad lower left
      {false, 11, KeyMeaning::Event, KeyKind::BlankToEnd, 0},  // Ctrl-K
      {true, CtrlEndKeyCode, KeyMeaning::Event, KeyKind::BlankToEnd, 0},
      {false, 21, KeyMeaning::Event, KeyKind::BlankField, 0},  // Ctrl-U
      {false, 'a', KeyMeaning::Event, KeyKind::Character, 'a'},
      {false, ' ', KeyMeaning::Event, KeyKind::Character, ' '},
      {false, '*', KeyMeaning::Event, KeyKind::Character, '*'},
      {false, 0x00E9, KeyMeaning::Event, KeyKind::Character, 0x82},  // e acute
      {false, 0x2550, KeyMeaning::Event, KeyKind::Character, 0xCD},  // double line
      {false, 0x20AC, KeyMeaning::Refused, KeyKind::Other, 0},       // euro sign
      {false, 0x4E2D, KeyMeaning::Refused, KeyKind::Other, 0},
      // glyphs of the control codes: smiling face 1, note 13, inverse circle 10, female
      // sign 12, left arrow 27, house 127
      {false, 0x263A, KeyMeaning::Refused, KeyKind::Other, 0},
      {false, 0x266A, KeyMeaning::Refused, KeyKind::Other, 0},
      {false, 0x25D9, KeyMeaning::Refused, KeyKind::Other, 0},
      {false, 0x2640, KeyMeaning::Refused, KeyKind::Other, 0},
      {false, 0x2190, KeyMeaning::Refused, KeyKind::Other, 0},
      {false, 0x2302, KeyMeaning::Refused, KeyKind::Other, 0},
      {false, 0x00C7, KeyMeaning::Event, KeyKind::Character, 0x80},  // C cedilla, the first above
      {false, 27, KeyMeaning::Event, KeyKind::Other, 0},             // Escape
      {false, 3, KeyMeaning::Event, KeyKind::Other, 0},
      {false, 0, KeyMeaning::Event, KeyKind::Other, 0},
      {true, static_cast<unsigned>(KEY_F(5)), KeyMeaning::Event, KeyKind::Other, 0},
      {false, 1, KeyMeaning::Event, KeyKind::Other, 0},                 // Ctrl-A
      {false, 5, KeyMeaning::Event, KeyKind::Other, 0},                 // Ctrl-E
      {false, CtrlEndKeyCode, KeyMeaning::Refused, KeyKind::Other, 0},  // U+1000 typed
      {true, KEY_NPAGE, KeyMeaning::Event, KeyKind::Other, 0},
      {true, KEY_RESIZE, KeyMeaning::Resize, KeyKind::Other, 0},
  };
  for (const auto& c : cases) {
    const auto got = decodeKey(c.function, c.code);
    EXPECT_EQ(got.meaning, c.meaning) << c.code;
    // For a refused code or a resize the content of the event is left open, so only the meaning is
    // checked.
    if (c.meaning == KeyMeaning::Event) {
      EXPECT_EQ(got.event, (KeyEvent{c.kind, c.character})) << c.code;
    }
  }
}

}  // namespace
}  // namespace t4
