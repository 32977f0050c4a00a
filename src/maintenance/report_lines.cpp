// The printed lines of the T4 error check report.
#include "maintenance/report_lines.h"

namespace t4::maintenance {

namespace {

// A field that holds a period followed by spaces only.
bool isLonePeriod(std::string_view text) {
  // The empty test comes first because front() on an empty view is undefined.
  return !text.empty() && text.front() == '.' && allSpaces(text.substr(1));
}
// Serves the fields that stand alone. addressMark tests the two cases apart, since a period in an
// address line is judged together with the line below it.
bool blankOrLonePeriod(std::string_view text) {
  return allSpaces(text) || isLonePeriod(text);
}

void putText(PrintLine& line, const PrintColumns& at, std::string_view text) {
  line.set(at.field(), text);
}
void putAmount(PrintLine& line, const PrintColumns& at, Amount value, const AmountEdit& edit) {
  line.set(at.field(), editAmount(value, edit));
}
// Writes one character at the first column and ignores the width: column 72 is index 71 of the
// line.
void putMark(PrintLine& line, const PrintColumns& at, char mark) {
  line[at.field().offset] = mark;
}

// Keeps the integer digits of a total's width; the sign stays, as the sum had it.
Amount keptTotal(Amount sum, int integerDigits) {
  // With 7 digits, 10000005.25 is kept as 5.25.
  return sum.keepIntegerDigits(integerDigits);
}

template <std::size_t N>
void putConstants(PrintLine& line, const ConstantAmount (&amounts)[N]) {
  for (const auto& a : amounts) putAmount(line, a.at, a.value, a.edit);
}

}  // namespace

// The texts go in first; callers then set their values in columns the texts leave free.
PrintLine printedTexts(std::span<const PrintText> texts) {
  PrintLine line;
  for (const auto& t : texts) putText(line, t.at, t.text);
  return line;
}

PrintLine headingLine1(std::string_view reportDate, int pageNumber) {
  PrintLine line = printedTexts(HeadingLine1Texts);
  putText(line, ReportDateColumns, reportDate);
  // Three columns wide, so page 7 prints as two spaces and "7". The cast needs a page number that
  // is not negative, or it would turn into a huge count.
  putText(line, PageNumberColumns,
          editCount(static_cast<std::uint64_t>(pageNumber),
                    static_cast<int>(PageNumberColumns.width())));
  return line;
}

char addressMark(const T4InformationRecord& record) {
  const std::string_view address1 = record.get(t4_record::Address1);
  const std::string_view address2 = record.get(t4_record::Address2);
  const std::string_view address3 = record.get(t4_record::Address3);
  // A blank line below a filled one is accepted; only a lone period makes the line below it
  // matter. Address1 "." over a filled Address2 passes, while Address2 "." over a blank Address3
  // is marked.
  const bool missing = allSpaces(address1) || (isLonePeriod(address1) && allSpaces(address2)) ||
                       (isLonePeriod(address2) && allSpaces(address3)) || isLonePeriod(address3);
  return missing ? ReportMissingMark : ReportNoMark;
}

char postCodeMark(const T4InformationRecord& record) {
  return blankOrLonePeriod(record.get(t4_record::PostCode)) ? ReportMissingMark : ReportNoMark;
}

char sinMark(const T4InformationRecord& record) {
  return blankOrLonePeriod(record.get(t4_record::Sin)) ? ReportMissingMark : ReportNoMark;
}

char errorsMark(std::string_view entryStatus, std::string_view minorStatus) {
  // The serious test comes first, so a record with both kinds of error shows "*". Any status other
  // than Yes counts as an error.
  if (entryStatus != Yes) return ReportSeriousMark;
  if (minorStatus != Yes) return ReportMinorMark;
  return ReportNoMark;
}

PrintLine detailLine(const T4InformationRecord& record, std::string_view entryStatus,
                     std::string_view minorStatus) {
  PrintLine line;
  for (const auto& t : DetailTexts) putText(line, t.at, record.get(t.record));
  for (const auto& a : DetailAmounts) putAmount(line, a.at, amountOf(record, a.record), a.edit);
  // The amounts end at column 70, so the marks overwrite none of them.
  putMark(line, AddressMarkColumn, addressMark(record));
  putMark(line, PostCodeMarkColumn, postCodeMark(record));
  putMark(line, SinMarkColumn, sinMark(record));
  putMark(line, ErrorsMarkColumn, errorsMark(entryStatus, minorStatus));
  return line;
}

void ReportTotals::add(const T4InformationRecord& record) {
  // Each sum is cut as it is made, not when printed, so a total never outgrows its columns:
  // 9999999.99 plus 0.02 is carried on as 0.01.
  ReportGrossTotal =
      keptTotal(ReportGrossTotal + amountOf(record, t4_record::GrossPay), GrossTaxIntegerDigits);
  ReportTaxTotal =
      keptTotal(ReportTaxTotal + amountOf(record, t4_record::Tax), GrossTaxIntegerDigits);
  ReportUicTotal =
      keptTotal(ReportUicTotal + amountOf(record, t4_record::UicPremiums), UicCppIntegerDigits);
  ReportCppTotal =
      keptTotal(ReportCppTotal + amountOf(record, t4_record::CanadaPension), UicCppIntegerDigits);
  // The count after 9999 is 0, which keeps it within the four columns of the totals line.
  ReportSlipCount = (ReportSlipCount + 1) % SlipCountLimit;
}

PrintLine totalsLine(const ReportTotals& totals) {
  PrintLine line = printedTexts(TotalsTexts);
  putText(line, SlipCountColumns,
          editCount(totals.ReportSlipCount, static_cast<int>(SlipCountColumns.width())));
  // Each row names its total by member pointer, so a further total needs a row in the table and no
  // change here.
  for (const auto& a : TotalAmounts) putAmount(line, a.at, totals.*(a.total), a.edit);
  return line;
}

PrintLine legendLine() {
  return PrintLine(LegendLineText);
}

PrintLine maximumsLine() {
  PrintLine line = printedTexts(MaximumsTexts);
  putConstants(line, MaximumsAmounts);
  return line;
}

PrintLine rateLine() {
  PrintLine line = printedTexts(RateTexts);
  // Three integer positions, the point and four decimals fill the same eight columns, 35 to 42, as
  // the UIC amounts above.
  putConstants(line, RateAmounts);
  return line;
}

}  // namespace t4::maintenance
