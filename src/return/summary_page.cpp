/*
 * Turns the stored amounts of a drive's T4s into the printed T4 Summary. SummaryFigures::add takes
 * in one checked T4 at a time; once they are summed, returnLines derives the lines of the return,
 * and PageBuilder lays these out with the employer's details as print lines, each with its advance
 * character. printPage then writes the finished page to a device, so a page is complete before its
 * printing starts. Positions, labels and rows are constants, and static_asserts test them against
 * the line's width, so a layout that does not fit stops the build.
 */
#include "return/summary_page.h"

#include <algorithm>

#include "checks/entry_tables.h"
#include "text/spaces.h"
#include "text/utf8.h"

namespace t4::employer_return {
namespace {

// Every amount summed is one that the entry screen shows, so the check has read it.
consteval bool summedAmountsAreChecked() {
  for (const Field summed : SummedFields) {
    const bool shown = std::any_of(std::begin(checks::EntryFields), std::end(checks::EntryFields),
                                   [&](const checks::EntryField& f) {
                                     return f.kind == checks::EntryKind::Amount &&
                                            f.record.offset == summed.offset &&
                                            f.record.width == summed.width;
                                   });
    if (!shown) return false;
  }
  return true;
}
// A field added to SummedFields without an amount entry for it stops the build here;
// SummaryFigures::add sums storedAmount without a test of its own.
static_assert(summedAmountsAreChecked());

// ---------------------------------------------------------------------------------------------
// The page. Columns count from 1; every column not named holds a space.
struct PageColumns {
  int first;
  int last;
  constexpr std::size_t width() const { return static_cast<std::size_t>(last - first + 1); }
};
constexpr bool fits(PageColumns c) {
  return c.first >= 1 && c.last >= c.first && c.last <= static_cast<int>(PrintLineWidth);
}

// A fixed text at a column.
struct PageText {
  int column;
  std::string_view text;
};
constexpr bool fits(PageText t) {
  // The column is tested first because the sum is unsigned: at column 0, the -1 would wrap round
  // and the text could seem to fit.
  return t.column >= 1 && t.column - 1 + t.text.size() <= PrintLineWidth;
}

inline constexpr int PrintedDecimalsOfMoney = 2;
inline constexpr char NewPage = '1';
inline constexpr char NextLine = ' ';
inline constexpr char AfterBlankLine = '0';

inline constexpr PageText Title{25, "T4 SUMMARY OF REMUNERATION PAID"};
inline constexpr PageText TaxYear{34, "Tax year 1992"};
inline constexpr PageText AmendedMark{72, "AMENDED"};  // an amended return's, on the title line

// The employer: a label, and the value beside it (as long as the longest detail).
inline constexpr PageColumns EmployerLabel{2, 16};
inline constexpr int EmployerValueColumn = 18;
inline constexpr std::string_view EmployerLabelText = "Employer";
inline constexpr std::string_view ProvinceLabelText = "Province";
inline constexpr std::string_view AccountLabelText = "Account number";
inline constexpr std::string_view ContactLabelText = "Contact";
inline constexpr std::string_view PhoneLabelText = "Telephone";

// A line of the return: its number right-aligned, its label, its amount right-aligned.
inline constexpr PageColumns LineNumber{4, 5};
inline constexpr int LabelColumn = 9;
// 14 columns hold 11 digits, the point and 2 decimals, such as 12345678901.23, which is the
// longest amount parseMoney lets through; a sum can be longer.
inline constexpr PageColumns AmountColumn{65, 78};
inline constexpr char TooWideMark = '*';  // fills an amount's column when it does not fit
inline constexpr PageText LineHeading{2, "Line"};
inline constexpr PageText AmountHeading{73, "Amount"};
inline constexpr PageText InformationHeading{2, "For information"};

inline constexpr int NoteColumn = 2;
inline constexpr int NoteTextColumn = 6;  // a note's further lines
inline constexpr std::string_view SeriousMark = "*** ";
inline constexpr std::string_view UncountedTitle =
    "Not counted, as they have no surname (a total or a note?), the T4s:";
inline constexpr std::string_view TooWideTitle =
    "*** Too wide for their column, so shown as ****, in full:";

static_assert(fits(Title) && fits(TaxYear) && fits(LineHeading) && fits(AmountHeading) &&
              fits(InformationHeading) && fits(AmendedMark));
static_assert(AmendedMark.column > Title.column + static_cast<int>(Title.text.size()));
static_assert(fits(EmployerLabel) && fits(LineNumber) && fits(AmountColumn));
static_assert(EmployerLabel.width() >= AccountLabelText.size() &&
              EmployerValueColumn > EmployerLabel.last);
// The longest detail ends inside the line; the longest label ends before the amounts.
static_assert(EmployerValueColumn - 1 + 60 <= static_cast<int>(PrintLineWidth));
static_assert(AmountHeading.column + static_cast<int>(AmountHeading.text.size()) - 1 ==
              AmountColumn.last);

// What a line of figures shows.
enum class Figure : std::uint8_t {
  Slips,
  Line14,
  Line16,
  Line27,
  Line18,
  Line19,
  Line22,
  Line80,
  Line82,
  Difference,
  Line84,
  Line86,
  QuebecPension,
  RppContributions,
  UnionDues,
  CharitableDonations,
  Serious,
  Minor,
};

// A row names its figure instead of holding an amount, so the tables can be constants that
// rowsFit() checks at compile time; value() finds the amount when the page is made.
struct FigureRow {
  char advance;
  std::string_view number;  // the line of the return, or "" for a line without one
  std::string_view label;
  Figure figure;
};

inline constexpr FigureRow ReturnRows[] = {
    {AfterBlankLine, "88", "Number of T4 slips", Figure::Slips},
    {AfterBlankLine, "14", "Employment income (gross pay)", Figure::Line14},
    {AfterBlankLine, "16", "Employees' CPP contributions", Figure::Line16},
    {NextLine, "27", "Employer's CPP contributions", Figure::Line27},
    {NextLine, "18", "Employees' UIC premiums", Figure::Line18},
    {NextLine, "19", "Employer's UIC premiums", Figure::Line19},
    {NextLine, "22", "Income tax deducted", Figure::Line22},
    {AfterBlankLine, "80", "Total deductions (16 + 27 + 18 + 19 + 22)", Figure::Line80},
    {NextLine, "82", "Remittances", Figure::Line82},
    {AfterBlankLine, "", "Difference (line 80 minus line 82)", Figure::Difference},
    {NextLine, "84", "Overpayment", Figure::Line84},
    {NextLine, "86", "Balance due", Figure::Line86},
};
inline constexpr FigureRow InformationRows[] = {
    {NextLine, "", "Quebec pension plan contributions", Figure::QuebecPension},
    {NextLine, "", "RPP contributions", Figure::RppContributions},
    {NextLine, "", "Union dues", Figure::UnionDues},
    {NextLine, "", "Charitable donations", Figure::CharitableDonations},
    {NextLine, "", "T4s with serious errors", Figure::Serious},
    {NextLine, "", "T4s with minor errors", Figure::Minor},
};
// What a label may grow by: the rate on line 19, the mark of a small difference.
inline constexpr std::string_view SmallOverpayment = " (2.00 or less: not refunded)";
// Both texts spell out the limit that label() tests as SmallDifference, so a change of one needs a
// change of the other.
inline constexpr std::string_view SmallBalance = " (2.00 or less: not charged)";
inline constexpr std::string_view NotRemitted = "None given (--remitted AMOUNT), so taken as 0.00";
// From column 9 to column 63, leaving column 64 blank before the amount: 65 - 2 - 9 + 1 is 55
// characters.
inline constexpr int LongestLabel = AmountColumn.first - 2 - LabelColumn + 1;
consteval bool rowsFit() {
  constexpr std::size_t LongestRate = std::string_view(" (1.3999 x line 18)").size();
  for (const FigureRow& row : ReturnRows) {
    std::size_t longest = row.label.size();
    if (row.figure == Figure::Line84 || row.figure == Figure::Line86)
      longest += std::max(SmallOverpayment.size(), SmallBalance.size());
    if (row.figure == Figure::Line19) longest += LongestRate;
    if (row.number.size() > LineNumber.width() || static_cast<int>(longest) > LongestLabel)
      return false;
  }
  for (const FigureRow& row : InformationRows)
    if (static_cast<int>(row.label.size()) > LongestLabel) return false;
  return static_cast<int>(NotRemitted.size()) <= LongestLabel;
}
static_assert(rowsFit());

// Every text placed is short enough for its place (the tables and the details' limits see to
// that); put() stops at the end of the line all the same.
void put(PrintLine& line, int column, std::string_view text) {
  line.put(static_cast<std::size_t>(column - 1), text);
}
// Counts back from the last column: 88 in columns 4 to 5 starts at 5 - 2 + 1, which is 4. An empty
// text places nothing. A text wider than its column would start to the left of it, so figureLine
// tests the amounts first.
void putRight(PrintLine& line, PageColumns at, std::string_view text) {
  put(line, at.last - static_cast<int>(text.size()) + 1, text);
}

PrintLine lineWith(int column, std::string_view text) {
  PrintLine line;
  put(line, column, text);
  return line;
}

// Lays out one page and is then spent: page() moves the lines out. It keeps references to the
// figures and the employer, which have to outlive it, and works out the lines of the return once,
// in the constructor.
class PageBuilder {
 public:
  PageBuilder(const SummaryFigures& figures, const EmployerDetails& employer,
              std::optional<Amount> remitted, bool amended)
      : figures_(figures),
        employer_(employer),
        remitted_(remitted),
        amended_(amended),
        lines_(returnLines(figures, employer.uicRate(), remitted)) {}

