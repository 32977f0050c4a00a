// The printed lines of the T4 error check report: the page heading, the detail line of one T4,
// the totals line, the legend and the 1992 reference lines, each a table of columns.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "checks/check_tables.h"
#include "common/amount.h"
#include "common/print_line.h"
#include "common/records.h"
#include "common/screen_image.h"

namespace t4::maintenance {

// Columns of a printed line, counted from 1, both ends included.
struct PrintColumns {
  int first;
  int last;
  constexpr std::size_t width() const { return static_cast<std::size_t>(last - first + 1); }
  constexpr Field field() const { return Field{static_cast<std::size_t>(first - 1), width()}; }
  constexpr bool fits() const {
    return first >= 1 && last >= first && last <= static_cast<int>(PrintLineWidth);
  }
};

// A fixed text of a printed line; every other column is a space.
struct PrintText {
  PrintColumns at;
  std::string_view text;
  constexpr bool fits() const { return at.fits() && text.size() == at.width(); }
};
template <std::size_t N>
constexpr bool allTextsFit(const PrintText (&table)[N]) {
  for (const auto& t : table)
    if (!t.fits()) return false;
  return true;
}

// A printed line built from its fixed texts.
PrintLine printedTexts(std::span<const PrintText> texts);

// ---------------------------------------------------------------------------------------------
// Page heading: five lines. Columns 72, 75, 78 and 80 read down spell Add, Pcd, SIN and Errs.
inline constexpr PrintText HeadingLine1Texts[] = {
    {{26, 47}, "T4  Error Check Report"},
    {{74, 77}, "Page"},
};
inline constexpr PrintColumns ReportDateColumns{61, 68};  // year/month/day from the screen
inline constexpr PrintColumns PageNumberColumns{78, 80};  // leading zeros as spaces
inline constexpr PrintText HeadingLine2Texts[] = {
    {{71, 77}, "Missing"},
    {{80, 80}, "E"},
};
inline constexpr PrintText HeadingLine3Texts[] = {
    {{4, 11}, "Employee"}, {{29, 34}, "Income"}, {{57, 59}, "UIC"}, {{66, 68}, "CPP"},
    {{72, 72}, "A"},       {{75, 75}, "P"},      {{78, 78}, "S"},   {{80, 80}, "r"},
};
inline constexpr PrintText HeadingLine4Texts[] = {
    {{2, 4}, "Key"},   {{7, 10}, "Name"}, {{19, 23}, "Gross"},   {{31, 33}, "Tax"},
    {{39, 41}, "UIC"}, {{47, 49}, "CPP"}, {{54, 60}, "Insured"}, {{63, 70}, "Pensnble"},
    {{72, 72}, "d"},   {{75, 75}, "c"},   {{78, 78}, "I"},       {{80, 80}, "r"},
};
inline constexpr PrintText HeadingLine5Texts[] = {
    {{72, 72}, "d"},
    {{75, 75}, "d"},
    {{78, 78}, "N"},
    {{80, 80}, "s"},
};
static_assert(allTextsFit(HeadingLine1Texts) && allTextsFit(HeadingLine2Texts) &&
              allTextsFit(HeadingLine3Texts) && allTextsFit(HeadingLine4Texts) &&
              allTextsFit(HeadingLine5Texts));
static_assert(ReportDateColumns.fits() && ReportDateColumns.width() == 8 &&
              PageNumberColumns.fits() && PageNumberColumns.last == 80);

// Heading lines 2 to 5 with the advance each is printed with; line 1 goes first with "1".
struct HeadingLine {
  char advance;
  std::span<const PrintText> texts;
};
inline constexpr char HeadingLine1Advance = '1';
inline constexpr HeadingLine LowerHeadingLines[] = {
    {'0', HeadingLine2Texts},
    {' ', HeadingLine3Texts},
    {' ', HeadingLine4Texts},
    {' ', HeadingLine5Texts},
};

// The date that the screen form handler stamps into row 1 (year/month/day) at every full
// display; the report prints the one the menu showed last.
inline constexpr Field ScreenDateField = screenField(1, 67, 8);
static_assert(ScreenDateField.width == ReportDateColumns.width());

// Heading line 1: the title, `reportDate` (8 characters) and the page number.
PrintLine headingLine1(std::string_view reportDate, int pageNumber);

// PageNumber holds 2 digits: the page after 99 is numbered 0.
inline constexpr int PageNumberLimit = 100;
constexpr int nextPageNumber(int pageNumber) {
  return (pageNumber + 1) % PageNumberLimit;
}
static_assert(nextPageNumber(0) == 1 && nextPageNumber(99) == 0);

// ---------------------------------------------------------------------------------------------
// Detail line of one T4.
inline constexpr int LinesPerPage = 50;
inline constexpr int FreshPageLineCount = 99;  // LineCount at the start: the first T4 begins a page
inline constexpr char FirstDetailAdvance = '0';  // a blank line under the heading
inline constexpr char DetailAdvance = ' ';       // single spacing
static_assert(FreshPageLineCount >= LinesPerPage && FreshPageLineCount < 100);

inline constexpr AmountEdit ReportAmount72{7, 2};  // 7 integer positions, ".", 2 decimals
inline constexpr AmountEdit ReportAmount52{5, 2};  // 5 integer positions, ".", 2 decimals
static_assert(ReportAmount72.width() == 10 && ReportAmount52.width() == 8);

// A record text copied into the detail line.
struct DetailText {
  PrintColumns at;
  Field record;
};
inline constexpr DetailText DetailTexts[] = {
    {{1, 5}, t4_record::Key},                  // as stored
    {{7, 14}, t4_record::Surname.part(0, 8)},  // the start of the surname
};
// A record amount edited into a line, without its sign.
struct PrintAmount {
  PrintColumns at;
  Field record;
  AmountEdit edit;
};
inline constexpr PrintAmount DetailAmounts[] = {
    {{15, 24}, t4_record::GrossPay, ReportAmount72},
    {{25, 34}, t4_record::Tax, ReportAmount72},
    {{35, 42}, t4_record::UicPremiums, ReportAmount52},
    {{43, 50}, t4_record::CanadaPension, ReportAmount52},
    {{51, 60}, t4_record::UicInsurable, ReportAmount72},
    {{61, 70}, t4_record::CppPensionable, ReportAmount72},  // spaces read as zero digits
};
consteval bool detailFits() {
  for (const auto& t : DetailTexts)
    if (!t.at.fits() || t.at.width() != t.record.width) return false;
  for (const auto& a : DetailAmounts)
    if (!a.at.fits() || a.at.width() != static_cast<std::size_t>(a.edit.width())) return false;
  return true;
}
static_assert(detailFits());

// The mark columns: address, postal code, SIN, errors.
inline constexpr PrintColumns AddressMarkColumn{72, 72};
inline constexpr PrintColumns PostCodeMarkColumn{75, 75};
inline constexpr PrintColumns SinMarkColumn{78, 78};
inline constexpr PrintColumns ErrorsMarkColumn{80, 80};
inline constexpr char ReportMissingMark = '*';
inline constexpr char ReportSeriousMark = '*';
inline constexpr char ReportMinorMark = 'M';
inline constexpr char ReportNoMark = ' ';

// "*" when the address looks missing: Address1 blank, Address1 a lone "." over a blank
// Address2, Address2 a lone "." over a blank Address3, or Address3 a lone ".".
char addressMark(const T4InformationRecord& record);
// "*" when the postal code is blank or a lone ".".
char postCodeMark(const T4InformationRecord& record);
// "*" when the SIN is blank or a lone ".".
char sinMark(const T4InformationRecord& record);
// "*" with serious errors, "M" with minor ones only, else a space.
char errorsMark(std::string_view entryStatus, std::string_view minorStatus);

// The detail line of `record`, checked to `entryStatus` and `minorStatus`.
PrintLine detailLine(const T4InformationRecord& record, std::string_view entryStatus,
                     std::string_view minorStatus);

// ---------------------------------------------------------------------------------------------
// Report totals. Each keeps only the digits of its width: a sum beyond it loses its high digits.
struct ReportTotals {
  static constexpr int GrossTaxIntegerDigits = 7;         // 9 digits, 2 decimals
  static constexpr int UicCppIntegerDigits = 5;           // 7 digits, 2 decimals
  static constexpr std::uint32_t SlipCountLimit = 10000;  // 4 digits

