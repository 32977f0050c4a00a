/*
 * Lets the operator fill in the fields of a screen image, key by key, until Enter. Each key is
 * looked up in a table of actions that move the cursor or change characters; a change goes to the
 * image and the terminal together, so the image holds the finished input when the accept ends. The
 * cursor is kept as a field number and an offset, and turned into a screen column or an image
 * position when needed.
 */
#include "common/accept.h"

#include <algorithm>
#include <optional>

namespace t4 {
namespace {

// Where the cursor stands: a field of the table and a position inside it.
struct Cursor {
  // `offset` stays between 0 and the field's length less one, which takes for granted that every
  // field is at least one character long.
  std::size_t field = 0;
  std::size_t offset = 0;
};

// One accept in progress.
class Accept {
 public:
  Accept(Terminal& terminal, ScreenImage& image, std::span<const ScreenFieldPos> fields)
      : terminal_(terminal), image_(image), fields_(fields) {}

  // The fields carry the input field attribute from the start of the accept to its end.
  void run() {
    // With no fields there is no current field to place a cursor in, so this case must leave
    // before the code below.
    if (fields_.empty()) return waitForEnter();
    for (std::size_t f = 0; f < fields_.size(); ++f) showField(f);
    markFields(true);
    placeCursor();
    for (;;) {
      const KeyEvent key = terminal_.readKey();
      // Enter counts from any field and position. Nothing has to be copied back, as every
      // keystroke is already in the image.
      if (key.kind == KeyKind::Enter) return markFields(false);
      handle(key);
      placeCursor();
    }
  }

 private:
  using Action = void (Accept::*)(const KeyEvent&);
  struct KeyAction {
    KeyKind kind;
    Action action;
  };

  void handle(const KeyEvent& key) {
    // The accept keys. Enter (ends the accept) is handled by run(); a key that is not listed
    // here (KeyKind::Other) does nothing.
    static constexpr KeyAction Keys[] = {
        {KeyKind::Character, &Accept::overtype},
        {KeyKind::Tab, &Accept::nextField},
        {KeyKind::BackTab, &Accept::previousField},
        {KeyKind::Left, &Accept::left},
        {KeyKind::Right, &Accept::right},
        {KeyKind::Up, &Accept::up},
        {KeyKind::Down, &Accept::down},
        {KeyKind::Backspace, &Accept::backspace},
        {KeyKind::Delete, &Accept::erase},
        {KeyKind::Home, &Accept::home},
        {KeyKind::End, &Accept::end},
        {KeyKind::BlankToEnd, &Accept::blankToEnd},
        {KeyKind::BlankField, &Accept::blankField},
    };
    for (const auto& entry : Keys)
      if (entry.kind == key.kind) return (this->*entry.action)(key);
  }

  void waitForEnter() {
    while (terminal_.readKey().kind != KeyKind::Enter) {
    }
  }

  const ScreenFieldPos& field(std::size_t f) const { return fields_[f]; }
  const ScreenFieldPos& current() const { return field(cursor_.field); }
  std::size_t position() const { return current().field().offset + cursor_.offset; }
  int column() const { return current().column + static_cast<int>(cursor_.offset); }

  void showField(std::size_t f) {
    terminal_.writeStretch(field(f).row, field(f).column, image_.get(field(f).field()));
  }
  void markFields(bool marked) {
    for (const auto& f : fields_) terminal_.markField(f.row, f.column, f.length, marked);
  }
  void placeCursor() { terminal_.moveCursor(current().row, column()); }
  // Writes the character to the image and to the screen at the same place; changing only one would
  // leave the operator looking at something other than what is accepted.
  void store(char c) {
    image_[position()] = c;
    terminal_.writeStretch(current().row, column(), std::string_view(&c, 1));
  }

  std::size_t following(std::size_t f) const { return f + 1 < fields_.size() ? f + 1 : 0; }
  std::size_t preceding(std::size_t f) const { return f > 0 ? f - 1 : fields_.size() - 1; }