  std::vector<PageLine> page() {
    PrintLine title = lineWith(Title.column, Title.text);
    if (amended_) put(title, AmendedMark.column, AmendedMark.text);
    add(NewPage, title);
    add(NextLine, lineWith(TaxYear.column, TaxYear.text));
    if (figures_.serious != 0) seriousWarning();
    employerLines();
    PrintLine heading = lineWith(LineHeading.column, LineHeading.text);
    put(heading, AmountHeading.column, AmountHeading.text);
    add(AfterBlankLine, heading);
    for (const FigureRow& row : ReturnRows) {
      figureLine(row);
      // Asks whether an amount was given, not whether it is zero: --remitted 0.00 prints no such
      // line.
      if (row.figure == Figure::Line82 && !remitted_)
        add(NextLine, lineWith(LabelColumn, NotRemitted));
    }
    add(AfterBlankLine, lineWith(InformationHeading.column, InformationHeading.text));
    for (const FigureRow& row : InformationRows) figureLine(row);
    // Comes after both tables because figureLine collects the too wide amounts as it lays out the
    // rows.
    tooWideNotes();
    return std::move(page_);
  }

 private:
  const SummaryFigures& figures_;
  const EmployerDetails& employer_;
  std::optional<Amount> remitted_;
  bool amended_;
  ReturnLines lines_;
  std::vector<PageLine> page_;
  std::vector<std::string> tooWide_;  // "Line 14: 12345678901.23", in page order

