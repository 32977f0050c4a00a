/*
 * Checks that text made fit to show keeps its printable characters and has control codes and
 * undecodable bytes spelled out as escapes, for UTF-8 and code page 437 input alike.
 */
#include "text/shown.h"

#include <gtest/gtest.h>

namespace t4 {
namespace {

TEST(ShownUtf8, ControlCharactersAndBytesThatAreNoTextAreEscaped) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"O'Brien C\xC3\xB4t\xC3\xA9", "O'Brien C\xC3\xB4t\xC3\xA9"},  // text as it is
      {"\x1B[2J\x1B]0;owned\x07", "\\x1B[2J\\x1B]0;owned\\x07"},     // C0
      {"a\x7F"
       "b",
       "a\\x7Fb"},  // DEL
      {"\xC2\x9B"
       "31m",
       "\\u009B31m"},                  // C1 (CSI)
      {"\xC2\xA0", "\xC2\xA0"},        // no-break space: printable
      {"C\xF4t\xE9", "C\\xF4t\\xE9"},  // Windows-1252, not UTF-8
      {std::string_view("K\0"
                        "1",
                        3),
       "K\\x001"},
      {"tab\there\r\n", "tab\\x09here\\x0D\\x0A"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(shownUtf8(text), shown) << shown;
}

TEST(ShownUtf8, ALimitCutsAfterThatManyCharacters) {
  EXPECT_EQ(shownUtf8("abcdef", 4), "abcd...");
  EXPECT_EQ(shownUtf8("abcd", 4), "abcd");
  EXPECT_EQ(shownUtf8("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9...");
  // The limit counts characters of the input, not of the result: two escapes already fill eight
  // columns.
  EXPECT_EQ(shownUtf8("\x1B\x1B\x1B", 2), "\\x1B\\x1B...");
}

TEST(ShownCp437, CodesThatPictureControlCodesAreEscapedTheRestIsUtf8) {
  EXPECT_EQ(shownCp437("E0001"), "E0001");
  EXPECT_EQ(shownCp437("\x1B[2J\x07"), "\\x1B[2J\\x07");
  EXPECT_EQ(shownCp437("C\x93t\x82"), "C\xC3\xB4t\xC3\xA9");  // accents of code page 437
  EXPECT_EQ(shownCp437(std::string_view("\0\x7F", 2)), "\\x00\\x7F");
  EXPECT_EQ(shownCp437("\xCD\xFF"), "\xE2\x95\x90\xC2\xA0");  // a box line, the no-break space
}

}  // namespace
}  // namespace t4
