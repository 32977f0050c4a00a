// The slip print layout: control lines, slips, the summary and the counts, byte for byte.
// Expected lines are written here column by column from the slip's paper layout.
#include "printing/slip_layout.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "printer_bytes.h"
#include "printing/run_totals.h"
#include "support/t4_records.h"

namespace t4::testing {
namespace {

RunSettings settings(std::string_view province, std::string_view company,
                     std::string_view account) {
  RunSettings s;
  s.set(settings::Province, province);
  s.set(settings::CompanyName, company);
  s.set(settings::AccountNumber, account);
  return s;
}

// The writer sends its bytes to `printer` and keeps its line count in `runTotals`, so a test can
// check both after a call, or set the count before one. Members are constructed in the order
// declared, so `writer` must stay below the two objects handed to its constructor.
class SlipLayoutTest : public ::testing::Test {
 protected:
  SlipLayoutTest() : runTotals(InitialRunTotalsLine), writer(printer, runTotals) { printer.open(); }
  // Cuts off the set-up line by its length alone: one line feed, 80 characters and a carriage
  // return, 82 bytes. The content of those bytes is not compared here, and substr throws if fewer
  // were printed, so writeSetupLine has to come first.
  std::string afterSetupLine() { return printer.bytes.substr(setupBytes().size()); }

