// Captions of the printed fields of a form, for pages that name what is printed where (a slip
// lineup checked on the screen). The printing unit gives them from its own layout table.
#pragma once

#include <span>
#include <string_view>

namespace t4::preview {

// One printed field: the form line and print positions it takes, and what it is called.
struct FieldCaption {
  int formLine;  // line of the form, from 1
  int column;    // first print position, from 1
  int width;     // print positions
  std::string_view caption;
  int centsColumns = 0;  // an amount's last positions, its cents, which a divider sets apart
};

// A table of captions is sound when every field lies on the form with room for dollars before
// its cents, and the fields come in form order (line by line, left to right) without two of one
// line overlapping.
constexpr bool captionsAreSound(std::span<const FieldCaption> all, int formColumns) {
  for (std::size_t k = 0; k < all.size(); ++k) {
    const FieldCaption& c = all[k];
    if (c.formLine < 1 || c.width < 1 || c.column < 1 || c.column + c.width - 1 > formColumns)
      return false;
    if (c.centsColumns < 0 || c.centsColumns >= c.width) return false;
    if (k == 0) continue;
    const FieldCaption& before = all[k - 1];
    if (before.formLine > c.formLine) return false;
    if (before.formLine == c.formLine && before.column + before.width > c.column) return false;
  }
  return true;
}

}  // namespace t4::preview
