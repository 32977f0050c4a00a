// Amounts: zoned digits with the sign in the last character, truncation, and the edits.
#include "common/amount.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace t4 {

// Amounts shown as their raw count of ten-thousandths in failure messages.
void PrintTo(const Amount& a, std::ostream* os) {
  *os << a.raw() << "e-4";
}

namespace {

Amount cents(std::int64_t n) {
  return Amount::fromUnits(n, 2);
}

std::string zoned(std::size_t width, int decimals, Amount value) {
  std::string out(width, '#');
  writeZoned(out, decimals, value);
  return out;
}

TEST(Zoned, SignRidesOnTheLastDigit) {
  EXPECT_EQ(zoned(9, 2, cents(-1234)), std::string("00000123") + '\x74');
  EXPECT_EQ(zoned(9, 2, cents(1234)), "000001234");
  EXPECT_EQ(zoned(7, 2, cents(-100)),
            "00001"
            "0p");
  EXPECT_EQ(readZoned(std::string("00000123") + '\x74', 2), cents(-1234));
  EXPECT_EQ(readZoned("000001234", 2), cents(1234));
  EXPECT_EQ(readZoned("0000000000125p", 4), Amount::fromUnits(-1250, 4));
}

TEST(Zoned, ReadsLowFourBits) {
  EXPECT_TRUE(readZoned("         ", 2).isZero());
  EXPECT_EQ(readZoned("   12", 2), cents(12));
  EXPECT_EQ(readZoned("", 2), Amount());
}

TEST(Zoned, HighDigitsDroppedExtraDecimalsTruncated) {
  EXPECT_EQ(zoned(9, 2, cents(1234567891)), "234567891");
  EXPECT_EQ(zoned(9, 2, Amount::fromUnits(123459, 4)), "000001234");
  EXPECT_EQ(zoned(9, 2, Amount::fromUnits(-123459, 4)), std::string("00000123") + '\x74');
  // Nothing left of a negative value: a plain zero, no sign.
  EXPECT_EQ(zoned(7, 2, cents(-100000000)), "0000000");
}

TEST(Amount, ArithmeticAndTruncation) {
  EXPECT_EQ(cents(1234) + cents(-34), cents(1200));
  EXPECT_EQ(cents(1234) - cents(1300), cents(-66));
  EXPECT_EQ(Amount::fromUnits(-123459, 4).truncated(2), cents(-1234));
  EXPECT_EQ(cents(123456789).keepIntegerDigits(5), cents(3456789));
  EXPECT_EQ(cents(-1234).magnitude(), cents(1234));
  EXPECT_EQ(cents(1234).units(0), 12);
  EXPECT_LT(cents(-1), Amount());
}

struct EditCase {
  const char* name;
  Amount value;
  AmountEdit edit;
  std::string_view shown;
};

constexpr AmountEdit Plain72{7, 2};
constexpr AmountEdit Signed72{7, 2, true, AmountEdit::Sign::Trailing};
constexpr AmountEdit BlankZero72{7, 2, true, AmountEdit::Sign::None, true};
constexpr AmountEdit DigitsOnly72{7, 2, false};

class Edits : public testing::TestWithParam<EditCase> {};

TEST_P(Edits, Shown) {
  const EditCase& c = GetParam();
  EXPECT_EQ(editAmount(c.value, c.edit), c.shown);
  EXPECT_EQ(c.shown.size(), static_cast<std::size_t>(c.edit.width()));
}

const EditCase kEdits[] = {
    {"LeadingZerosAsSpaces", cents(1234), Plain72, "     12.34"},
    {"BelowOneNoDigitBeforePoint", cents(50), Plain72, "       .50"},
    {"ZeroNotBlanked", cents(0), Plain72, "       .00"},
    {"MagnitudeOnly", cents(-1234), Plain72, "     12.34"},
    {"Full", cents(999999999), Plain72, "9999999.99"},
    {"HighDigitsDropped", cents(1234567891), Plain72, "2345678.91"},
    {"DecimalsTruncated", Amount::fromUnits(123459, 4), Plain72, "     12.34"},
    {"BlankWhenZero", cents(0), BlankZero72, "          "},
    {"BlankWhenZeroNonZero", cents(1), BlankZero72, "       .01"},
    {"TrailingMinus", cents(-1234), Signed72, "     12.34-"},
    {"TrailingSpace", cents(1234), Signed72, "     12.34 "},
    {"DigitsOnly", cents(1234), DigitsOnly72, "     1234"},
    {"DigitsOnlyBelowOne", cents(5), DigitsOnly72, "       05"},
    {"NoDecimals", cents(1299), AmountEdit{5, 0, false}, "   12"},
    {"FourDecimals", Amount::fromUnits(125, 1), AmountEdit{10, 4}, "        12.5000"},
};

INSTANTIATE_TEST_SUITE_P(Amount, Edits, testing::ValuesIn(kEdits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Counts, RightAlignedOrZeroPadded) {
  EXPECT_EQ(editCount(0, 4), "   0");
  EXPECT_EQ(editCount(42, 4), "  42");
  EXPECT_EQ(editCount(123456, 4), "3456");
  EXPECT_EQ(zeroPadded(7, 2), "07");
  EXPECT_EQ(zeroPadded(1992, 2), "92");
  EXPECT_EQ(zeroPadded(0, 3), "000");
}

}  // namespace
}  // namespace t4