  void add(char advance, const PrintLine& text) { page_.push_back({advance, text}); }

  void seriousWarning() {
    const std::string count =
        figures_.serious == 1 ? "1 T4 has" : std::to_string(figures_.serious) + " T4s have";
    add(AfterBlankLine, lineWith(NoteColumn, std::string(SeriousMark) + "Not ready to be filed: " +
                                                 count + " serious errors."));
    add(NextLine,
        lineWith(NoteTextColumn, "Correct the T4s marked * on the error check report, then print"));
    add(NextLine,
        lineWith(NoteTextColumn, "the summary again. The totals hold their amounts as stored."));
    // The list is reached only when serious is not 0, and that loses nothing: SummaryFigures::add
    // counts each T4 it puts in uncounted as serious too.
    if (figures_.uncounted.empty()) return;
    add(NextLine, lineWith(NoteTextColumn, UncountedTitle));
    // The KEYs, as many to a line as fit.
    std::string keys;
    for (std::size_t k = 0; k < figures_.uncounted.size(); ++k) {
      const std::string item = figures_.uncounted[k] + (k + 1 < figures_.uncounted.size() ? "," : ".");
      // Works out the last column the joined line would reach. With 20 characters so far and an
      // item of 6, that is 6 + 20 + 1 + 6 - 1, column 32. The test for empty keys keeps a blank
      // line from being printed ahead of the first item.
      if (!keys.empty() && NoteTextColumn + keys.size() + 1 + item.size() - 1 > PrintLineWidth) {
        add(NextLine, lineWith(NoteTextColumn, keys));
        keys.clear();
      }
      keys += (keys.empty() ? "" : " ") + item;
    }
    add(NextLine, lineWith(NoteTextColumn, keys));
  }

