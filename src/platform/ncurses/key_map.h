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

// `isFunctionKey` is true when get_wch() answered KEY_CODE_YES (then `code` is a KEY_ value),
// false for a character (then `code` is its Unicode code point).
DecodedKey decodeKey(bool isFunctionKey, unsigned code);

}  // namespace t4
