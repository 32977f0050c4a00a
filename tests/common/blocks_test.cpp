// Blocks and their field tables: offsets follow the table order, lookups by name and index agree.
#include <gtest/gtest.h>

#include "common/block.h"

namespace t4 {
namespace {

// Checks how a table of named fields becomes offsets, and how a block of characters is read and
// written through them. The table is turned into a layout at compile time, where a field starts at
// the sum of the widths before it: 2, 3, 7 and 4 give 0, 2, 5 and 12, with 16 in all. The tests
// pass the resulting fields to a block of that size, so a changed width also changes the asserted
// offsets and the expected strings.
constexpr FieldDef SampleFields[] = {
    {"Code", 2},
    {"Count", 3, Kind::Digits},
    {"Value", 7, Kind::Amount, 2},
    {"Rest", 4, Kind::Filler},
};
constexpr auto SampleLayout = makeLayout(SampleFields);
static_assert(SampleLayout.width() == 16);
constexpr Field Value = SampleLayout("Value");
static_assert(Value.offset == 5 && Value.width == 7 && Value.end() == 12);
static_assert(Value.kind == Kind::Amount && Value.decimals == 2);

TEST(Layout, RunTimeLookupMatchesNames) {
  const Field byName[] = {SampleLayout("Code"), SampleLayout("Count"), SampleLayout("Value"),
                          SampleLayout("Rest")};
  const std::size_t offsets[] = {0, 2, 5, 12};
  for (std::size_t i = 0; i < std::size(SampleFields); ++i) {
    const Field f = SampleLayout.at(i);
    EXPECT_EQ(f.offset, offsets[i]) << SampleFields[i].name;
    EXPECT_EQ(f.offset, byName[i].offset);
    EXPECT_EQ(f.width, SampleFields[i].width);
    EXPECT_EQ(f.kind, SampleFields[i].kind);
    EXPECT_EQ(f.decimals, SampleFields[i].decimals);
  }
}

TEST(Field, PartIsRelativeToTheField) {
  // Counted from the start of Value: 5 + 3 is 8. The part keeps the kind of its field.
  const Field p = Value.part(3, 2);
  EXPECT_EQ(p.offset, 8u);
  EXPECT_EQ(p.width, 2u);
  EXPECT_EQ(p.kind, Kind::Amount);
}

TEST(Block, StartsAsSpacesAndStoresPaddedOrCut) {
  Block<16> block;
  EXPECT_EQ(block.view(), std::string(16, ' '));
  EXPECT_TRUE(block.isSpaces(Value));

  block.set(SampleLayout("Code"), "ABCD");  // cut to 2
  block.set(Value, "12");                   // padded to 7
  block.fill(SampleLayout("Rest"), '#');
  EXPECT_EQ(block.view(), "AB   12     ####");
  EXPECT_EQ(block.get(Value), "12     ");
  EXPECT_FALSE(block.isSpaces(Value));

  // Three characters from offset 14 would end at 17, so only X and Y are stored.
  block.put(14, "XYZ");  // stops at the block's end
  EXPECT_EQ(block.view(), "AB   12     ##XY");
  EXPECT_EQ(Block<4>("abcdef").view(), "abcd");
  EXPECT_EQ(Block<4>("ab").view(), "ab  ");
}

TEST(Block, SpanWritesThroughToTheField) {
  Block<16> block;
  // The span is the block's own storage; the middle character is not written and stays a space.
  auto digits = block.span(SampleLayout("Count"));
  ASSERT_EQ(digits.size(), 3u);
  digits[0] = '7';
  digits[2] = '9';
  EXPECT_EQ(block.view(), "  7 9           ");
}

TEST(Padding, CutsOrPads) {
  EXPECT_EQ(padded("abc", 5), "abc  ");
  EXPECT_EQ(padded("abcdef", 3), "abc");
  EXPECT_TRUE(allSpaces("   "));
  EXPECT_TRUE(allSpaces(""));
  EXPECT_FALSE(allSpaces("  x"));
}

}  // namespace
}  // namespace t4