  Amount ReportGrossTotal;
  Amount ReportTaxTotal;
  Amount ReportUicTotal;
  Amount ReportCppTotal;
  std::uint32_t ReportSlipCount = 0;

  // Adds the record's GrossPay, Tax, UicPremiums and CanadaPension and counts one slip.
  void add(const T4InformationRecord& record);
};

// ---------------------------------------------------------------------------------------------
// Closing lines, each printed with advance "0".
inline constexpr char ClosingAdvance = '0';

inline constexpr PrintText TotalsTexts[] = {
    {{1, 5}, "TOTAL"},
    {{12, 14}, "T4s"},
};
inline constexpr PrintColumns SlipCountColumns{7, 10};  // leading zeros as spaces
struct TotalAmount {
  PrintColumns at;
  Amount ReportTotals::*total;
  AmountEdit edit;
};
inline constexpr TotalAmount TotalAmounts[] = {
    {{15, 24}, &ReportTotals::ReportGrossTotal, ReportAmount72},
    {{25, 34}, &ReportTotals::ReportTaxTotal, ReportAmount72},
    {{35, 42}, &ReportTotals::ReportUicTotal, ReportAmount52},
    {{43, 50}, &ReportTotals::ReportCppTotal, ReportAmount52},
};
consteval bool totalsFit() {
  for (const auto& a : TotalAmounts)
    if (!a.at.fits() || a.at.width() != static_cast<std::size_t>(a.edit.width())) return false;
  return allTextsFit(TotalsTexts) && SlipCountColumns.fits();
}
static_assert(totalsFit());

inline constexpr std::string_view LegendLineText =
    " Errs column:   * - serious errors found,    M - minor errors                  ^";
static_assert(LegendLineText.size() == PrintLineWidth &&
              LegendLineText[ErrorsMarkColumn.first - 1] == '^');

// The 1992 reference values shown under the totals are the limits the cross-checks use.
inline constexpr AmountEdit RateEdit{3, 4};  // 3 integer positions, ".", 4 decimals

struct ConstantAmount {
  PrintColumns at;
  Amount value;
  AmountEdit edit;
};
inline constexpr PrintText MaximumsTexts[] = {{{1, 10}, "  Maximums"}};
inline constexpr ConstantAmount MaximumsAmounts[] = {
    {{35, 42}, checks::UicMaximumPremium, ReportAmount52},
    {{43, 50}, checks::CppMaximumContribution, ReportAmount52},
};
inline constexpr PrintText RateTexts[] = {{{1, 11}, "   UIC Rate"}};
inline constexpr ConstantAmount RateAmounts[] = {
    {{35, 42}, checks::UicPremiumRate, RateEdit},
};
consteval bool constantsFit() {
  for (const auto& a : MaximumsAmounts)
    if (!a.at.fits() || a.at.width() != static_cast<std::size_t>(a.edit.width())) return false;
  for (const auto& a : RateAmounts)
    if (!a.at.fits() || a.at.width() != static_cast<std::size_t>(a.edit.width())) return false;
  return allTextsFit(MaximumsTexts) && allTextsFit(RateTexts);
}
static_assert(constantsFit());

PrintLine totalsLine(const ReportTotals& totals);
PrintLine legendLine();
PrintLine maximumsLine();
PrintLine rateLine();

}  // namespace t4::maintenance
