#include "platform/ncurses/key_map.h"

#include <curses.h>

#include "text/cp437.h"

namespace t4 {
namespace {

struct AcceptKey {
  bool functionKey;  // a KEY_ code rather than a character
  unsigned code;
  KeyKind kind;
};

constexpr unsigned control(char letter) {
  return static_cast<unsigned>(letter - 'A' + 1);
}

// Every key an accept acts on. Enter comes as 10 after nl(), as 13 from some terminals, or
// as KEY_ENTER from the keypad; Backspace as KEY_BACKSPACE, DEL (127) or Ctrl-H (8); Home and
// End also as the keypad's upper and lower left keys. Ctrl-U arrives as a character: the
// terminal is in cbreak mode, where the line discipline's kill character has no effect.
constexpr AcceptKey AcceptKeys[] = {
    {false, '\n', KeyKind::Enter},
    {false, '\r', KeyKind::Enter},
    {true, KEY_ENTER, KeyKind::Enter},
    {false, '\t', KeyKind::Tab},
    {true, KEY_BTAB, KeyKind::BackTab},
    {true, KEY_LEFT, KeyKind::Left},
    {true, KEY_RIGHT, KeyKind::Right},
    {true, KEY_UP, KeyKind::Up},
    {true, KEY_DOWN, KeyKind::Down},
    {true, KEY_BACKSPACE, KeyKind::Backspace},
    {false, 127, KeyKind::Backspace},
    {false, 8, KeyKind::Backspace},
    {true, KEY_DC, KeyKind::Delete},
    {true, KEY_HOME, KeyKind::Home},
    {true, KEY_A1, KeyKind::Home},
    {true, KEY_END, KeyKind::End},
    {true, KEY_C1, KeyKind::End},
    {false, control('K'), KeyKind::BlankToEnd},
    {true, CtrlEndKeyCode, KeyKind::BlankToEnd},
    {false, control('U'), KeyKind::BlankField},
};
static_assert(CtrlEndKeyCode > KEY_MAX);

constexpr const char* XtermCtrlEnd = "\033[1;5F";

constexpr unsigned FirstPrintable = 0x20;
constexpr unsigned DeleteCode = 0x7F;  // shown as a house, but DEL to the printer

}  // namespace

void bindCtrlEnd() {
  const char* described = tigetstr("kEND5");
  if (described != nullptr && described != reinterpret_cast<char*>(-1))
    define_key(described, static_cast<int>(CtrlEndKeyCode));
  define_key(XtermCtrlEnd, static_cast<int>(CtrlEndKeyCode));
}

DecodedKey decodeKey(bool isFunctionKey, unsigned code) {
  for (const auto& key : AcceptKeys)
    if (key.functionKey == isFunctionKey && key.code == code)
      return {KeyMeaning::Event, {key.kind, 0}};
  if (isFunctionKey) return code == KEY_RESIZE ? DecodedKey{KeyMeaning::Resize, {}} : DecodedKey{};
  // Control characters (Escape among them) are keys without a meaning, not typed text.
  if (code < FirstPrintable) return {};
  // The glyphs that code page 437 shows for its control codes (a smiling face for 1, a note
  // for 13, an arrow for 27...) are refused too: stored in a record, they would reach the
  // printer as carriage returns, form feeds and escape sequences.
  const auto byte = unicodeToCp437(static_cast<char32_t>(code));
  if (!byte || *byte < FirstPrintable || *byte == DeleteCode) return {KeyMeaning::Refused, {}};
  return {KeyMeaning::Event, KeyEvent{KeyKind::Character, *byte}};
}

}  // namespace t4
