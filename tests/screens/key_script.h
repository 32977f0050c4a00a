// Key scripts for the accept tests: lists of key events written as text and key kinds, and
// handed to the scripted terminal.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal.h"
#include "support/fake_platform.h"

namespace t4 {

// One key script after another (found by its key events' namespace).
inline std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace t4

namespace t4::testing {

// The characters of `text`, each a typed key.
inline std::vector<KeyEvent> typed(std::string_view text) {
  std::vector<KeyEvent> out;
  for (char c : text) out.push_back(KeyEvent::of(c));
  return out;
}
// Keys without a character (Tab, Home, ...).
inline std::vector<KeyEvent> keys(std::initializer_list<KeyKind> kinds) {
  std::vector<KeyEvent> out;
  for (KeyKind k : kinds) out.push_back(KeyEvent{k, 0});
  return out;
}
// Puts `script` on the terminal's key script, in order.
inline void script(FakeTerminal& terminal, const std::vector<KeyEvent>& script) {
  for (const KeyEvent& key : script) {
    if (key.kind == KeyKind::Character) {
      terminal.type(std::string(1, static_cast<char>(key.character)));
    } else {
      terminal.press(key.kind);
    }
  }
}

}  // namespace t4::testing
