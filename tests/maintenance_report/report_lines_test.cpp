// The printed lines of the error check report, byte for byte. ExpectedLine lines are placed here
// column by column from the report's layout, not taken from the code's tables.
#include "maintenance/report_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/report_expected.h"

namespace t4::maintenance {
namespace {

using testing::ExpectedLine;

// The characters are copied into an owned string because the argument may be a temporary
// PrintLine; a bare view kept in a variable such as MarkColumns' line could outlive it.
std::string text(const PrintLine& line) {
  return std::string(line.view());
}

// A record whose addresses, postal code and SIN are all present and whose amounts are zero.
T4InformationRecord completeRecord() {
  // Address2 and Address3 are not set here. The MarkColumns cases that call them blank rely on
  // that, so filling them would change what those cases test.
  T4InformationRecord r;
  r.set(t4_record::Key, "K0001");
  r.set(t4_record::Surname, "SMITH");
  r.set(t4_record::Sin, "123456789");
  r.set(t4_record::Address1, "12 MAIN ST");
  r.set(t4_record::PostCode, "K1A0B1");
  for (Field f : {t4_record::GrossPay, t4_record::Tax, t4_record::UicPremiums,
                  t4_record::UicInsurable, t4_record::CanadaPension})
    r.fill(f, '0');
  return r;  // CppPensionable stays spaces, as the maintenance unit leaves it
}

// ---------------------------------------------------------------------------------------------

TEST(ReportHeading, LineOneCarriesTitleDateAndRightAlignedPageNumber) {
  // The page number takes three positions, columns 78 to 80. Page 0 is among the cases because the
  // count comes back to it after 99.
  struct Case {
    int page;
    std::string_view shown;
  } cases[] = {{1, "  1"}, {2, "  2"}, {10, " 10"}, {99, " 99"}, {0, "  0"}};
  EXPECT_EQ(text(headingLine1("92/12/31", 1)), testing::ReportHeading[0]);
  for (const auto& c : cases)
    EXPECT_EQ(text(headingLine1("92/12/31", c.page)),
              testing::reportHeadingLine1("92/12/31", c.shown))
        << c.page;
}

// Page numbers count modulo 100: 98 is followed by 99, and 99 by 0, so the heading never needs a
// third digit.
TEST(ReportHeading, PageNumberWrapsAfterTwoDigits) {
  EXPECT_EQ(nextPageNumber(0), 1);
  EXPECT_EQ(nextPageNumber(49), 50);
  EXPECT_EQ(nextPageNumber(99), 0);
}

TEST(ReportHeading, LinesTwoToFiveWithTheirAdvances) {
  // ASSERT rather than EXPECT, since the loop below indexes four entries and would read past the
  // end of a shorter table.
  ASSERT_EQ(std::size(LowerHeadingLines), 4u);
  EXPECT_EQ(HeadingLine1Advance, testing::ReportHeadingAdvances[0]);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(LowerHeadingLines[i].advance, testing::ReportHeadingAdvances[i + 1])
        << "line " << i + 2;
    EXPECT_EQ(text(printedTexts(LowerHeadingLines[i].texts)), testing::ReportHeading[i + 1])
        << "line " << i + 2;
  }
}

// ---------------------------------------------------------------------------------------------

TEST(ReportDetail, ColumnsAndEditsOfACompleteRecord) {
  // The key is shorter than its column and the surname longer, so one run shows both the padding
  // to five characters and the cut to eight. The amounts all differ, so a value printed in a
  // neighbour's column fails the comparison.
  T4InformationRecord r = completeRecord();
  r.set(t4_record::Key, "AB1");
  r.set(t4_record::Surname, "MACDONALDSON");
  r.set(t4_record::GrossPay, "000123450");        // 1234.50
  // The largest nine-digit amount fills its column exactly: seven integer digits, the point and
  // two decimals make ten positions.
  r.set(t4_record::Tax, "999999999");             // 9999999.99
  r.set(t4_record::UicPremiums, "0052347");       // 523.47
  r.set(t4_record::CanadaPension, "0069600");     // 696.00
  r.set(t4_record::UicInsurable, "000000005");    // 0.05
  r.set(t4_record::CppPensionable, "000012345");  // 123.45
  // Columns not placed stay spaces, so the comparison also proves that the gaps and the mark
  // columns are blank.
  const std::string expected = ExpectedLine()
                                   .at(1, "AB1  ")
                                   .at(7, "MACDONAL")
                                   .at(15, "   1234.50")
                                   .at(25, "9999999.99")
                                   .at(35, "  523.47")
                                   .at(43, "  696.00")
                                   .at(51, "       .05")
                                   .at(61, "    123.45");
  EXPECT_EQ(text(detailLine(r, "YES", "YES")), expected);
}

// Two forms of zero meet here: the other amounts hold the digit 0 throughout, while CppPensionable
// holds spaces. Both have to print as .00, so spaces must be read as zero and not rejected.
TEST(ReportDetail, ZeroAmountsAndBlankCppPensionablePrintAsPointZeroZero) {
  const std::string expected = ExpectedLine()
                                   .at(1, "K0001")
                                   .at(7, "SMITH   ")
                                   .at(15, "       .00")
                                   .at(25, "       .00")
                                   .at(35, "     .00")
                                   .at(43, "     .00")
                                   .at(51, "       .00")
                                   .at(61, "       .00");
  EXPECT_EQ(text(detailLine(completeRecord(), "YES", "YES")), expected);
}

TEST(ReportDetail, NegativeAmountsPrintWithoutSign) {
  T4InformationRecord r = completeRecord();
  // The last byte carries both the final digit and the minus sign: hex 74 is a negative 4, so the
  // digits read 000001234, or 12.34 with two implied decimals. In the next field hex 70 is a
  // negative 0, giving 0000500, or 5.00.
  r.set(t4_record::GrossPay, "00000123\x74");   // -12.34
  r.set(t4_record::UicPremiums, "000050\x70");  // -5.00
  const std::string line = text(detailLine(r, "YES", "YES"));
  // Offset 14 is column 15, where the gross amount starts; offset 34 below is column 35, the UIC
  // premium.
  EXPECT_EQ(line.substr(14, 10), "     12.34");
  EXPECT_EQ(line.substr(34, 8), "    5.00");
}

TEST(ReportDetail, MarkColumns) {
  // The change is a plain function pointer, so the lambdas in the table cannot capture anything.
  // The statuses are three characters wide, which is why "NO " ends in a space.
  struct Case {
    const char* what;
    void (*change)(T4InformationRecord&);
    std::string_view entryStatus, minorStatus;
    std::string_view marks;  // columns 72, 75, 78, 80
  } cases[] = {
      {"complete", [](T4InformationRecord&) {}, "YES", "YES", "    "},
      {"address1 blank, others filled",
       [](T4InformationRecord& r) {
         // A blank first line is marked whatever the other two hold.
         r.set(t4_record::Address1, "");
         r.set(t4_record::Address2, "12 MAIN ST");
         r.set(t4_record::Address3, "OTTAWA");
       },
       "YES", "YES", "*   "},
      {"address1 lone period, address2 text",
       [](T4InformationRecord& r) {
         r.set(t4_record::Address1, ".");
         r.set(t4_record::Address2, "12 MAIN ST");
       },
       "YES", "YES", "    "},
      {"address1 lone period, address2 blank",
       [](T4InformationRecord& r) { r.set(t4_record::Address1, "."); }, "YES", "YES", "*   "},
      {"address1 and 2 lone periods, address3 blank",
       [](T4InformationRecord& r) {
         r.set(t4_record::Address1, ".");
         r.set(t4_record::Address2, ".");
       },
       "YES", "YES", "*   "},
      {"address2 lone period, address3 blank",
       [](T4InformationRecord& r) { r.set(t4_record::Address2, "."); }, "YES", "YES", "*   "},
      {"address2 lone period, address3 text",
       [](T4InformationRecord& r) {
         r.set(t4_record::Address2, ".");
         r.set(t4_record::Address3, "OTTAWA");
       },
       "YES", "YES", "    "},
      {"address3 lone period",
       [](T4InformationRecord& r) {
         r.set(t4_record::Address2, "OTTAWA");
         r.set(t4_record::Address3, ".");
       },
       "YES", "YES", "*   "},
      {"period not alone, period not first",
       [](T4InformationRecord& r) {
         // Only a period in the first position with nothing but spaces after it counts as missing.
         // Text after it, a space before it or a second period makes the field count as present.
         r.set(t4_record::Address1, ". MAIN");
         r.set(t4_record::PostCode, " .");
         r.set(t4_record::Sin, "..");
       },
       "YES", "YES", "    "},
      {"postal code blank", [](T4InformationRecord& r) { r.set(t4_record::PostCode, ""); }, "YES",
       "YES", " *  "},
      {"postal code lone period", [](T4InformationRecord& r) { r.set(t4_record::PostCode, "."); },
       "YES", "YES", " *  "},
      {"SIN blank", [](T4InformationRecord& r) { r.set(t4_record::Sin, ""); }, "YES", "YES",
       "  * "},
      {"SIN lone period", [](T4InformationRecord& r) { r.set(t4_record::Sin, "."); }, "YES", "YES",
       "  * "},
      {"minor errors", [](T4InformationRecord&) {}, "YES", "NO ", "   M"},
      {"serious errors", [](T4InformationRecord&) {}, "NO ", "YES", "   *"},
      {"serious errors win over minor", [](T4InformationRecord&) {}, "NO ", "NO ", "   *"},
      {"everything missing",
       [](T4InformationRecord& r) {
         // The four marks are set independently, except that column 80 has room for one character
         // and the serious mark takes it from the minor one.
         r.set(t4_record::Address1, "");
         r.set(t4_record::PostCode, "");
         r.set(t4_record::Sin, "");
       },
       "NO ", "NO ", "****"},
  };
  for (const auto& c : cases) {
    // Each case starts from a fresh record, so one case's change cannot reach the next.
    T4InformationRecord r = completeRecord();
    c.change(r);
    const std::string line = text(detailLine(r, c.entryStatus, c.minorStatus));
    const std::string marks{line[71], line[74], line[77], line[79]};
    EXPECT_EQ(marks, c.marks) << c.what;
    // The slice starts at column 71, so columns 72, 75, 78 and 80 become positions 2, 5, 8 and 10.
    // Comparing all ten characters also catches a stray character between the marks.
    EXPECT_EQ(line.substr(70, 10), ExpectedLine()
                                       .at(2, c.marks.substr(0, 1))
                                       .at(5, c.marks.substr(1, 1))
                                       .at(8, c.marks.substr(2, 1))
                                       .at(10, c.marks.substr(3, 1))
                                       .
                                       operator std::string()
                                       .substr(0, 10))
        << c.what << ": nothing else in columns 71 to 80";
  }
}

// ---------------------------------------------------------------------------------------------

T4InformationRecord amounts(std::string_view gross, std::string_view tax, std::string_view uic,
                            std::string_view cpp) {
  // The texts are digits with two implied decimals, nine for gross and tax and seven for UIC and
  // CPP, so "0003703" is 37.03.
  T4InformationRecord r = completeRecord();
  r.set(t4_record::GrossPay, gross);
  r.set(t4_record::Tax, tax);
  r.set(t4_record::UicPremiums, uic);
  r.set(t4_record::CanadaPension, cpp);
  return r;
}

TEST(ReportTotals, TotalsLineOfOneRecord) {
  ReportTotals totals;
  // With one record the totals equal its own amounts. The insured and pensionable columns are not
  // totalled and stay blank.
  totals.add(amounts("000123450", "000012345", "0003703", "0002995"));
  const std::string expected = ExpectedLine()
                                   .at(1, "TOTAL    1 T4s")
                                   .at(15, "   1234.50")
                                   .at(25, "    123.45")
                                   .at(35, "   37.03")
                                   .at(43, "   29.95");
  EXPECT_EQ(text(totalsLine(totals)), expected);
}

TEST(ReportTotals, EmptyTotalsShowZeroCountAndPointZeroZero) {
  const std::string expected = ExpectedLine()
                                   .at(1, "TOTAL    0 T4s")
                                   .at(15, "       .00")
                                   .at(25, "       .00")
                                   .at(35, "     .00")
                                   .at(43, "     .00");
  EXPECT_EQ(text(totalsLine(ReportTotals{})), expected);
}

TEST(ReportTotals, SumsBeyondTheirWidthLoseTheirHighDigits) {
  // Gross and tax totals keep nine digits, UIC and CPP seven. A sum that needs more drops its
  // leading digit instead of stopping at the maximum.
  ReportTotals totals;
  totals.add(amounts("999999999", "500000000", "9999999", "6000000"));  // 9999999.99 ...
  totals.add(amounts("000000002", "600000012", "0000002", "5000025"));
  // Gross 10000000.01 keeps 0000000.01; tax 11000000.12 keeps 1000000.12;
  // UIC 100000.01 keeps 00000.01; CPP 110000.25 keeps 10000.25.
  EXPECT_EQ(totals.ReportGrossTotal, Amount::fromUnits(1, 2));
  // fromUnits takes a whole number of units and the count of decimals, so 100000012 with 2 is
  // 1000000.12.
  EXPECT_EQ(totals.ReportTaxTotal, Amount::fromUnits(100000012, 2));
  EXPECT_EQ(totals.ReportUicTotal, Amount::fromUnits(1, 2));
  EXPECT_EQ(totals.ReportCppTotal, Amount::fromUnits(1000025, 2));
  const std::string expected = ExpectedLine()
                                   .at(1, "TOTAL    2 T4s")
                                   .at(15, "       .01")
                                   .at(25, "1000000.12")
                                   .at(35, "     .01")
                                   .at(43, "10000.25");
  EXPECT_EQ(text(totalsLine(totals)), expected);
  // The wrapped total goes on from what it kept.
  totals.add(amounts("000000100", "000000000", "0000000", "0000000"));
  // 0.01 kept from before plus 1.00 gives 1.01, or 101 units.
  EXPECT_EQ(totals.ReportGrossTotal, Amount::fromUnits(101, 2));
}

TEST(ReportTotals, SlipCountWrapsAfterFourDigits) {
  ReportTotals totals;
  const T4InformationRecord r = completeRecord();
  // The record's amounts are all zero, so only the slip count moves. The count has four positions:
  // 9999 fills them, and one more slip brings it back to 0.
  for (int i = 0; i < 9999; ++i) totals.add(r);
  EXPECT_EQ(text(totalsLine(totals)).substr(0, 14), "TOTAL 9999 T4s");
  totals.add(r);
  EXPECT_EQ(text(totalsLine(totals)).substr(0, 14), "TOTAL    0 T4s");
  totals.add(r);
  EXPECT_EQ(text(totalsLine(totals)).substr(0, 14), "TOTAL    1 T4s");
}

// ---------------------------------------------------------------------------------------------

// The rate's edit is 3 integer positions, the point and 4 decimals in columns 35 to 42: the
// point stands in column 38, the digits 0300 in 39 to 42.
TEST(ReportClosing, LegendMaximumsAndRateLines) {
  EXPECT_EQ(text(legendLine()), testing::ReportClosing[0]);
  EXPECT_EQ(text(maximumsLine()), testing::ReportClosing[1]);
  EXPECT_EQ(text(rateLine()), testing::ReportClosing[2]);
  // One advance value serves all three closing lines.
  EXPECT_EQ(ClosingAdvance, testing::ReportClosingAdvance);
}

}  // namespace
}  // namespace t4::maintenance
