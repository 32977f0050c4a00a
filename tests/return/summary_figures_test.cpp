// The arithmetic of the T4 Summary (the employer's UIC premiums rounded on the total, the
// remittances read exactly) and a page whose figures do not fit their column.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "return/summary_page.h"
#include "support/printed_bytes.h"
#include "support/t4_records.h"

namespace t4::employer_return {
namespace {

// Takes whole cents, so expected figures stay exact integers and no binary fraction enters a
// comparison: cents(35) is 0.35. The second argument of fromUnits is the number of decimals, as in
// fromUnits(14, 1) for a rate of 1.4.
Amount cents(std::int64_t value) {
  return Amount::fromUnits(value, 2);
}

TEST(EmployerUicPremiums, AreTheRateTimesTheTotalRoundedToTheCent) {
  const struct {
    std::int64_t line18;  // cents
    std::int64_t rate;    // ten-thousandths
    std::int64_t line19;  // cents
  } cases[] = {
      {89627, 14000, 125478},                // 896.27 x 1.4 = 1254.778
      {89627, 12500, 112034},                // x 1.25 = 1120.3375
      {10, 14000, 14},                       // 0.10 x 1.4 = 0.14
      {3, 14000, 4},                         // three slips of 0.01: 0.042, not 3 x 0.01
      {25, 14000, 35},                       // 0.35 exactly
      {125, 14000, 175},                     // 1.75 exactly
      {1, 5000, 1},                          // 0.005: half a cent goes up
      {1, 4999, 0},                          // 0.004999
      {-89627, 14000, -125478},              // a negative total rounds away from zero as well
      {999999999999, 14000, 1399999999999},  // 9,999,999,999.99 x 1.4, exactly
  };
  // EXPECT lets the remaining rows run after a failure, and the raw units in the message tell
  // which row it was.
  for (const auto& c : cases)
    EXPECT_EQ(employerUicPremiums(cents(c.line18), Amount::fromUnits(c.rate, 4)), cents(c.line19))
        << c.line18 << " x " << c.rate;
}

// An amount has one to eleven digits of dollars and, if there is a point, one or two digits after
// it. A single decimal counts as tens of cents, so "41350.2" is 41350.20.
TEST(Remittances, AreReadAsAPlainAmount) {
  EXPECT_EQ(parseMoney("41350.27"), cents(4135027));
  EXPECT_EQ(parseMoney("41350.2"), cents(4135020));
  EXPECT_EQ(parseMoney("41350"), cents(4135000));
  EXPECT_EQ(parseMoney("0"), cents(0));
  EXPECT_EQ(parseMoney("99999999999.99"), cents(9999999999999));
  // Each string breaks one rule: nothing at all, no digit before or after the point, a third
  // decimal, a sign, a thousands comma, an exponent, a leading space, or a twelfth digit of
  // dollars. Each must give nullopt and not a partly read amount.
  for (const char* bad :
       {"", ".50", "41350.", "41350.275", "-5.00", "+5", "41,350.27", "4e3", " 5", "100000000000"})
    EXPECT_EQ(parseMoney(bad), std::nullopt) << bad;
}

// Counts `record` after the check that the summary runs on it.
void addChecked(SummaryFigures& figures, T4Checker& checker, const T4InformationRecord& record) {
  // The check has to come first: add receives the checker and the verdict but not the record, so
  // what it counts is whatever this check left behind. Another check between the two calls would
  // mix up two slips.
  const T4Verdict verdict = checker.check(record);
  figures.add(checker, verdict);
}

TEST(ReturnLines, FollowTheLinesOfTheForm) {
  SummaryFigures figures;
  T4Checker checker;
  addChecked(figures, checker,
             testing::t4Record({{t4_record::Surname, "ROY"},
                                {t4_record::GrossPay, "003845000"},
                                {t4_record::Tax, "000696200"},
                                {t4_record::UicPremiums, "0110760"},
                                {t4_record::CanadaPension, "0069600"}}));
  const ReturnLines lines = returnLines(figures, Amount::fromUnits(14, 1), cents(1000000));
  EXPECT_EQ(lines.line14, cents(3845000));
  EXPECT_EQ(lines.line16, cents(69600));
  EXPECT_EQ(lines.line27, cents(69600));
  EXPECT_EQ(lines.line18, cents(110760));
  EXPECT_EQ(lines.line19, cents(155064));
  EXPECT_EQ(lines.line22, cents(696200));
  EXPECT_EQ(lines.line80, cents(69600 + 69600 + 110760 + 155064 + 696200));
  EXPECT_EQ(lines.line82, cents(1000000));
  EXPECT_EQ(lines.difference, cents(1101224 - 1000000));
}

// The totals hold the amounts as the T4s store them, also those that the check refuses (a
// negative amount, one with more figures than the entry screen takes) or would store otherwise
// (spaces read as zeros), and the verdicts are counted; a T4 without a surname is not counted.
TEST(SummaryFigures, HoldTheAmountsAsStored) {
  SummaryFigures figures;
  T4Checker checker;
  const auto named = [](T4InformationRecord record) {
    for (const auto& [field, text] : {std::pair{t4_record::Surname, "ROY"},
                                      {t4_record::FirstName, "ANNE"},
                                      {t4_record::Sin, "046454286"},
                                      {t4_record::Address1, "12 MAIN STREET"},
                                      {t4_record::PostCode, "K1A0B1"}})
      record.set(field, text);
    return record;
  };
  addChecked(figures, checker,
             named(testing::t4Record({{t4_record::GrossPay, "  1234500"},
                                      {t4_record::Tax, "000250000"},
                                      {t4_record::UicPremiums, "0030000"},
                                      {t4_record::UicInsurable, "001234500"},
                                      {t4_record::CanadaPension, "0020000"},
                                      {t4_record::QuebecPension, "0004500"},
                                      {t4_record::UnionDues, "000012345"}})));
  addChecked(figures, checker,
             named(testing::t4Record({{t4_record::GrossPay, "001000000"},
                                      {t4_record::Tax, "000100000"},
                                      {t4_record::UicPremiums, "9999999"},
                                      {t4_record::CanadaPension, "0010000"},
                                      {t4_record::UnionDues, testing::negative("000001250")},
                                      {t4_record::CharitableDonations, "000000050"}})));
  // A T4 without a surname, whatever its amounts: a serious error, neither a slip nor in a
  // total, kept by its KEY.
  addChecked(figures, checker,
             testing::t4Record({{t4_record::Key, "Total"},
                                {t4_record::GrossPay, "002234500"},
                                {t4_record::Tax, "000350000"},
                                {t4_record::UnionDues, "000011095"}}));
  EXPECT_EQ(figures.slips, 2U);
  EXPECT_EQ(figures.serious, 2U);
  EXPECT_EQ(figures.uncounted, std::vector<std::string>{"Total"});
  EXPECT_EQ(figures.total(Total::GrossPay), cents(1234500 + 1000000));
  EXPECT_EQ(figures.total(Total::Tax), cents(250000 + 100000));
  EXPECT_EQ(figures.total(Total::UicPremiums), cents(30000 + 9999999));
  EXPECT_EQ(figures.total(Total::CanadaPension), cents(20000 + 10000));
  EXPECT_EQ(figures.total(Total::UnionDues), cents(12345 - 1250));
  EXPECT_EQ(figures.total(Total::CharitableDonations), cents(50));
  EXPECT_EQ(figures.total(Total::QuebecPension), cents(4500));
  EXPECT_EQ(figures.total(Total::RppContributions), cents(0));
}

std::string printed(const std::vector<PageLine>& page) {
  std::string bytes;
  for (const PageLine& line : page) bytes += printedLineBytes(line.advance, line.text.view());
  return bytes;
}

// Builds an expected line through the same printedLineBytes as the page, so the comparison turns
// on the text and the advance character. The text is padded to 80 columns; resize would also cut a
// longer one, so keep the literals within 80.
std::string line(char advance, std::string text) {
  text.resize(80, ' ');
  return printedLineBytes(advance, text);
}

// Amounts wider than their column are never cut: the column shows asterisks and a note at the
// foot gives each in full.
TEST(SummaryPage, AnAmountTooWideForItsColumnIsGivenInFull) {
  // The totals are set directly, without any slips, because a nine-digit gross pay field could not
  // reach such sums in a short test. Each enum value serves as the index of its total.
  SummaryFigures figures;
  figures.slips = 1001;
  figures.totals[static_cast<std::size_t>(Total::GrossPay)] = cents(10009999989999);  // 100 billion
  figures.totals[static_cast<std::size_t>(Total::UnionDues)] = cents(-1234567890123);
  EmployerDetails employer;
  employer.set(Detail::Name, "Pinecrest Hardware Ltd.");
  employer.set(Detail::Address1, "12 Main Street");
  employer.set(Detail::Account, "123456789");
  const std::string expected =
      line('1', "                        T4 SUMMARY OF REMUNERATION PAID") +
      line(' ', "                                 Tax year 1992") +
      line('0', " Employer        Pinecrest Hardware Ltd.") +
      line(' ', "                 12 Main Street") + line(' ', " Account number  123456789") +
      line('0', " Line                                                                   Amount") +
      line('0', "   88   Number of T4 slips                                                1001") +
      line('0', "   14   Employment income (gross pay)                           **************") +
      line('0', "   16   Employees' CPP contributions                                      0.00") +
      line(' ', "   27   Employer's CPP contributions                                      0.00") +
      line(' ', "   18   Employees' UIC premiums                                           0.00") +
      line(' ', "   19   Employer's UIC premiums (1.4 x line 18)                           0.00") +
      line(' ', "   22   Income tax deducted                                               0.00") +
      line('0', "   80   Total deductions (16 + 27 + 18 + 19 + 22)                         0.00") +
      line(' ', "   82   Remittances                                                   12345.00") +
      line('0', "        Difference (line 80 minus line 82)                           -12345.00") +
      line(' ', "   84   Overpayment                                                   12345.00") +
      line(' ', "   86   Balance due") + line('0', " For information") +
      line(' ', "        Quebec pension plan contributions                                 0.00") +
      line(' ', "        RPP contributions                                                 0.00") +
      line(' ', "        Union dues                                              **************") +
      line(' ', "        Charitable donations                                              0.00") +
      line(' ', "        T4s with serious errors                                              0") +
      line(' ', "        T4s with minor errors                                                0") +
      line('0', " *** Too wide for their column, so shown as ****, in full:") +
      line(' ', "     Line 14: 100099999899.99") + line(' ', "     Union dues: -12345678901.23");
  EXPECT_TRUE(
      testing::samePrintout(expected, printed(summaryPage(figures, employer, cents(1234500)))));
}

}  // namespace
}  // namespace t4::employer_return