  void employerDetail(char advance, std::string_view label, const std::string& value) {
    PrintLine line = lineWith(EmployerLabel.first, label);
    // The details are UTF-8, while the page is in code page 437 with one byte for each character,
    // so columns counted in bytes stay right.
    put(line, EmployerValueColumn, utf8ToCp437(value));
    add(advance, line);
  }

  void employerLines() {
    employerDetail(AfterBlankLine, EmployerLabelText, employer_.get(Detail::Name));
    for (const std::string& address : employer_.addressLines())
      employerDetail(NextLine, "", address);
    const std::pair<Detail, std::string_view> others[] = {{Detail::Province, ProvinceLabelText},
                                                          {Detail::Account, AccountLabelText},
                                                          {Detail::Contact, ContactLabelText},
                                                          {Detail::Phone, PhoneLabelText}};
    for (const auto& [detail, label] : others)
      if (employer_.has(detail)) employerDetail(NextLine, label, employer_.get(detail));
  }

  std::string label(const FigureRow& row) const {
    std::string text(row.label);
    const bool small = lines_.difference.magnitude() <= SmallDifference;
    if (row.figure == Figure::Line19) text += " (" + rateText(employer_.uicRate()) + " x line 18)";
    if (row.figure == Figure::Line84 && small && lines_.difference.isNegative())
      text += SmallOverpayment;
    if (row.figure == Figure::Line86 && small && lines_.difference > Amount()) text += SmallBalance;
    return text;
  }

  static std::string money(Amount a) { return plainAmount(a, PrintedDecimalsOfMoney); }

  // The value a line shows; nullopt leaves its column blank.
  std::optional<std::string> value(Figure figure) const {
    // Without a default, a compiler can warn when a new Figure has no case; the return after the
    // switch is for a value outside the enumeration.
    switch (figure) {
      case Figure::Slips:
        return std::to_string(figures_.slips);
      case Figure::Line14:
        return money(lines_.line14);
      case Figure::Line16:
        return money(lines_.line16);
      case Figure::Line27:
        return money(lines_.line27);
      case Figure::Line18:
        return money(lines_.line18);
      case Figure::Line19:
        return money(lines_.line19);
      case Figure::Line22:
        return money(lines_.line22);
      case Figure::Line80:
        return money(lines_.line80);
      case Figure::Line82:
        return money(lines_.line82);
      case Figure::Difference:
        return money(lines_.difference);
      case Figure::Line84:
        if (!lines_.difference.isNegative()) return std::nullopt;
        return money(lines_.difference.magnitude());
      case Figure::Line86:
        if (lines_.difference <= Amount()) return std::nullopt;
        return money(lines_.difference);
      case Figure::QuebecPension:
        return money(figures_.total(Total::QuebecPension));
      case Figure::RppContributions:
        return money(figures_.total(Total::RppContributions));
      case Figure::UnionDues:
        return money(figures_.total(Total::UnionDues));
      case Figure::CharitableDonations:
        return money(figures_.total(Total::CharitableDonations));
      case Figure::Serious:
        return std::to_string(figures_.serious);
      case Figure::Minor:
        return std::to_string(figures_.minor);
    }
    return std::nullopt;
  }

