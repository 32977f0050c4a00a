// FIXNUMBR: one table of typed texts and formats, each checked on every field of the block.
#include "numbers/fixnumbr.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace t4 {
namespace {

// Runs FIXNUMBR on typed amounts and checks every field it leaves behind. The routine works in
// place on one NumberFixBlock: the caller sets the text and the format, and the call writes the
// flag, edited amount, sign and digits and may also change the text and format. Each table row
// becomes one run of the parameterized test on a new block filled with '#'. A separate test calls
// twice on the same block, to show that nothing carries over.
struct FixCase {
  const char* name;
  // Position matters as well as content. Under format 042 nothing after the ninth character
  // counts: "   1234.56" gives 1234.50, because the 6 is the tenth, and 55 typed after nine blanks
  // gives zero.
  std::string_view text;         // AmountText as the caller fills it (padded to 17)
  // Two digits give the integer places and one the decimals, so "072" allows seven and two. "000"
  // gives 12.5 the same result as "104". Formats "112" and "105" are refused with 'S' and blank
  // results, but a blank text is settled before the format is looked at, so "112" then passes
  // unflagged.
  std::string_view format;       // IntegerDigitsAllowed and DecimalDigitsAllowed
  // '*' marks characters that cannot be read or too many decimals, 'S' too many integer digits or
  // a refused format, and '*' wins when both apply. A flagged call can still deliver an amount:
  // 12.345 under "072" gives 12.34, cut and not rounded.
  char resultFlag;               // ResultFlag
  // Ten integer places, the point, then the decimals with the minus directly after the last one
  // shown: "12.00-" under "072", "12.5000-" under "104". A zero amount is all blanks, while a
  // blank text leaves just the point. The test for zero uses all four stored decimals, so -.001
  // under "072" shows ".00-".
  std::string_view edited;       // EditedAmount, all 16 characters
  // The sign found at the front outranks one behind, so "+12-" is positive with '+'. A matched
  // pair of parentheses becomes '-', while a single one is stored as typed and leaves the amount
  // positive.
  char sign;                     // SignCharacter
  // Ten integer digits and four decimals without a point. A negative amount carries its sign in
  // the last character, where 'p' is 0 with a minus, so -12 is "0000000012000p". A typed 'p' in
  // the fourth decimal therefore also makes the amount negative, though SignCharacter stays blank.
  // Past ten integer digits the high ones are lost: 12345678901 keeps 2345678901.
  std::string_view digits;       // AmountDigits, all 14 characters
  // Once an amount has been converted the format is cleared to "000", even if the call was flagged
  // for too many digits. It survives a blank text, unreadable characters or a refused format,
  // though "ab4" comes back as "104". A caller must therefore set the format again before each
  // call.
  std::string_view formatAfter;  // the format as the call leaves it
  // A sign is replaced by a blank and the text is not closed up, so "-12" becomes " 12". In "1-2"
  // this leaves a gap between digits, which is then flagged '*'.
  std::string_view textAfter;    // AmountText as the call leaves it (signs taken are blanked)
};

// clang-format off
const FixCase Cases[] = {
  // name                 text                 format  flag  EditedAmount        sign  AmountDigits      format  text after
  {"AllBlank",            "",                  "072",  ' ', "          .     ",  ' ', "00000000000000", "072", ""},
  {"AllBlankBadFormat",   "",                  "112",  ' ', "          .     ",  ' ', "00000000000000", "112", ""},
  {"Decimal072",          "12.5",              "072",  ' ', "        12.50   ",  ' ', "00000000125000", "000", "12.5"},
  {"Decimal104",          "12.5",              "104",  ' ', "        12.5000 ",  ' ', "00000000125000", "000", "12.5"},
  {"DefaultFormat000",    "12.5",              "000",  ' ', "        12.5000 ",  ' ', "00000000125000", "000", "12.5"},
  {"ThreeDecimals",       "12.5",              "053",  ' ', "        12.500  ",  ' ', "00000000125000", "000", "12.5"},
  {"NoDecimalsAllowed",   "12",                "070",  ' ', "        12.0000 ",  ' ', "00000000120000", "000", "12"},
  {"DecimalOverNone",     "12.5",              "070",  '*', "        12.5000 ",  ' ', "00000000125000", "000", "12.5"},
  {"BelowOne",            "0.5",               "072",  ' ', "          .50   ",  ' ', "00000000005000", "000", "0.5"},
  {"LeadingBlanks",       "     7.25",         "072",  ' ', "         7.25   ",  ' ', "00000000072500", "000", "     7.25"},
  {"MinusInFront",        "-12",               "072",  ' ', "        12.00-  ",  '-', "0000000012000p", "000", " 12"},
  {"MinusBehind",         "12-",               "072",  ' ', "        12.00-  ",  '-', "0000000012000p", "000", "12 "},
  {"Parentheses",         "(12)",              "072",  ' ', "        12.00-  ",  '-', "0000000012000p", "000", " 12 "},
  {"ParenthesesDecimals", "(12.5)",            "072",  ' ', "        12.50-  ",  '-', "0000000012500p", "000", " 12.5 "},
  {"MinusFourDecimals",   "-12.5",             "104",  ' ', "        12.5000-",  '-', "0000000012500p", "000", " 12.5"},
  {"FrontSignWins",       "+12-",              "072",  ' ', "        12.00   ",  '+', "00000000120000", "000", " 12 "},
  {"UnclosedParenthesis", "(12",               "072",  ' ', "        12.00   ",  '(', "00000000120000", "000", " 12"},
  {"ClosingOnly",         "12)",               "072",  ' ', "        12.00   ",  ')', "00000000120000", "000", "12 "},
  {"ParenAfterSign",      "(-12",              "072",  '*', "      ( 12.0000 ",  '-', "000000( 120000", "072", "( 12"},
  {"LoneSign",            "-",                 "072",  ' ', "                ",  '-', "00000000000000", "000", ""},
  {"Comma",               "1,234.00",          "072",  '*', "     1,234.0000 ",  ' ', "000001,2340000", "072", "1,234.00"},
  {"Letter",              "12a",               "072",  '*', "       12a.0000 ",  ' ', "000000012a0000", "072", "12a"},
  {"BlankBetween",        "1 2",               "072",  '*', "       1 2.0000 ",  ' ', "00000001 20000", "072", "1 2"},
  {"SignInMiddle",        "1-2",               "072",  '*', "       1 2.0000 ",  '-', "00000001 20000", "072", "1 2"},
  {"SecondPoint",         "1.2.3",             "104",  '*', "       1.2.3000 ",  ' ', "00000001.23000", "104", "1.2.3"},
  {"SignedDigitTyped",    "1.123p",            "104",  '*', "         1.1230-",  ' ', "000000000112" "3p", "000", "1.123p"},
  {"SignedDigitTyped072", "1.123p",            "072",  '*', "         1.12-  ",  ' ', "000000000112" "3p", "000", "1.123p"},
  {"TooManyDecimals",     "12.345",            "072",  '*', "        12.34   ",  ' ', "00000000123450", "000", "12.345"},
  {"MoreThanFourDecimals", "0.123456",         "104",  '*', "          .1234 ",  ' ', "00000000001234", "000", "0.123456"},
  {"FiveDecimals",        "0.12345",           "104",  '*', "          .1234 ",  ' ', "00000000001234", "000", "0.12345"},
  {"EightIntegerDigits",  "12345678",          "072",  'S', "  12345678.00   ",  ' ', "00123456780000", "000", "12345678"},
  {"SevenIntegerDigits",  "1234567",           "072",  ' ', "   1234567.00   ",  ' ', "00012345670000", "000", "1234567"},
  {"TooManyBothFlags",    "12345678.123",      "072",  '*', "  12345678.12   ",  ' ', "00123456781230", "000", "12345678.123"},
  {"Zero",                "0",                 "072",  ' ', "                ",  ' ', "00000000000000", "000", "0"},
  {"ZeroDecimals",        "0.00",              "072",  ' ', "                ",  ' ', "00000000000000", "000", "0.00"},
  {"MinusZero",           "-0",                "072",  ' ', "                ",  '-', "00000000000000", "000", " 0"},
  {"NegativeShownAsZero", "-.001",             "072",  '*', "          .00-  ",  '-', "0000000000001p", "000", " .001"},
  {"ScanEndNine",         "   1234.56",        "042",  ' ', "      1234.50   ",  ' ', "00000012345000", "000", "   1234.56"},
  {"BeyondScanEnd",       "         55",       "042",  ' ', "                ",  ' ', "00000000000000", "000", "         55"},
  {"ElevenIntegerFormat", "12",                "112",  'S', "                ",  ' ', "              ", "112", "12"},
  {"FiveDecimalFormat",   "12",                "105",  'S', "                ",  ' ', "              ", "105", "12"},
  {"NonDigitFormat",      "12.5",              "7 2",  ' ', "        12.5000 ",  ' ', "00000000125000", "000", "12.5"},
  {"NonDigitKeptOnStar",  "12a",               "ab4",  '*', "       12a.0000 ",  ' ', "000000012a0000", "104", "12a"},
  {"TrailingPoint",       "12.",               "072",  ' ', "        12.00   ",  ' ', "00000000120000", "000", "12."},
  {"PointOnly",           ".",                 "072",  ' ', "                ",  ' ', "00000000000000", "000", "."},
  {"LargestValue",        "9999999999.9999",   "104",  ' ', "9999999999.9999 ",  ' ', "99999999999999", "000", "9999999999.9999"},
  {"OverTenIntegerDigits", "12345678901",      "104",  'S', "2345678901.0000 ",  ' ', "23456789010000", "000", "12345678901"},
  {"OverTenNegative",     "-12345678901",      "104",  'S', "2345678901.0000-",  '-', "2345678901000p", "000", " 12345678901"},
  {"OverTenFormat072",    "100000000012",      "072",  'S', "        12.00   ",  ' ', "00000000120000", "000", "100000000012"},
  {"OverTenLeadingZeros", "00000001234.5",     "104",  ' ', "      1234.5000 ",  ' ', "00000012345000", "000", "00000001234.5"},
  {"OverTenLetter",       "x1234567890",       "104",  '*', "1234567890.0000 ",  ' ', "12345678900000", "104", "x1234567890"},
  {"OverTenBlankBetween", "1 234567890",       "104",  '*', " 234567890.0000 ",  ' ', " 2345678900000", "104", "1 234567890"},
};
// clang-format on

class FixNumberTable : public testing::TestWithParam<FixCase> {};

TEST_P(FixNumberTable, EveryFieldOfTheBlock) {
  const FixCase& c = GetParam();
  // These check the row itself: a hand-typed value of the wrong width stops here with a clear
  // message, not as a puzzling mismatch further down.
  ASSERT_EQ(c.edited.size(), number_fix::EditedAmount.width);
  ASSERT_EQ(c.digits.size(), number_fix::AmountDigits.width);

  NumberFixBlock block;
  block.fillAll('#');  // results must not depend on what the caller left in them
  // The inputs must be set after the fill, which would otherwise overwrite them.
  block.set(number_fix::AmountText, c.text);
  block.set(number_fix::Format, c.format);
  FIXNUMBR(block);

  // One-character fields are read by offset as a plain char, to compare with the char in the row.
  EXPECT_EQ(block[number_fix::ResultFlag.offset], c.resultFlag);
  EXPECT_EQ(block.get(number_fix::EditedAmount), c.edited);
  EXPECT_EQ(block[number_fix::SignCharacter.offset], c.sign);
  EXPECT_EQ(block.get(number_fix::AmountDigits), c.digits);
  EXPECT_EQ(block.get(number_fix::Format), c.formatAfter);
  // The row holds the text without its trailing blanks, so it is padded to the field's width
  // before the comparison.
  EXPECT_EQ(block.get(number_fix::AmountText), padded(c.textAfter, number_fix::AmountText.width));
}

INSTANTIATE_TEST_SUITE_P(Texts, FixNumberTable, testing::ValuesIn(Cases),
                         [](const testing::TestParamInfo<FixCase>& info) {
                           // The row's name becomes part of the test's name, so it must be unique
                           // and hold only letters, digits or underscores, as GoogleTest requires.
                           return std::string(info.param.name);
                         });

// A second call finds nothing of the first: a negative, flagged result followed by a plain one.
TEST(FixNumber, EachCallStartsAfresh) {
  NumberFixBlock block;
  // The parentheses make this negative, and its eight integer digits exceed the seven allowed by
  // "072", so the flag, sign and digits all hold something that could leak into the next call.
  block.set(number_fix::AmountText, "(12345678.5)");
  block.set(number_fix::Format, "072");
  FIXNUMBR(block);
  // Without a flagged first result the second half would prove nothing, so the test stops here if
  // the flag is not 'S'.
  ASSERT_EQ(block[number_fix::ResultFlag.offset], 'S');

  block.set(number_fix::AmountText, "3");
  // The first call cleared the format to "000". Without this line the second call would show four
  // decimals, 3.0000, and not the two expected below.
  block.set(number_fix::Format, "052");
  FIXNUMBR(block);
  // Everything from the flag to the end of the block is compared at once: 1 flag, 16 edited, 1
  // sign and 14 digit characters. The comparison depends on these fields lying next to each other
  // in this order, with nothing after them.
  EXPECT_EQ(block.view().substr(number_fix::ResultFlag.offset), std::string_view(" "
                                                                                 "         3.00   "
                                                                                 " "
                                                                                 "00000000030000"));
}

}  // namespace
}  // namespace t4
