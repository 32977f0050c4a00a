// Code page 437 and its Unicode forms.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <set>

#include "text/utf8.h"

namespace t4 {
namespace {

TEST(Cp437, EveryCodeComesBack) {
  std::set<char32_t> seen;
  // Code 0 is left out because it would not come back: it shows as a space, and a space converts
  // to 0x20.
  for (int code = 1; code < 256; ++code) {
    const char32_t shown = cp437ToUnicode(static_cast<unsigned char>(code));
    seen.insert(shown);
    const auto back = unicodeToCp437(shown);
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
  // Codes 1 to 255 need 255 different forms; two codes sharing one would leave the set smaller.
  EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437, CodeZeroShowsAsSpaceAndIsNeverTyped) {
  EXPECT_EQ(cp437ToUnicode(0), U' ');
  EXPECT_EQ(unicodeToCp437(U' '), 0x20);
  EXPECT_FALSE(unicodeToCp437(0).has_value());
}

TEST(Cp437, BoxesBlocksAndLetters) {
  const std::pair<unsigned char, char32_t> forms[] = {
      {0xC9, U'\u2554'}, {0xCD, U'\u2550'}, {0xBB, U'\u2557'}, {0xBA, U'\u2551'}, {0xC8, U'\u255A'},
      {0xBC, U'\u255D'}, {0xB0, U'\u2591'}, {0xB1, U'\u2592'}, {0xB2, U'\u2593'}, {0xDB, U'\u2588'},
      {0xDC, U'\u2584'}, {0xDF, U'\u2580'}, {0x82, U'\u00E9'}, {0x90, U'\u00C9'}, {0x01, U'\u263A'},
      {0x7F, U'\u2302'}, {0xFF, U'\u00A0'}, {'A', U'A'},
  };
  // The cast makes a failure name the code as a number, 201 for 0xC9, instead of streaming a raw
  // character.
  for (const auto& [code, shown] : forms) EXPECT_EQ(cp437ToUnicode(code), shown) << int(code);
}

TEST(Cp437, CharactersWithoutAFormAreRefused) {
  EXPECT_FALSE(unicodeToCp437(U'\u20AC').has_value());  // euro sign
  EXPECT_FALSE(unicodeToCp437(U'\u00C0').has_value());  // A grave
  EXPECT_FALSE(unicodeToCp437(U'\U0001F600').has_value());
}

TEST(Cp437, Utf8) {
  EXPECT_EQ(cp437ToUtf8("\xC9\xCD\xBB A"), "\u2554\u2550\u2557 A");
  // The explicit length keeps the leading NUL, at which a plain literal would end.
  EXPECT_EQ(cp437ToUtf8(std::string_view("\0\x82", 2)), " \u00E9");
  std::string out;
  // Code page 437 has no character above U+FFFF, so the four-byte UTF-8 form is reached by calling
  // appendUtf8 directly.
  appendUtf8(out, U'\U0001F600');
  EXPECT_EQ(out, "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace t4
