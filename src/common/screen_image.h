// ScreenImage: the 25 rows of 80 characters of one screen, and the tables that fill it.
#pragma once

#include <span>
#include <string_view>

#include "common/block.h"
#include "platform/terminal.h"

namespace t4 {

using ScreenImage = Block<ScreenSize>;

// Image position of (row, column), both counted from 1.
constexpr std::size_t imagePos(int row, int column) {
  return static_cast<std::size_t>((row - 1) * ScreenColumns + (column - 1));
}
// The stretch of `width` characters at (row, column).
constexpr Field screenField(int row, int column, std::size_t width) {
  return Field{imagePos(row, column), width};
}
// The whole of `row`.
constexpr Field screenRow(int row) { return screenField(row, 1, ScreenColumns); }
// Rows `first` to `last`, inclusive.
constexpr Field screenRows(int first, int last) {
  return Field{imagePos(first, 1), static_cast<std::size_t>((last - first + 1) * ScreenColumns)};
}

// A fixed text placed at a screen position: one entry of a screen body table.
struct ScreenText {
  int row;
  int column;
  std::string_view text;
};

// An input field at a screen position: one entry of a field map.
struct ScreenFieldPos {
  int row;
  int column;
  std::size_t length;
  constexpr Field field() const { return screenField(row, column, length); }
};

constexpr bool fitsOnRow(const ScreenText& t) {
  return t.row >= 1 && t.row <= ScreenRows && t.column >= 1 &&
         t.column - 1 + static_cast<int>(t.text.size()) <= ScreenColumns;
}
constexpr bool fitsOnRow(const ScreenFieldPos& f) {
  return f.row >= 1 && f.row <= ScreenRows && f.column >= 1 &&
         f.column - 1 + static_cast<int>(f.length) <= ScreenColumns;
}
template <std::size_t N>
constexpr bool allFit(const ScreenText (&table)[N]) {
  for (const auto& t : table)
    if (!fitsOnRow(t)) return false;
  return true;
}
template <std::size_t N>
constexpr bool allFit(const ScreenFieldPos (&table)[N]) {
  for (const auto& f : table)
    if (!fitsOnRow(f)) return false;
  return true;
}

// Writes every entry of a body table into the image.
inline void placeTexts(ScreenImage& image, std::span<const ScreenText> table) {
  for (const auto& t : table) image.put(imagePos(t.row, t.column), t.text);
}

}  // namespace t4