  RecordingPrinter printer;
  RunTotalsLineBlock runTotals;
  SlipWriter writer;
};

TEST_F(SlipLayoutTest, SetupLineSetsTheFormLengthAndMovesToTheNextForm) {
  writer.writeSetupLine();
  EXPECT_EQ(readable(printer.bytes), readable(setupBytes()));
  EXPECT_EQ(runTotals.text(run_totals::LinesPrintedCount), "0001");
}

TEST_F(SlipLayoutTest, EveryFieldPrintsInItsColumnWithItsEdit) {
  T4InformationRecord r = zeroRecord();
  const std::pair<Field, std::string_view> values[] = {
      {t4_record::Key, "K0001"},
      {t4_record::Surname, "SMITH"},
      {t4_record::FirstName, "JOHN"},
      {t4_record::SecondInitial, "Q"},
      {t4_record::Sin, "123456789"},
      {t4_record::Address1, "1 MAIN ST"},
      {t4_record::Address2, "TORONTO"},
      {t4_record::Address3, "ONTARIO"},
      {t4_record::PostCode, "M5V1A1"},
      {t4_record::UicExempt, "U"},
      {t4_record::CppExempt, "C"},
      {t4_record::RppNumber, "RPP0001"},
      {t4_record::GrossPay, "123456789"},
      {t4_record::Tax, "234567890"},
      {t4_record::UicPremiums, "0012345"},
      {t4_record::UicInsurable, "345678901"},
      {t4_record::CanadaPension, "0023456"},
      {t4_record::CppPensionable, "999999999"},
      {t4_record::QuebecPension, "0034567"},
      {t4_record::ReservedAmount2, "456789012"},
      {t4_record::Board, "000010000"},
      {t4_record::Housing, "000002050"},
      {t4_record::Auto, "000300000"},
      {t4_record::LoanInterest, "000000123"},
      {t4_record::MedicalTravel, "000000100"},
      {t4_record::OtherTravel, "000000200"},
      {t4_record::OtherBenefits, "567890123"},
      {t4_record::Commissions, "678901234"},
      {t4_record::DpspPayments, "000045600"},
      {t4_record::CharitableDonations, "000007800"},
      {t4_record::UnionDues, "000000900"},
      {t4_record::RppContributions, "001234500"},
  };
  for (const auto& [field, text] : values) r.set(field, text);
  writer.writeSetupLine();
  writer.printSlip(r, settings("Ont.", "ACME WIDGETS LTD", "AB1234567"));
  EXPECT_EQ(readable(afterSetupLine()),
            readable(expectedSlip({
                {1, 1, "123456789"},  {1, 11, " 234.56"},   {1, 18, " 34567"},
                {1, 25, " 123.45"},   {1, 32, " 1234500"},  {1, 41, "345678.90"},
                {1, 51, "45678901"},  {1, 60, "56789012"},  {1, 69, "C "},
                {1, 72, "U "},        {2, 12, "   12050"},  {2, 21, "     300"},
                {2, 30, "  300000"},  {2, 38, "      123"}, {2, 56, "567890123"},
                {2, 65, "789012.34"}, {3, 1, "    9.00"},   {3, 10, "   78.00"},
                {3, 27, "RPP0001"},   {3, 38, "  456.00"},  {3, 47, "Ont."},
                {3, 53, "123456789"}, {5, 2, "SMITH"},      {5, 21, "JOHN"},
                {5, 37, "Q"},         {6, 2, "1 MAIN ST"},  {6, 43, "ACME WIDGETS LTD"},
                {7, 2, "TORONTO"},    {8, 2, "ONTARIO"},    {8, 43, "AB1234567"},
                {8, 59, "K0001"},     {9, 2, "M5V1A1"},
            })));
  // One set-up line and ten slip lines; blank lines count too.
  EXPECT_EQ(runTotals.text(run_totals::LinesPrintedCount), "0011");
}

// One edge of the slip edits: what the record holds and what prints.
struct SlipCase {
  // Shown when a case fails, and also read by the test: a name starting with "all" selects the
  // province "Que.".
  std::string name;
  // Fields set over a zero record, so an amount not named here is zero and prints as blanks.
  std::vector<std::pair<Field, std::string>> record;
  std::vector<Placed> printed;
};

// Each case changes a few fields of a zero record and lists what is left to see on the slip. For
// the sum that loses its high digits, 999999999 + 100 = 1000000099, and the 8 columns keep
// 00000099, printed as 99 after six spaces. For the signed sums, 10000 - 3000 gives 7000, while
// -10000 + 3000 gives -7000, which also prints as 7000.
TEST_F(SlipLayoutTest, EdgesOfTheSlipEdits) {
  const std::string surname19 = "ABCDEFGHIJKLMNOPQRS";
  // clang-format off
  const SlipCase cases[] = {
      {"millions dropped by the pointed field", {{t4_record::GrossPay, "765432100"}, {t4_record::Tax, "765432100"}}, {{1, 1, "765432100"}, {1, 41, "654321.00"}}},
      {"ten thousands dropped by 4 integer positions", {{t4_record::UicPremiums, "5432100"}, {t4_record::QuebecPension, "5432100"}}, {{1, 25, "4321.00"}, {1, 18, "432100"}}},
      {"cents alone", {{t4_record::GrossPay, "000000005"}, {t4_record::Tax, "000000005"}}, {{1, 1, "       05"}, {1, 41, "      .05"}}},
      {"negative amounts print their magnitude", {{t4_record::GrossPay, negative("000012345")}, {t4_record::Tax, negative("000012345")}, {t4_record::UnionDues, negative("000000001")}}, {{1, 1, "    12345"}, {1, 41, "   123.45"}, {3, 1, "     .01"}}},
      {"a 19-character surname and a 12-character RPP number lose their last character", {{t4_record::Surname, surname19}, {t4_record::RppNumber, "RP1234567890"}}, {{5, 2, surname19.substr(0, 18)}, {3, 27, "RP123456789"}}},
      {"board zero and housing 7654321.00", {{t4_record::Board, "000000000"}, {t4_record::Housing, "765432100"}}, {{2, 12, "65432100"}}},
      {"line 2 sums are formed with their signs", {{t4_record::Board, "000010000"}, {t4_record::Housing, negative("000003000")}, {t4_record::MedicalTravel, negative("000010000")}, {t4_record::OtherTravel, "000003000"}}, {{2, 12, "    7000"}, {2, 21, "    7000"}}},
      {"a line 2 sum loses its high digits after adding", {{t4_record::MedicalTravel, "999999999"}, {t4_record::OtherTravel, "000000100"}}, {{2, 21, "      99"}}},
      {"amounts of spaces count as zero", {{t4_record::ReservedAmount2, "         "}, {t4_record::GrossPay, "         "}}, {}},
      {"all amounts zero: only flags, RPP number, province and SIN on lines 1 to 3", {{t4_record::CppExempt, "Y"}, {t4_record::UicExempt, "N"}, {t4_record::RppNumber, "R-77"}, {t4_record::Sin, "123 456 789"}}, {{1, 69, "Y"}, {1, 72, "N"}, {3, 27, "R-77"}, {3, 47, "Que."}, {3, 53, "123 456 789"}}},
  };
  // clang-format on
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    T4InformationRecord r = zeroRecord();
    for (const auto& [field, text] : c.record) r.set(field, text);
    // A printer, totals line and writer per case, in place of the fixture's, so that neither bytes
    // nor line count carry over from the case before.
    RecordingPrinter out;
    out.open();
    RunTotalsLineBlock totals(InitialRunTotalsLine);
    SlipWriter slipWriter(out, totals);
    // Raises the line count from 0 to 1. With the count still at zero, the slip's first line would
    // take one line feed instead of the form feed that expectedSlip assumes by default.
    slipWriter.writeSetupLine();
    slipWriter.printSlip(r, settings(c.name.starts_with("all") ? "Que." : "", "", ""));
    EXPECT_EQ(readable(out.bytes.substr(setupBytes().size())), readable(expectedSlip(c.printed)));
  }
}

// The first line of a slip takes one line feed when the count has wrapped to zero.
TEST_F(SlipLayoutTest, FirstLineAfterTheCountWraps) {
  // Two counts around the wrap. From 9998 the set-up line gives 9999, and the ten slip lines end
  // at 0009. The count is 0000 after the first of them, yet the second line keeps its three line
  // feeds: a zero count matters to the first line alone.
  runTotals.set(run_totals::LinesPrintedCount, "9998");
  writer.writeSetupLine();
  EXPECT_EQ(runTotals.text(run_totals::LinesPrintedCount), "9999");
  writer.printSlip(zeroRecord(), settings("", "", ""));  // 9999: still a form feed
  EXPECT_EQ(runTotals.text(run_totals::LinesPrintedCount), "0009");
  // Set again because the first slip left 0009, from which the set-up line would not wrap.
  runTotals.set(run_totals::LinesPrintedCount, "9999");
  writer.writeSetupLine();  // wraps to 0000
  EXPECT_EQ(runTotals.text(run_totals::LinesPrintedCount), "0000");
  writer.printSlip(zeroRecord(), settings("", "", ""));
  // The printer was never emptied, so both set-up lines and both slips are compared in one piece;
  // just the last slip starts with a single line feed.
  EXPECT_EQ(readable(printer.bytes),
            readable(setupBytes() + expectedSlip({}) + setupBytes() + expectedSlip({}, OneLine)));
  EXPECT_EQ(runTotals.text(run_totals::LinesPrintedCount), "0010");
}

TEST_F(SlipLayoutTest, ResetLineAndSummaryLine) {
  RunTotalAmounts totals;
  T4InformationRecord r = zeroRecord();
  r.set(t4_record::GrossPay, "000123456");
  r.set(t4_record::Tax, "000000100");
  r.set(t4_record::UicInsurable, "012345678");
  totals.add(r);
  runTotals.set(run_totals::RecordsReadCount, "0007");
  runTotals.set(run_totals::LinesPrintedCount, "0042");
  // The insurable total goes out on this line as ten digits without a point; the summary line has
  // no place for it.
  writer.writeResetLine(totals.uicInsurableTotal());
  // Must come before writeSummaryLine, which prints the block as it stands. It fills in the four
  // amounts and leaves the counts alone, so the 0007 set above still prints.
  totals.editInto(runTotals);
  writer.writeSummaryLine();
  EXPECT_EQ(
      readable(printer.bytes),
      readable(resetBytes("0012345678") + summaryBytes("RCDS IN0007 T4LNS0043 GROSS    1234.56"
                                                       " TAX      1.00 UIC     .00 CPP     .00")));
  // The reset line raised 0042 to 0043. The summary shows that number and is itself counted
  // afterwards, giving 0044.
  EXPECT_EQ(runTotals.text(run_totals::LinesPrintedCount), "0044");
}

// The totals keep the magnitude of each sum and lose their high digits.
TEST(RunTotalAmounts, TotalsLoseTheirHighDigits) {
  RunTotalAmounts totals;
  T4InformationRecord big = zeroRecord();
  big.set(t4_record::GrossPay, "765432100");
  big.set(t4_record::Tax, "765432100");
  big.set(t4_record::UicPremiums, "5432100");
  big.set(t4_record::CanadaPension, "5432100");
  big.set(t4_record::UicInsurable, "999999999");
  for (int i = 0; i < 14; ++i) totals.add(big);  // GrossPay: 107160494.00
  T4InformationRecord minus = zeroRecord();
  // 5.00 with a minus sign, taken from a CPP total that is far larger, so the result stays
  // positive here; `signs` below covers a sum that falls under zero.
  minus.set(t4_record::CanadaPension, negative("0000500"));
  totals.add(minus);
  RunTotalsLineBlock line(InitialRunTotalsLine);
  totals.editInto(line);
  // Gross 8 integer digits: 07160494.00; Tax 7: 7160494.00; UIC 5: 760494.00 -> 60494.00;
  // CPP 760494.00 -> 60494.00, less 5.00.
  EXPECT_EQ(std::string(line.view()),
            "RCDS IN0000 T4LNS0000 GROSS 7160494.00 TAX7160494.00 UIC60494.00 CPP60489.00");
  // 14 x 9999999.99 = 139999999.86, of which 8 integer digits stay: 39999999.86.
  EXPECT_EQ(totals.uicInsurableTotal(), Amount::fromUnits(3999999986, 2));  // 139999999.86

  // The order of the two records matters. A total that kept its sign would end at -5.00 + 3.00 =
  // -2.00, and adding 3.00 first would leave |3.00 - 5.00| = 2.00; 8.00 shows that the sign is
  // dropped after each addition.
  RunTotalAmounts signs;
  T4InformationRecord three = zeroRecord();
  three.set(t4_record::GrossPay, "000000300");
  T4InformationRecord minusFive = zeroRecord();
  minusFive.set(t4_record::GrossPay, negative("000000500"));
  signs.add(minusFive);  // |0 - 5.00| = 5.00
  signs.add(three);      // 5.00 + 3.00
  EXPECT_EQ(signs.total(0), Amount::fromUnits(800, 2));
}

TEST(RunTotalsLine, CountsWrapFrom9999To0000) {
  RunTotalsLineBlock line(InitialRunTotalsLine);
  line.set(run_totals::RecordsReadCount, "9999");
  raiseCount(line, run_totals::RecordsReadCount);
  EXPECT_EQ(line.text(run_totals::RecordsReadCount), "0000");
  raiseCount(line, run_totals::RecordsReadCount);
  EXPECT_EQ(line.text(run_totals::RecordsReadCount), "0001");
  // The amounts are still plain zeros without a point, since editInto has not run on this line;
  // raising one count leaves the rest of the line unchanged.
  EXPECT_EQ(std::string(line.view()),
            "RCDS IN0001 T4LNS0000 GROSS00000000000 TAX0000000000 UIC00000000 CPP00000000");
}

}  // namespace
}  // namespace t4::testing
