// Where captions go, on small forms with widths given in points.
#include "platform/preview/caption_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace t4::preview {
namespace {

// Columns of 10 points from x = 20; a 3-line form; 2 points of gap.
constexpr CaptionGrid Grid{300, 20, 10, 3, 2};

struct Expected {
  CaptionPlace place;
  int line;
  double x;
  double scale;
};

struct LayoutCase {
  const char* name;
  std::vector<FieldCaption> fields;
  std::vector<double> widths;
  std::vector<Expected> expected;
  friend void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class CaptionLayoutCases : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(CaptionLayoutCases, PlaceEachCaption) {
  const auto& c = GetParam();
  const auto placed = layOutCaptions(c.fields, c.widths, Grid);
  ASSERT_EQ(placed.size(), c.expected.size());
  for (std::size_t k = 0; k < placed.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(placed[k].place, c.expected[k].place);
    EXPECT_EQ(placed[k].line, c.expected[k].line);
    EXPECT_DOUBLE_EQ(placed[k].x, c.expected[k].x);
    EXPECT_DOUBLE_EQ(placed[k].scale, c.expected[k].scale);
    EXPECT_DOUBLE_EQ(placed[k].width, c.widths[k] * c.expected[k].scale);
  }
}

using P = CaptionPlace;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CaptionLayoutCases,
    ::testing::Values(
        // Fields on line 1 of 3: line 2 is free, so the captions go below, from each field's
        // first position.
        LayoutCase{"BelowInAFreeLine", {{1, 1, 5, "a"}, {1, 7, 5, "b"}}, {40, 40}, {{P::Below, 2, 20, 1}, {P::Below, 2, 80, 1}}},
        // Line 3 is printed: a field on line 2 takes its caption above, on line 1.
        LayoutCase{"AboveWhenTheLineBelowIsPrinted", {{2, 1, 5, "a"}, {3, 1, 5, "b"}}, {30, 30}, {{P::Above, 1, 20, 1}, {P::After, 3, 72, 1}}},
        // 58 points before the next field: a caption of 60 is narrowed to 58 (0.9 allowed).
        LayoutCase{"NarrowedToKeepClearOfTheNextField", {{1, 1, 6, "a"}, {1, 7, 3, "b"}}, {60, 20}, {{P::Below, 2, 20, 58.0 / 60}, {P::Below, 2, 80, 1}}},
        // Nowhere clear of the next field: it reaches under it, and the next one goes after.
        LayoutCase{"UnderTheNextFieldWhenNothingElseIsLeft", {{1, 1, 2, "a"}, {1, 4, 2, "b"}}, {60, 30}, {{P::Below, 2, 20, 1}, {P::After, 1, 72, 1}}},
        // Every line printed across the page: before each field, into the margin.
        LayoutCase{"BeforeTheFieldIntoTheMargin", {{1, 3, 26, "a"}, {2, 3, 26, "b"}, {3, 3, 26, "c"}}, {10, 10, 10}, {{P::Before, 1, 28, 1}, {P::Before, 2, 28, 1}, {P::Before, 3, 28, 1}}},
        // Wider than the page: squeezed below its field, up to the next field.
        LayoutCase{"SqueezedWhenNothingFits", {{1, 2, 3, "a"}, {1, 6, 3, "b"}}, {300, 5}, {{P::Below, 2, 30, 38.0 / 300}, {P::Below, 2, 70, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

}  // namespace
}  // namespace t4::preview
