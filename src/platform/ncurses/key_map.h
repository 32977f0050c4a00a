// How a key read from ncursesw becomes a KeyEvent: the one table of accept keys.
#pragma once

#include <optional>

#include "platform/terminal.h"

namespace t4 {

// What one get_wch() result means to an accept.
enum class KeyMeaning {
  Event,    // a key for the accept: see `event`
  Refused,  // a character without a code page 437 form: ring the bell, return nothing
  Resize,   // the terminal changed size
};

struct DecodedKey {
  KeyMeaning meaning = KeyMeaning::Event;
  KeyEvent event{};
};

// The key code that Ctrl-End comes as: ncurses has no code of its own for it, so its
// sequences are bound to this one (above every code that ncurses hands out) by bindCtrlEnd.
inline constexpr unsigned CtrlEndKeyCode = 0x1000;

// Binds the sequences of Ctrl-End on the current screen to CtrlEndKeyCode: the one the terminal
// description names (kEND5), and the xterm form that tmux and most terminals send.
void bindCtrlEnd();

// `isFunctionKey` is true when get_wch() answered KEY_CODE_YES (then `code` is a KEY_ value),
// false for a character (then `code` is its Unicode code point).
DecodedKey decodeKey(bool isFunctionKey, unsigned code);

}  // namespace t4
