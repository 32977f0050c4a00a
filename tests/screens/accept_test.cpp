// The field accept over a scripted terminal: key by key, on small field tables.
#include "common/accept.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>

#include "key_script.h"
#include "support/fake_platform.h"

namespace t4 {
namespace {

using testing::FakeTerminal;
using testing::keys;
using testing::script;
using testing::typed;

// Three fields: two on row 3, one on row 5 under the gap between them.
constexpr std::array<ScreenFieldPos, 3> Fields{{{3, 11, 4}, {3, 31, 3}, {5, 21, 2}}};

// Shared setup for the accept tests: a scripted terminal and an image that acceptFields edits in
// place. The keys must be queued, ending with Enter, before the accept is run.
class AcceptTest : public ::testing::Test {
 protected:
  // The dots around the fields make a stray write visible, and the nine different letters show
  // which position a key changed.
  AcceptTest() {
    image.fillAll('.');
    image.set(Fields[0].field(), "abcd");
    image.set(Fields[1].field(), "efg");
    image.set(Fields[2].field(), "hi");
  }
  void run() { acceptFields(terminal, image, Fields); }
  std::string fieldText(std::size_t f) const { return image.text(Fields[f].field()); }
  // The bars keep field boundaries and blanks visible, as in "a cd|efg|hi".
  std::string texts() const { return fieldText(0) + "|" + fieldText(1) + "|" + fieldText(2); }

