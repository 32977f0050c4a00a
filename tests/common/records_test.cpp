// The records and parameter blocks against their required layouts.
#include "common/records.h"

#include <gtest/gtest.h>

#include <string>

#include "common/amount.h"

namespace t4 {
namespace {

// Checks the field tables of the T4 record and the parameter blocks against positions written out
// by hand. The expected tables hold offsets as plain numbers, not sums of widths, so a field that
// is widened, moved or left out shows up at its own row and at those after it. The T4 table is
// walked by a shared helper, while the smaller blocks are checked in their own tests. A further
// test fills a whole record through the layout and compares it with text built from the widths.
struct Expected {
  std::string_view name;
  std::size_t offset;
  std::size_t width;
  Kind kind;
};

// The T4 information record, field by field.
constexpr Expected T4Record[] = {
    {"Key", 0, 5, Kind::Text},
    {"Surname", 5, 19, Kind::Text},
    {"FirstName", 24, 15, Kind::Text},
    {"SecondInitial", 39, 1, Kind::Text},
    {"Sin", 40, 11, Kind::Text},
    {"Address1", 51, 25, Kind::Text},
    {"Address2", 76, 25, Kind::Text},
    {"Address3", 101, 25, Kind::Text},
    {"PostCode", 126, 7, Kind::Text},
    {"UicExempt", 133, 2, Kind::Text},
    {"CppExempt", 135, 2, Kind::Text},
    {"GrossPay", 137, 9, Kind::Amount},
    {"Tax", 146, 9, Kind::Amount},
    {"UicPremiums", 155, 7, Kind::Amount},
    {"UicInsurable", 162, 9, Kind::Amount},
    {"CanadaPension", 171, 7, Kind::Amount},
    {"CppPensionable", 178, 9, Kind::Amount},
    {"QuebecPension", 187, 7, Kind::Amount},
    {"ReservedAmount2", 194, 9, Kind::Amount},
    {"Board", 203, 9, Kind::Amount},
    {"Housing", 212, 9, Kind::Amount},
    {"Auto", 221, 9, Kind::Amount},
    {"LoanInterest", 230, 9, Kind::Amount},
    {"MedicalTravel", 239, 9, Kind::Amount},
    {"OtherTravel", 248, 9, Kind::Amount},
    {"OtherBenefits", 257, 9, Kind::Amount},
    {"Commissions", 266, 9, Kind::Amount},
    {"DpspPayments", 275, 9, Kind::Amount},
    {"CharitableDonations", 284, 9, Kind::Amount},
    {"UnionDues", 293, 9, Kind::Amount},
    {"RppContributions", 302, 9, Kind::Amount},
    {"RppNumber", 311, 12, Kind::Text},
    {"Filler", 323, 27, Kind::Filler},
    {"StoredTail", 350, 5, Kind::Filler},
};

// Both counts are deduced from the arguments and compared first, so the loop does not run past the
// shorter table. A failed ASSERT returns from this helper only, not from the test that calls it.
template <std::size_t Count, std::size_t N>
void expectLayout(const Layout<Count>& layout, const Expected (&expected)[N]) {
  ASSERT_EQ(Count, N);
  for (std::size_t i = 0; i < N; ++i) {
    const Field f = layout.at(i);
    // Adds the field's name to any failure in this pass of the loop, which would otherwise show
    // only numbers.
    SCOPED_TRACE(std::string(expected[i].name));
    EXPECT_EQ(layout.defs[i].name, expected[i].name);
    EXPECT_EQ(f.offset, expected[i].offset);
    EXPECT_EQ(f.width, expected[i].width);
    EXPECT_EQ(f.kind, expected[i].kind);
    // Amount fields of this record have two decimals, and fields of other kinds have none.
    EXPECT_EQ(f.decimals, f.kind == Kind::Amount ? 2 : 0);
  }
}

TEST(T4InformationRecord, FieldsLieWhereTheRecordHasThem) {
  expectLayout(T4InformationLayout, T4Record);
  EXPECT_EQ(t4_record::GrossPay.offset, 137u);
  EXPECT_EQ(t4_record::RppNumber.offset, 311u);
  EXPECT_EQ(t4_record::Filler.offset, 323u);
  // The working copy ends where StoredTail begins, at 350, so it leaves out the last five
  // characters of the 355.
  EXPECT_EQ(t4_record::WorkingCopy.width, 350u);
}

// A record as the maintenance unit makes it: zeros in the eighteen maintained amounts, spaces
// elsewhere; both reserved amounts read as zero.
TEST(T4InformationRecord, NewRecordOfZerosAndSpaces) {
  T4InformationRecord record;
  for (std::size_t i = 0; i < T4InformationLayout.defs.size(); ++i) {
    const Field f = T4InformationLayout.at(i);
    const std::string_view name = T4InformationLayout.defs[i].name;
    // Of the twenty amount fields these two are passed over and keep the spaces that a new record
    // starts with.
    if (f.kind == Kind::Amount && name != "CppPensionable" && name != "ReservedAmount2")
      record.fill(f, '0');
  }
  record.set(t4_record::Key, "AB");

  // The names give the integer digits: seven or five, with two decimals, make 9 or 7 characters.
  const std::string amounts7 = "000000000";
  const std::string amounts5 = "0000000";
  const std::string blank9(9, ' ');
  // Follows the order of the fields: the key takes 5 characters and 132 spaces lead up to GrossPay
  // at 137. The first blank9 is CppPensionable and the second is ReservedAmount2, each after a
  // 7-character pension amount.
  const std::string expected = "AB   " + std::string(132, ' ') + amounts7 + amounts7 + amounts5 +
                               amounts7 + amounts5 + blank9 + amounts5 + blank9 + amounts7 +
                               amounts7 + amounts7 + amounts7 + amounts7 + amounts7 + amounts7 +
                               amounts7 + amounts7 + amounts7 + amounts7 + amounts7 +
                               std::string(12 + 27 + 5, ' ');
  // Checks the length of the expected text first, so that a slip in the sum above is not taken for
  // a fault of the record.
  ASSERT_EQ(expected.size(), T4RecordLength);
  EXPECT_EQ(record.view(), expected);
  EXPECT_TRUE(amountOf(record, t4_record::CppPensionable).isZero());
  EXPECT_TRUE(amountOf(record, t4_record::ReservedAmount2).isZero());
}

constexpr Expected NumberFix[] = {
    {"AmountText", 0, 17, Kind::Text},
    {"IntegerDigitsAllowed", 17, 2, Kind::Digits},
    {"DecimalDigitsAllowed", 19, 1, Kind::Digits},
    {"ResultFlag", 20, 1, Kind::Text},
    {"EditedAmount", 21, 16, Kind::Text},
    {"SignCharacter", 37, 1, Kind::Text},
    {"AmountDigits", 38, 14, Kind::Amount},
};

TEST(NumberFixBlock, FieldsInOrder) {
  // Must stop the test on a mismatch, since the loop uses the same index for both tables.
  ASSERT_EQ(NumberFixLayout.defs.size(), std::size(NumberFix));
  for (std::size_t i = 0; i < std::size(NumberFix); ++i) {
    SCOPED_TRACE(std::string(NumberFix[i].name));
    EXPECT_EQ(NumberFixLayout.at(i).offset, NumberFix[i].offset);
    EXPECT_EQ(NumberFixLayout.at(i).width, NumberFix[i].width);
  }
  // Four decimals in 14 characters leave ten integer digits.
  EXPECT_EQ(number_fix::AmountDigits.decimals, 4);
  // Format overlays the two digit counts, 2 and 1 characters from offset 17, so both can be
  // handled as one field of 3.
  EXPECT_EQ(number_fix::Format.offset, 17u);
  EXPECT_EQ(number_fix::Format.width, 3u);
}

TEST(AbortBlocks, MessageLinesAndRecord) {
  EXPECT_EQ(abort_block::AbortRoutine.offset, 8u);
  EXPECT_EQ(abort_block::AbortMessageLine(1).offset, 11u);
  EXPECT_EQ(abort_block::AbortMessageLine(10).offset, 11u + 9 * 80);
  EXPECT_EQ(abort_block::AbortMessageLine(10).end(), 811u);
  // Characters from 1: date 1-6, time 7-14, name 15-22, routine 23-25, lines 26-825,
  // outcome 826-834, 16 spaces.
  EXPECT_EQ(abort_record::AbortTime.offset, 6u);
  // Offsets count from 0, one less than the character positions listed above: the name at
  // character 15 has offset 14.
  EXPECT_EQ(abort_record::AbortProgramName.offset, 14u);
  EXPECT_EQ(abort_record::AbortRoutine.offset, 22u);
  EXPECT_EQ(abort_record::AbortMessageLines.offset, 25u);
  // Ten lines of 80 characters after offset 25 put the outcome at 825.
  EXPECT_EQ(abort_record::AbortOutcome.offset, 825u);
  EXPECT_EQ(abort_record::AbortOutcome.width, 9u);
  EXPECT_EQ(request::ScreenName.offset, 2u);
}

}  // namespace
}  // namespace t4
