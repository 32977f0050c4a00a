#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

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

// Each text decodes to these code points; 0 stands for a sequence that is refused.
TEST(DecodeUtf8, RefusesWhatIsNotWellFormed) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::vector<char32_t> decoded;
  };
  const Case cases[] = {
      {"ascii", "aZ", {U'a', U'Z'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"overlong slash", "\xC0\xAF", {0}},
      {"overlong three", "\xE0\x80\xAF", {0}},
      {"surrogate", "\xED\xA0\x80", {0}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {0}},
      {"lone continuation", "\x80z", {0, U'z'}},
      {"cut short", "\xE2\x82", {0, 0}},
      {"broken in the middle", "\xE2\x41", {0, U'A'}},
  };
  for (const auto& c : cases) {
    std::vector<char32_t> got;
    for (std::size_t at = 0; at < c.text.size();) got.push_back(decodeUtf8(c.text, at).value_or(0));
    EXPECT_EQ(got, c.decoded) << c.name;
  }
}

}  // namespace
}  // namespace t4
