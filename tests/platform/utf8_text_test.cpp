#include "platform/ncurses/utf8_text.h"

#include <gtest/gtest.h>

namespace t4 {
namespace {

TEST(Utf8ToCp437, KnownCharactersTranslateOthersBecomeQuestionMarks) {
  EXPECT_EQ(utf8ToCp437("plain ASCII 123"), "plain ASCII 123");
  EXPECT_EQ(utf8ToCp437("caf\xC3\xA9"), "caf\x82");                // e acute
  EXPECT_EQ(utf8ToCp437("\xE2\x95\x90\xE2\x96\x88"), "\xCD\xDB");  // box line, block
  EXPECT_EQ(utf8ToCp437("\xE2\x82\xAC 5"), "? 5");                 // euro sign
  EXPECT_EQ(utf8ToCp437("a\xFF"
                        "b"),
            "a?b");                                   // not UTF-8
  EXPECT_EQ(utf8ToCp437("a\xC3"), "a?");              // cut short
  EXPECT_EQ(utf8ToCp437("\xF0\x9F\x98\x80!"), "?!");  // outside the BMP
  EXPECT_EQ(utf8ToCp437("tab\there"), "tab?here");    // control character
}

}  // namespace
}  // namespace t4