  FakeTerminal terminal;
  ScreenImage image;
};

// Enter at once keeps every field, and shows them with the cursor in the first.
TEST_F(AcceptTest, EnterAtOnceKeepsEveryField) {
  const ScreenImage before = image;
  terminal.enter();
  run();
  EXPECT_EQ(image, before);
  // Rows and columns count from 1 but substr from 0, so column 11 is index 10.
  EXPECT_EQ(terminal.row(3).substr(10, 4), "abcd");
  EXPECT_EQ(terminal.row(3).substr(30, 3), "efg");
  EXPECT_EQ(terminal.row(5).substr(20, 2), "hi");
  EXPECT_EQ(terminal.cursorRow(), 3);
  EXPECT_EQ(terminal.cursorColumn(), 11);
  EXPECT_EQ(terminal.bells(), 0);  // the bell is the caller's
}

struct KeyCase {
  const char* name;
  std::vector<KeyEvent> keys;  // Enter follows
  const char* fields;          // the three fields after the accept
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }
};

class AcceptKeys : public AcceptTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AcceptKeys, LeaveTheFields) {
  FakeTerminal& scripted = terminal;
  script(scripted, GetParam().keys);
  scripted.enter();
  const ScreenImage before = image;
  acceptFields(scripted, image, Fields);
  EXPECT_EQ(texts(), GetParam().fields);
  // Every scripted key must have been read, so an accept that ends early fails even if the fields
  // happen to look right.
  EXPECT_TRUE(scripted.scriptDone());
  // Positions outside the fields are never changed, and the screen shows what the image holds.
  for (std::size_t i = 0; i < ScreenSize; ++i) {
    // Positions run through the screen row by row, 80 to a row, and end() is one past the field:
    // row 3, column 11, length 4 covers 170 to 173.
    const bool inField = std::any_of(Fields.begin(), Fields.end(), [&](const ScreenFieldPos& f) {
      return i >= f.field().offset && i < f.field().end();
    });
    if (!inField) {
      ASSERT_EQ(image[i], before[i]) << "position " << i;
    } else {
      ASSERT_EQ(scripted.screen()[i], image[i]) << "position " << i;
    }
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, AcceptKeys,
    ::testing::Values(
        KeyCase{"NoCaseChange", typed("xY"), "xYcd|efg|hi"},
        KeyCase{"FullFieldMovesOn", typed("WXYZ1"), "WXYZ|1fg|hi"},
        KeyCase{"OverlongWraps", typed("ABCDEFGHIJKL"), "JKLD|EFG|HI"},
        KeyCase{"TabsWrap", keys({KeyKind::Tab, KeyKind::Tab, KeyKind::Tab}) + typed("1") + keys({KeyKind::BackTab}) + typed("2"), "1bcd|efg|2i"},
        KeyCase{"RightCrossesOn", keys({KeyKind::Right, KeyKind::Right, KeyKind::Right, KeyKind::Right}) + typed("R"), "abcd|Rfg|hi"},
        KeyCase{"LeftCrossesBack", keys({KeyKind::Tab, KeyKind::Left}) + typed("L"), "abcL|efg|hi"},
        KeyCase{"LeftWrapsToLast", keys({KeyKind::Left}) + typed("Z"), "abcd|efg|hZ"},
        KeyCase{"BackspaceBlanks", keys({KeyKind::Right, KeyKind::Right, KeyKind::Backspace}), "a cd|efg|hi"},
        KeyCase{"BackspaceAtStart", keys({KeyKind::Tab, KeyKind::Backspace}) + typed("S"), "abcd|Sfg|hi"},
        KeyCase{"DeleteBlanks", keys({KeyKind::Right, KeyKind::Delete, KeyKind::Right, KeyKind::Delete}), "a  d|efg|hi"},
        KeyCase{"OtherKeysIgnored", keys({KeyKind::Other, KeyKind::Other}) + typed("o"), "obcd|efg|hi"},
        KeyCase{"DownToNearest", keys({KeyKind::Down}) + typed("D"), "abcd|efg|Di"},
        KeyCase{"UpToNearest", keys({KeyKind::Tab, KeyKind::Tab, KeyKind::Right, KeyKind::Up}) + typed("U"), "abcU|efg|hi"},
        KeyCase{"UpOnTopRow", keys({KeyKind::Right, KeyKind::Up}) + typed("T"), "aTcd|efg|hi"},
        KeyCase{"DownOnBottomRow", keys({KeyKind::Tab, KeyKind::Tab, KeyKind::Down}) + typed("B"), "abcd|efg|Bi"},
        // The editing keys: within the current field only.
        KeyCase{"HomeToFieldStart", keys({KeyKind::Right, KeyKind::Right, KeyKind::Home}) + typed("H"), "Hbcd|efg|hi"},
        KeyCase{"HomeStaysInField", keys({KeyKind::Tab, KeyKind::Right, KeyKind::Home, KeyKind::Home}) + typed("H"), "abcd|Hfg|hi"},
        KeyCase{"EndToFieldEnd", keys({KeyKind::End}) + typed("E"), "abcE|efg|hi"},
        KeyCase{"EndStaysInField", keys({KeyKind::Tab, KeyKind::End, KeyKind::End}) + typed("E"), "abcd|efE|hi"},
        KeyCase{"TypingAfterEndMovesOn", keys({KeyKind::End}) + typed("EN"), "abcE|Nfg|hi"},
        KeyCase{"CtrlKBlanksToEnd", keys({KeyKind::Right, KeyKind::BlankToEnd}) + typed("K"), "aK  |efg|hi"},
        KeyCase{"CtrlKAtLastPosition", keys({KeyKind::End, KeyKind::BlankToEnd}), "abc |efg|hi"},
        KeyCase{"CtrlKAtFirstPosition", keys({KeyKind::Tab, KeyKind::BlankToEnd}), "abcd|   |hi"},
        KeyCase{"CtrlUBlanksField", keys({KeyKind::Right, KeyKind::Right, KeyKind::BlankField}) + typed("U"), "U   |efg|hi"},
        KeyCase{"CtrlUInLastField", keys({KeyKind::BackTab, KeyKind::Right, KeyKind::BlankField}), "abcd|efg|  "},
        KeyCase{"EditingKeysInARow", keys({KeyKind::Tab, KeyKind::End, KeyKind::BlankToEnd, KeyKind::Home, KeyKind::End, KeyKind::BlankField, KeyKind::End}) + typed("Z"), "abcd|  Z|hi"}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// The cells that carry the input field attribute, as a 2000-character mask ('_' marked).
std::string maskOf(std::initializer_list<ScreenFieldPos> fields) {
  std::string mask(ScreenSize, ' ');
  // Replaces as many characters as it writes, so the mask keeps the size of the screen and
  // positions still line up.
  for (const auto& f : fields) mask.replace(f.field().offset, f.length, f.length, '_');
  return mask;
}

// The fields carry the attribute from before the first key until Enter ends the accept, and
// nothing else ever does; the fields show what the image holds.
TEST_F(AcceptTest, TheFieldsAreMarkedWhileTheAcceptRunsAndOnlyThen) {
  // Five keys, counting the typed x and Enter.
  terminal.type("x").press(KeyKind::Tab).press(KeyKind::BlankField).press(KeyKind::Other).enter();
  run();
  const std::string fieldMask = maskOf({{3, 11, 4}, {3, 31, 3}, {5, 21, 2}});
  // One set of marks is recorded as each key is read, so the last one shows the fields still
  // marked when Enter arrives.
  ASSERT_EQ(terminal.marksAtKeys().size(), 5u);
  for (const std::string& marks : terminal.marksAtKeys()) EXPECT_EQ(marks, fieldMask);
  // After the accept returns, no cell may keep the attribute.
  EXPECT_EQ(terminal.marks(), std::string(ScreenSize, ' '));
  EXPECT_EQ(texts(), "xbcd|   |hi");
  EXPECT_EQ(terminal.row(3).substr(10, 4) + "|" + terminal.row(3).substr(30, 3) + "|" +
                terminal.row(5).substr(20, 2),
            texts());
}

// Tab has no field to move to here. The accept must still return, without marking any cell on the
// way.
TEST_F(AcceptTest, AnAcceptWithoutFieldsMarksNothing) {
  terminal.press(KeyKind::Tab).enter();
  acceptFields(terminal, image, {});
  for (const std::string& marks : terminal.marksAtKeys())
    EXPECT_EQ(marks, std::string(ScreenSize, ' '));
}

// Blanking shows the blanks at once, and the cursor where the next character will go.
TEST_F(AcceptTest, BlankingShowsTheBlanksAndLeavesTheCursorInTheField) {
  terminal.press(KeyKind::Tab).press(KeyKind::Right).press(KeyKind::BlankToEnd).type("Q");
  terminal.press(KeyKind::BlankField).enter();
  run();
  const auto& events = terminal.events();
  std::vector<std::pair<int, int>> cursorAtKeys;
  // Keeps only the key readings. The cursor recorded with a key is where it stood before that key
  // took effect.
  for (const auto& e : events)
    if (e.kind == testing::FakeTerminal::EventKind::Key) cursorAtKeys.emplace_back(e.row, e.column);
  // In order: Tab is read at column 11 and Right at 31. BlankToEnd is read at 32 and leaves the
  // cursor there for Q, which moves it on to 33. BlankField is read at 33 and sends the cursor
  // back to 31, where Enter finds it.
  const std::vector<std::pair<int, int>> expected = {{3, 11}, {3, 31}, {3, 32},
                                                     {3, 32}, {3, 33}, {3, 31}};
  EXPECT_EQ(cursorAtKeys, expected);
  // The Q typed after the first blanking is gone too, since BlankField clears the whole field and
  // not just the part from the cursor on.
  EXPECT_EQ(terminal.row(3).substr(30, 3), "   ");
  EXPECT_EQ(texts(), "abcd|   |hi");
}

}  // namespace
}  // namespace t4
