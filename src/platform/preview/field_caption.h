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
};

// Where a caption stands: above its field; below it on the form's first line; left of it, in
// the margin, when print on the line above would cover it (stacked name and address lines).
enum class CaptionPlace { Above, Below, Left };

constexpr bool overlaps(const FieldCaption& a, const FieldCaption& b) {
  return a.column < b.column + b.width && b.column < a.column + a.width;
}

constexpr CaptionPlace captionPlace(std::span<const FieldCaption> all, const FieldCaption& c) {
  if (c.formLine == 1) return CaptionPlace::Below;
  for (const FieldCaption& other : all)
    if (other.formLine == c.formLine - 1 && overlaps(other, c)) return CaptionPlace::Left;
  return CaptionPlace::Above;
}

// A caption in the margin needs the print positions left of its field free on its line, and
// captions come in form order, each clear of the next one on its line.
constexpr bool captionsHaveRoom(std::span<const FieldCaption> all, int formColumns) {
  for (std::size_t k = 0; k < all.size(); ++k) {
    const FieldCaption& c = all[k];
    if (c.formLine < 1 || c.width < 1 || c.column < 1 || c.column + c.width - 1 > formColumns)
      return false;
    if (k + 1 < all.size() && all[k + 1].formLine == c.formLine &&
        all[k + 1].column < c.column + c.width)
      return false;
    if (captionPlace(all, c) != CaptionPlace::Left) continue;
    for (const FieldCaption& other : all)
      if (other.formLine == c.formLine && other.column < c.column) return false;
  }
  return true;
}

}  // namespace t4::preview
