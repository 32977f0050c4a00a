// Amounts: zoned digits with the sign in the last character, truncation, and the edits.
#include "common/amount.h"

#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace t4 {

// Amounts shown as their raw count of ten-thousandths in failure messages.
void PrintTo(const Amount& a, std::ostream* os) {
  *os << a.raw() << "e-4";
}

namespace {

// Hundredths as an Amount: cents(1234) is 12.34, which has the raw count 123400 because raw counts
// are in ten-thousandths.
Amount cents(std::int64_t n) {
  return Amount::fromUnits(n, 2);
}

// Starts from '#' so that a position which writeZoned leaves untouched shows up in the comparison.
// The width reaches writeZoned only as the size of the string.
std::string zoned(std::size_t width, int decimals, Amount value) {
  std::string out(width, '#');
  writeZoned(out, decimals, value);
  return out;
}

TEST(Zoned, SignRidesOnTheLastDigit) {
  // A negative value has 0x40 added to its last digit: '4' is 0x34 and becomes 0x74. In the same
  // way a last digit of 0 becomes 0x70, the 'p' below.
  EXPECT_EQ(zoned(9, 2, cents(-1234)), std::string("00000123") + '\x74');
  EXPECT_EQ(zoned(9, 2, cents(1234)), "000001234");
  EXPECT_EQ(zoned(7, 2, cents(-100)),
            "00001"
            "0p");
  EXPECT_EQ(readZoned(std::string("00000123") + '\x74', 2), cents(-1234));
  EXPECT_EQ(readZoned("000001234", 2), cents(1234));
  // Fourteen characters with four decimals: the digits end in 125 and the 'p' is a 0 with the
  // sign, so the value is -0.1250.
  EXPECT_EQ(readZoned("0000000000125p", 4), Amount::fromUnits(-1250, 4));
}

TEST(Zoned, ReadsLowFourBits) {
  // A space is 0x20, whose low four bits are 0, so blank fields and leading blanks read as zero
  // digits.
  EXPECT_TRUE(readZoned("         ", 2).isZero());
  EXPECT_EQ(readZoned("   12", 2), cents(12));
  // Nothing is carried to the digit on the left: the six characters give 0, 1, 2, 3, 4 and 5,
  // hence 12345.
  EXPECT_EQ(readZoned(":;<=>?", 0), Amount::fromUnits(12345, 0));  // 10 to 15 read as 0 to 5
  EXPECT_EQ(readZoned("", 2), Amount());
}

TEST(Zoned, HighDigitsDroppedExtraDecimalsTruncated) {
  // Ten digits into nine positions: the leading 1 is lost without an error.
  EXPECT_EQ(zoned(9, 2, cents(1234567891)), "234567891");
  // 12.3459 loses its last two decimals and is not rounded, which would give 1235.
  EXPECT_EQ(zoned(9, 2, Amount::fromUnits(123459, 4)), "000001234");
  EXPECT_EQ(zoned(9, 2, Amount::fromUnits(-123459, 4)), std::string("00000123") + '\x74');
  // Nothing left of a negative value: a plain zero, no sign.
  EXPECT_EQ(zoned(7, 2, cents(-100000000)), "0000000");
}

TEST(Amount, ArithmeticAndTruncation) {
  EXPECT_EQ(cents(1234) + cents(-34), cents(1200));
  EXPECT_EQ(cents(1234) - cents(1300), cents(-66));
  // The cut goes toward zero for negative values too: -12.3459 becomes -12.34, where rounding down
  // would give -12.35.
  EXPECT_EQ(Amount::fromUnits(-123459, 4).truncated(2), cents(-1234));
  // 1234567.89 keeps its five lowest integer digits and both decimals: 34567.89.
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

// The members are integer positions, decimals, point, sign and blankWhenZero. Seven positions, a
// point and two decimals make 10 characters; a trailing sign makes 11, and leaving out the point
// makes 9.
constexpr AmountEdit Plain72{7, 2};
constexpr AmountEdit Signed72{7, 2, true, AmountEdit::Sign::Trailing};
constexpr AmountEdit BlankZero72{7, 2, true, AmountEdit::Sign::None, true};
constexpr AmountEdit DigitsOnly72{7, 2, false};

class Edits : public testing::TestWithParam<EditCase> {};

TEST_P(Edits, Shown) {
  const EditCase& c = GetParam();
  EXPECT_EQ(editAmount(c.value, c.edit), c.shown);
  // Holds width() to the text written out in the table, so the two cannot drift apart.
  EXPECT_EQ(c.shown.size(), static_cast<std::size_t>(c.edit.width()));
}

const EditCase EditCases[] = {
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

// Uses the case's name in place of its index in the test name. GoogleTest needs these names to be
// unique and made of letters and digits, so a new case must keep to that.
INSTANTIATE_TEST_SUITE_P(Amount, Edits, testing::ValuesIn(EditCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The edit written out the long way, from the decimal text of the value: the oracle for every
// shape of edit over values of every length.
std::string longhandEdit(Amount value, const AmountEdit& e) {
  // Integer division drops the extra decimals toward zero: raw 123459 at two decimals is divided
  // by 100 and gives 1234.
  const std::int64_t units = value.raw() / Amount::pow10(Amount::Scale - e.decimals);
  // The negation is done unsigned because the lowest 64-bit value has no positive counterpart in
  // the signed type.
  std::uint64_t magnitude =
      units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
  std::uint64_t limit = 1;
  for (int i = 0; i < e.integerPositions + e.decimals; ++i) limit *= 10;
  // High digits go before the tests for blank and for the sign, so a value whose remaining digits
  // are all 0 counts as zero in both.
  magnitude %= limit;
  if (e.blankWhenZero && magnitude == 0)
    return std::string(static_cast<std::size_t>(e.width()), ' ');
  std::string digits = std::to_string(magnitude);
  // Pads to the full count of positions: 5 in a 7.2 edit becomes 000000005. The subtraction cannot
  // wrap, since the magnitude is below the limit and there is at least one position.
  digits.insert(0, static_cast<std::size_t>(e.integerPositions + e.decimals) - digits.size(), '0');
  std::string integer = digits.substr(0, static_cast<std::size_t>(e.integerPositions));
  // Only zeros before the first other integer digit become spaces; 0001050 keeps its inner and
  // last zeros, and the decimals are not touched.
  for (char& c : integer) {
    if (c != '0') break;
    c = ' ';
  }
  std::string shown = integer + (e.point ? "." : "") + digits.substr(integer.size());
  if (e.sign == AmountEdit::Sign::Trailing) shown += units < 0 && magnitude != 0 ? '-' : ' ';
  return shown;
}

// Compares 580 values in each of 560 shapes.
TEST(Edits, EveryShapeAgreesWithTheLonghandEdit) {
  std::vector<Amount> values;
  std::int64_t power = 1;
  for (int digits = 0; digits <= 17; ++digits, power *= 10) {
    // Values around each power of ten, such as 99, 100 and 101, sit where the number of digits
    // changes. The largest, 9 * 10^17 + 7, still fits 64 bits.
    for (std::int64_t v : {power, power - 1, power + 1, 5 * power, power * 9 + 7})
      for (int sign : {1, -1}) values.push_back(Amount::fromRaw(sign * v));
  }
  // The seed is fixed and the numbers are taken with % instead of a library distribution, so a
  // failure comes back with the same values everywhere.
  std::mt19937_64 random(1992);
  for (int i = 0; i < 400; ++i) {
    // The length is drawn first so that short values turn up as often as long ones; a single draw
    // up to 10^17 would hardly ever give a short one.
    const int digits = static_cast<int>(random() % 18);
    std::int64_t v =
        static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(Amount::pow10(digits) + 1));
    values.push_back(Amount::fromRaw(random() % 2 ? v : -v));
  }
  for (int positions = 1; positions <= 14; ++positions)
    for (int decimals = 0; decimals <= 4; ++decimals)
      for (bool point : {true, false})
        for (auto sign : {AmountEdit::Sign::None, AmountEdit::Sign::Trailing})
          for (bool blank : {false, true}) {
            const AmountEdit edit{positions, decimals, point, sign, blank};
            for (Amount v : values)
              ASSERT_EQ(editAmount(v, edit), longhandEdit(v, edit))
                  << v.raw() << "e-4 in " << positions << "." << decimals << " point " << point
                  << " sign " << (sign == AmountEdit::Sign::Trailing) << " blank " << blank;
          }
}

// Unlike an edit, the plain form has no padding, puts a minus in front and keeps a 0 before the
// point: 0.05, not .05. Extra decimals are cut, and with no decimals there is no point.
TEST(Amount, PlainAmountsAreDecimalsWithTheirDecimals) {
  const std::pair<Amount, std::string> cases[] = {
      {Amount::fromUnits(4250000, 2), "42500.00"},  {Amount{}, "0.00"},
      {Amount::fromUnits(-1234, 2), "-12.34"},      {Amount::fromUnits(5, 2), "0.05"},
      {Amount::fromUnits(-5, 2), "-0.05"},          {Amount::fromRaw(123456), "12.34"},
      {Amount::fromUnits(99999999, 2), "999999.99"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(plainAmount(value, 2), text) << text;
  EXPECT_EQ(plainAmount(Amount::fromUnits(7, 0), 0), "7");
}

TEST(Counts, RightAlignedOrZeroPadded) {
  EXPECT_EQ(editCount(0, 4), "   0");
  EXPECT_EQ(editCount(42, 4), "  42");
  // A count too long for its width keeps its low digits, as 1992 does in two positions below.
  EXPECT_EQ(editCount(123456, 4), "3456");
  EXPECT_EQ(zeroPadded(7, 2), "07");
  EXPECT_EQ(zeroPadded(1992, 2), "92");
  EXPECT_EQ(zeroPadded(0, 3), "000");
}

}  // namespace
}  // namespace t4