  // Replaces the character under the cursor and moves on; after the last position of a field,
  // right() goes to the start of the next one.
  void overtype(const KeyEvent& key) {
    store(static_cast<char>(key.character));
    right(key);
  }
  void nextField(const KeyEvent&) { cursor_ = {following(cursor_.field), 0}; }
  void previousField(const KeyEvent&) { cursor_ = {preceding(cursor_.field), 0}; }
  void right(const KeyEvent& key) {
    if (cursor_.offset + 1 < current().length) {
      ++cursor_.offset;
    } else {
      nextField(key);
    }
  }
  // From the first position it goes to the last position of the preceding field, and from the
  // first field round to the last.
  void left(const KeyEvent&) {
    if (cursor_.offset > 0) {
      --cursor_.offset;
    } else {
      const std::size_t f = preceding(cursor_.field);
      cursor_ = {f, field(f).length - 1};
    }
  }
  void backspace(const KeyEvent&) {
    // Unlike left(), it stops at the start of the field, so it never blanks a character in another
    // one.
    if (cursor_.offset == 0) return;
    --cursor_.offset;
    store(' ');
  }
  // Only blanks the character under the cursor; the rest of the field is not pulled left.
  void erase(const KeyEvent&) { store(' '); }
  void home(const KeyEvent&) { cursor_.offset = 0; }
  void end(const KeyEvent&) { cursor_.offset = current().length - 1; }
  void blankToEnd(const KeyEvent&) { blankFrom(cursor_.offset); }
  void blankField(const KeyEvent&) {
    cursor_.offset = 0;
    blankFrom(0);
  }
  // Blanks the current field from `offset` to its end; the cursor stays.
  void blankFrom(std::size_t offset) {
    const Field f = current().field();
    // In a field 10 wide, offset 4 leaves the 6 characters from the fifth on.
    const Field rest{f.offset + offset, f.width - offset};
    image_.fill(rest, ' ');
    terminal_.writeStretch(current().row, current().column + static_cast<int>(offset),
                           image_.get(rest));
  }
  void up(const KeyEvent&) { moveToRow(-1); }
  void down(const KeyEvent&) { moveToRow(+1); }

  // Moves to the field nearest the cursor's column on the nearest row in `direction` that has
  // a field; the cursor keeps its column as far as that field allows. No such row: it stays.
  void moveToRow(int direction) {
    const std::optional<int> row = nearestRow(direction);
    if (!row) return;
    const int col = column();
    const std::size_t f = nearestField(*row, col);
    const int first = field(f).column;
    const int last = first + static_cast<int>(field(f).length) - 1;
    // Coming from column 40 to a field in columns 10 to 14, the column is held to 14, which gives
    // offset 4.
    cursor_ = {f, static_cast<std::size_t>(std::clamp(col, first, last) - first)};
  }
  std::optional<int> nearestRow(int direction) const {
    const int row = current().row;
    std::optional<int> nearest;
    for (const auto& f : fields_) {
      // Multiplying by the direction makes the rows on the wanted side positive. Going up from row
      // 9, a field on row 5 gives 4 and one on row 12 gives -3, which is passed over, as is the
      // cursor's own row.
      const int step = (f.row - row) * direction;
      if (step > 0 && (!nearest || step < (*nearest - row) * direction)) nearest = f.row;
    }
    return nearest;
  }
  std::size_t nearestField(int row, int col) const {
    // The table's size stands for "none yet". The caller passes a row found by nearestRow, so a
    // field is always found.
    std::size_t best = fields_.size();
    for (std::size_t f = 0; f < fields_.size(); ++f) {
      if (field(f).row != row) continue;
      // On a tie the earlier field in the table stays: from column 15, one ending in column 10 and
      // one starting in column 20 are both 5 away.
      if (best == fields_.size() || distanceTo(field(f), col) < distanceTo(field(best), col))
        best = f;
    }
    return best;
  }
  static int distanceTo(const ScreenFieldPos& f, int col) {
    const int last = f.column + static_cast<int>(f.length) - 1;
    if (col < f.column) return f.column - col;
    if (col > last) return col - last;
    return 0;
  }

  Terminal& terminal_;
  ScreenImage& image_;
  std::span<const ScreenFieldPos> fields_;
  Cursor cursor_;
};

}  // namespace

// The fields are held as a view and the image by reference, so both must last until this returns;
// the image is changed in place.
void acceptFields(Terminal& terminal, ScreenImage& image, std::span<const ScreenFieldPos> fields) {
  Accept(terminal, image, fields).run();
}

}  // namespace t4