  void figureLine(const FigureRow& row) {
    PrintLine line;
    putRight(line, LineNumber, row.number);
    put(line, LabelColumn, label(row));
    if (const std::optional<std::string> shown = value(row.figure)) {
      if (shown->size() <= AmountColumn.width()) {
        putRight(line, AmountColumn, *shown);
      } else {
        // Cutting the amount would print a wrong number, so the column is filled with marks and
        // the full amount is kept for tooWideNotes().
        putRight(line, AmountColumn, std::string(AmountColumn.width(), TooWideMark));
        tooWide_.push_back(
            (row.number.empty() ? std::string(row.label) : "Line " + std::string(row.number)) +
            ": " + *shown);
      }
    }
    add(row.advance, line);
  }

  void tooWideNotes() {
    if (tooWide_.empty()) return;
    add(AfterBlankLine, lineWith(NoteColumn, TooWideTitle));
    for (const std::string& note : tooWide_) add(NextLine, lineWith(NoteTextColumn, note));
  }
};

}  // namespace

// A T4 without a surname counts as serious but as nothing else: the early return keeps it out of
// the slips, the sums and the minor errors. Otherwise a T4 with both kinds of error raises both
// counts.
void SummaryFigures::add(const T4Checker& checked, const T4Verdict& verdict) {
  if (verdict.noSurname) {
    ++serious;
    uncounted.emplace_back(trimmedRight(checked.storedKey()));
    return;
  }
  ++slips;
  for (std::size_t k = 0; k < TotalCount; ++k) totals[k] += checked.storedAmount(SummedFields[k]);
  if (verdict.serious) ++serious;
  if (verdict.minor) ++minor;
}

Amount employerUicPremiums(Amount line18, Amount rate) {
  // Both held in ten-thousandths: the product is in 10^-8, rounded here to 10^-2.
  constexpr __int128 ToCents = 1'000'000;
  // 1000.00 at 1.4 is 10,000,000 times 14,000, or 140,000,000,000, which is 140,000 cents or
  // 1400.00. Products like this can grow past 64 bits for large sums, hence __int128.
  const __int128 product = static_cast<__int128>(line18.raw()) * rate.raw();
  const __int128 magnitude = product < 0 ? -product : product;
  // Adding half a cent before the division, on the magnitude, rounds a half away from zero for
  // either sign: 0.05 at 1.3 is 0.065 and gives 0.07, and -0.05 gives -0.07.
  __int128 cents = (magnitude + ToCents / 2) / ToCents;
  if (product < 0) cents = -cents;
  return Amount::fromUnits(static_cast<std::int64_t>(cents), 2);
}

ReturnLines returnLines(const SummaryFigures& figures, Amount uicRate,
                        std::optional<Amount> remitted) {
  ReturnLines lines;
  lines.line14 = figures.total(Total::GrossPay);
  lines.line16 = figures.total(Total::CanadaPension);
  lines.line27 = lines.line16;
  lines.line18 = figures.total(Total::UicPremiums);
  lines.line19 = employerUicPremiums(lines.line18, uicRate);
  lines.line22 = figures.total(Total::Tax);
  lines.line80 = lines.line16 + lines.line27 + lines.line18 + lines.line19 + lines.line22;
  lines.line82 = remitted.value_or(Amount());
  lines.difference = lines.line80 - lines.line82;
  return lines;
}

std::optional<Amount> parseMoney(std::string_view text) {
  constexpr std::size_t LongestWhole = 11;  // as much as the page's column shows
  return parseDecimal(text, LongestWhole, PrintedDecimalsOfMoney);
}

std::vector<PageLine> summaryPage(const SummaryFigures& figures, const EmployerDetails& employer,
                                  std::optional<Amount> remitted, bool amended) {
  return PageBuilder(figures, employer, remitted, amended).page();
}

void printPage(LineDevice& printer, const std::vector<PageLine>& page) {
  // Takes a page already complete, so the device is open only while lines are written; close() is
  // reached only after the last one.
  printer.open();
  for (const PageLine& line : page) writePrintedLine(printer, line.advance, line.text);
  printer.close();
}

}  // namespace t4::employer_return
