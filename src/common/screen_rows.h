// Whole screen rows built at compile time, and the code page 437 block and box characters that
// the screens draw with.
#pragma once

#include <array>
#include <string_view>

#include "common/screen_image.h"

namespace t4 {

namespace cp437 {
inline constexpr char LowerHalfBlock = '\xDC';
inline constexpr char FullBlock = '\xDB';
inline constexpr char UpperHalfBlock = '\xDF';
inline constexpr char LeftHalfBlock = '\xDD';
inline constexpr char RightHalfBlock = '\xDE';
inline constexpr char BoxTopLeft = '\xC9';
inline constexpr char BoxHorizontal = '\xCD';
inline constexpr char BoxTopRight = '\xBB';
inline constexpr char BoxVertical = '\xBA';
inline constexpr char BoxBottomLeft = '\xC8';
inline constexpr char BoxBottomRight = '\xBC';
}  // namespace cp437

// One screen row of 80 characters.
struct ScreenRowText {
  std::array<char, ScreenColumns> bytes{};
  constexpr std::string_view view() const { return {bytes.data(), bytes.size()}; }
};

// `left`, then `inner` padded with `fill` to 78 characters, then `right`.
consteval ScreenRowText framedRow(char left, std::string_view inner, char fill, char right) {
  if (inner.size() > ScreenColumns - 2) throw "the text does not fit between the frame";
  ScreenRowText row;
  row.bytes[0] = left;
  for (std::size_t i = 1; i + 1 < ScreenColumns; ++i)
    row.bytes[i] = i - 1 < inner.size() ? inner[i - 1] : fill;
  row.bytes[ScreenColumns - 1] = right;
  return row;
}

// The double-line box across all 80 columns: its top, an empty side row, its bottom.
inline constexpr ScreenRowText BoxTopRow =
    framedRow(cp437::BoxTopLeft, "", cp437::BoxHorizontal, cp437::BoxTopRight);
inline constexpr ScreenRowText BoxSideRow =
    framedRow(cp437::BoxVertical, "", ' ', cp437::BoxVertical);
inline constexpr ScreenRowText BoxBottomRow =
    framedRow(cp437::BoxBottomLeft, "", cp437::BoxHorizontal, cp437::BoxBottomRight);

}  // namespace t4
