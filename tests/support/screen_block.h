// Whole screens as the tests write them down: one block of 25 rows of UTF-8 text, as a reader
// sees the screen, in a raw string literal that starts with a line break and ends each row with
// one:
//
//   constexpr std::string_view Menu = R"(
//                                 T4 SLIP PRINT PROGRAM               92/12/31-09:05
//   ...                                                           (25 rows in all)
//   )";
//
// A row may leave out its trailing spaces. The system keeps its screens in code page 437, so a
// block is converted through code page 437 when it is compared with what a unit showed; an
// end-to-end test compares the block's rows with the terminal's as they stand.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/cp437.h"
#include "text/utf8.h"

namespace t4::testing {

// `utf8` as code page 437; a character that the code page does not have throws.
inline std::string cp437Of(std::string_view utf8) {
  std::string out;
  for (std::size_t at = 0; at < utf8.size();) {
    const std::optional<char32_t> point = decodeUtf8(utf8, at);
    const std::optional<unsigned char> code = point ? unicodeToCp437(*point) : std::nullopt;
    if (!code) throw std::invalid_argument("not a code page 437 text: " + std::string(utf8));
    out += static_cast<char>(*code);
  }
  return out;
}

// The 25 rows of `block` as written, without their trailing spaces.
inline std::vector<std::string> blockRows(std::string_view block) {
  if (block.empty() || block.front() != '\n' || block.back() != '\n')
    throw std::invalid_argument(
        "a screen block starts with a line break and ends its rows with one");
  std::vector<std::string> rows;
  for (std::size_t at = 1; at < block.size();) {
    const std::size_t end = block.find('\n', at);
    std::string row(block.substr(at, end - at));
    row.erase(row.find_last_not_of(' ') + 1);
    rows.push_back(std::move(row));
    at = end + 1;
  }
  if (rows.size() != 25)
    throw std::invalid_argument("a screen block has 25 rows, not " + std::to_string(rows.size()));
  return rows;
}

// The screen of `block` as the system holds it: 2000 characters of code page 437, 25 rows of
// 80. `replaced` gives whole rows (from 1, UTF-8) that stand instead of the block's.
inline std::string screenOf(std::string_view block,
                            std::initializer_list<std::pair<int, std::string_view>> replaced = {}) {
  std::vector<std::string> rows = blockRows(block);
  for (const auto& [row, text] : replaced) rows.at(static_cast<std::size_t>(row - 1)) = text;
  std::string image;
  for (const std::string& row : rows) {
    std::string line = cp437Of(row);
    if (line.size() > 80) throw std::invalid_argument("a screen row longer than 80: " + row);
    line.resize(80, ' ');
    image += line;
  }
  return image;
}

// Compares two screens of 2000 code page 437 characters row by row, naming the rows that
// differ, as UTF-8.
inline ::testing::AssertionResult sameScreen(const std::string& expected,
                                             const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure();
  for (std::size_t row = 0; row < 25; ++row) {
    const std::string e = expected.substr(row * 80, 80);
    const std::string a = actual.size() >= 2000 ? actual.substr(row * 80, 80) : "";
    if (e != a)
      failure << "\nrow " << row + 1 << "\n  expected [" << cp437ToUtf8(e) << "]\n  actual   ["
              << cp437ToUtf8(a) << "]";
  }
  return failure;
}

}  // namespace t4::testing
