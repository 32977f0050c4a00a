// The slip print layout: what the slip run sends to the printer.
//
// Every line goes through the printed-line writer and raises LinesPrintedCount, which lives in
// RunTotalsLine together with RecordsReadCount. The columns, widths and edits of every printed
// item are constexpr tables; a slip is placed into SlipLines and written as ten lines.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "common/amount.h"
#include "common/block.h"
#include "common/print_line.h"
#include "common/records.h"
#include "platform/line_device.h"

namespace t4 {

// ---------------------------------------------------------------------------------------------
// Run settings printed on every slip, taken from the settings screen.
inline constexpr FieldDef RunSettingsFields[] = {
    {"Province", 4},       // "Ont." unless the operator typed over it
    {"CompanyName", 31},   //
    {"AccountNumber", 9},  // source deduction account number
};
inline constexpr auto RunSettingsLayout = makeLayout(RunSettingsFields);
using RunSettings = Block<RunSettingsLayout.width()>;
namespace settings {
inline constexpr Field Province = RunSettingsLayout("Province");
inline constexpr Field CompanyName = RunSettingsLayout("CompanyName");
inline constexpr Field AccountNumber = RunSettingsLayout("AccountNumber");
}  // namespace settings

// ---------------------------------------------------------------------------------------------
// RunTotalsLine: the two counts, live, and the edited totals at the end of the run.
inline constexpr FieldDef RunTotalsFields[] = {
    {"RecordsLabel", 7},                     // "RCDS IN"
    {"RecordsReadCount", 4, Kind::Digits},   //
    {"LinesLabel", 6},                       // " T4LNS"
    {"LinesPrintedCount", 4, Kind::Digits},  //
    {"GrossLabel", 6},                       // " GROSS"
    {"GrossTotal", 11},                      // pointed 11
    {"TaxLabel", 4},                         // " TAX"
    {"TaxTotal", 10},                        // pointed 10
    {"UicLabel", 4},                         // " UIC"
    {"UicPremiumsTotal", 8},                 // pointed 8
    {"CppLabel", 4},                         // " CPP"
    {"CanadaPensionTotal", 8},               // pointed 8
};
inline constexpr auto RunTotalsLayout = makeLayout(RunTotalsFields);
static_assert(RunTotalsLayout.width() == 76);
using RunTotalsLineBlock = Block<RunTotalsLayout.width()>;
namespace run_totals {
inline constexpr Field RecordsReadCount = RunTotalsLayout("RecordsReadCount");
inline constexpr Field LinesPrintedCount = RunTotalsLayout("LinesPrintedCount");
inline constexpr Field GrossTotal = RunTotalsLayout("GrossTotal");
inline constexpr Field TaxTotal = RunTotalsLayout("TaxTotal");
inline constexpr Field UicPremiumsTotal = RunTotalsLayout("UicPremiumsTotal");
inline constexpr Field CanadaPensionTotal = RunTotalsLayout("CanadaPensionTotal");
}  // namespace run_totals
inline constexpr std::string_view InitialRunTotalsLine =
    "RCDS IN0000 T4LNS0000 GROSS00000000000 TAX0000000000 UIC00000000 CPP00000000";
static_assert(InitialRunTotalsLine.size() == RunTotalsLayout.width());

// The counts wrap from 9999 to 0000.
inline constexpr int CountDigits = 4;
int countOf(const RunTotalsLineBlock& line, Field count);
void raiseCount(RunTotalsLineBlock& line, Field count);

// ---------------------------------------------------------------------------------------------
// SlipLines: the print area of one slip, nine items end to end (the fourth line has none).
inline constexpr FieldDef SlipLinesFields[] = {
    {"Line1", 73}, {"Line2", 73}, {"Line3", 63}, {"Line5", 38},  {"Line6", 73},
    {"Line7", 38}, {"Line8", 73}, {"Line9", 8},  {"Line10", 42},
};
inline constexpr auto SlipLinesLayout = makeLayout(SlipLinesFields);
using SlipLines = Block<SlipLinesLayout.width()>;
inline constexpr Field NoItem{0, 0};  // the empty fourth line

// The ten printed lines of a slip: their item and the advance before them. Line 1 moves to
// the top of the next form, unless LinesPrintedCount has wrapped to 0000.
struct SlipLineDef {
  int line;          // 1 to 10
  Field item;        // NoItem: a line of spaces
  char advanceCode;  // see print_line.h
};
inline constexpr char FirstLineAfterWrap = ' ';  // line 1's advance when the count is 0000
inline constexpr SlipLineDef SlipLineDefs[] = {
    {1, SlipLinesLayout("Line1"), '1'}, {2, SlipLinesLayout("Line2"), '-'},
    {3, SlipLinesLayout("Line3"), '-'}, {4, NoItem, '-'},
    {5, SlipLinesLayout("Line5"), ' '}, {6, SlipLinesLayout("Line6"), ' '},
    {7, SlipLinesLayout("Line7"), ' '}, {8, SlipLinesLayout("Line8"), ' '},
    {9, SlipLinesLayout("Line9"), ' '}, {10, SlipLinesLayout("Line10"), ' '},
};
inline constexpr std::size_t SlipLineCount = std::size(SlipLineDefs);

// How a slip column is filled.
enum class SlipEdit {
  Text,        // characters copied left-aligned, cut to the print width
  DigitsOnly,  // integer part and 2 decimals, no point; zero prints as spaces
  Pointed,     // integer part, ".", 2 decimals; zero prints as spaces
};
// Where a slip column's content comes from.
enum class SlipSource { Record, Settings };

struct SlipColumn {
  int line;    // 1 to 10
  int column;  // first print column, from 1
  int width;   // print positions
  SlipEdit edit;
  Field field;               // in the record (or the run settings)
  std::string_view caption;  // what the field is, as a lineup preview names it
  Field addend = NoItem;     // an amount added to `field` before editing (line 2 sums)
  SlipSource source = SlipSource::Record;
};

inline constexpr SlipColumn SlipColumns[] = {
    // line 1
    {1, 1, 9, SlipEdit::DigitsOnly, t4_record::GrossPay, "Gross pay"},
    {1, 11, 7, SlipEdit::Pointed, t4_record::CanadaPension, "CPP"},
    {1, 18, 6, SlipEdit::DigitsOnly, t4_record::QuebecPension, "QPP"},
    {1, 25, 7, SlipEdit::Pointed, t4_record::UicPremiums, "UIC premiums"},
    {1, 32, 8, SlipEdit::DigitsOnly, t4_record::RppContributions, "RPP"},
    {1, 41, 9, SlipEdit::Pointed, t4_record::Tax, "Tax"},
    {1, 51, 8, SlipEdit::DigitsOnly, t4_record::UicInsurable, "UIC insurable"},
    {1, 60, 8, SlipEdit::DigitsOnly, t4_record::ReservedAmount2, "Reserved"},
    {1, 69, 2, SlipEdit::Text, t4_record::CppExempt, "CPP exempt"},
    {1, 72, 2, SlipEdit::Text, t4_record::UicExempt, "UIC exempt"},
    // line 2
    {2, 12, 8, SlipEdit::DigitsOnly, t4_record::Board, "Board+Housing", t4_record::Housing},
    {2, 21, 8, SlipEdit::DigitsOnly, t4_record::MedicalTravel, "Travel", t4_record::OtherTravel},
    {2, 30, 8, SlipEdit::DigitsOnly, t4_record::Auto, "Auto"},
    {2, 38, 9, SlipEdit::DigitsOnly, t4_record::LoanInterest, "Loan"},
    {2, 56, 9, SlipEdit::DigitsOnly, t4_record::OtherBenefits, "Other benefits"},
    {2, 65, 9, SlipEdit::Pointed, t4_record::Commissions, "Commissions"},
    // line 3
    {3, 1, 8, SlipEdit::Pointed, t4_record::UnionDues, "Union dues"},
    {3, 10, 8, SlipEdit::Pointed, t4_record::CharitableDonations, "Charitable"},
    {3, 27, 11, SlipEdit::Text, t4_record::RppNumber, "RPP number"},
    {3, 38, 8, SlipEdit::Pointed, t4_record::DpspPayments, "DPSP"},
    {3, 47, 4, SlipEdit::Text, settings::Province, "Province", NoItem, SlipSource::Settings},
    {3, 53, 11, SlipEdit::Text, t4_record::Sin, "SIN"},
    // lines 5 to 9 (line 10 prints spaces)
    {5, 2, 18, SlipEdit::Text, t4_record::Surname, "Surname"},
    {5, 21, 15, SlipEdit::Text, t4_record::FirstName, "First name"},
    {5, 37, 1, SlipEdit::Text, t4_record::SecondInitial, "Initial"},
    {6, 2, 25, SlipEdit::Text, t4_record::Address1, "Address"},
    {6, 43, 31, SlipEdit::Text, settings::CompanyName, "Company", NoItem, SlipSource::Settings},
    {7, 2, 25, SlipEdit::Text, t4_record::Address2, "Address"},
    {8, 2, 25, SlipEdit::Text, t4_record::Address3, "Address"},
    {8, 43, 9, SlipEdit::Text, settings::AccountNumber, "Account", NoItem, SlipSource::Settings},
    {8, 59, 5, SlipEdit::Text, t4_record::Key, "Key"},
    {9, 2, 7, SlipEdit::Text, t4_record::PostCode, "Post code"},
};

// Every amount on the slip and in the control lines shows 2 decimals.
inline constexpr int PrintedDecimals = 2;

// The amount edit of a slip column: magnitude, high digits dropped, zero as spaces.
constexpr AmountEdit slipEdit(SlipEdit edit, int width) {
  const bool pointed = edit == SlipEdit::Pointed;
  return AmountEdit{width - PrintedDecimals - (pointed ? 1 : 0), PrintedDecimals, pointed,
                    AmountEdit::Sign::None, true};
}

namespace detail {
constexpr Field slipItem(int line) {
  for (const auto& def : SlipLineDefs)
    if (def.line == line) return def.item;
  return NoItem;
}
constexpr bool slipColumnsFit() {
  for (const auto& c : SlipColumns) {
    const Field item = slipItem(c.line);
    if (c.column < 1 || static_cast<std::size_t>(c.column - 1 + c.width) > item.width) return false;
    if (c.edit == SlipEdit::Text && static_cast<std::size_t>(c.width) > c.field.width) return false;
    if (c.edit != SlipEdit::Text && c.field.kind != Kind::Amount) return false;
  }
  return true;
}
constexpr bool slipColumnsApart() {
  for (const auto& a : SlipColumns)
    for (const auto& b : SlipColumns)
      if (&a != &b && a.line == b.line && a.column < b.column + b.width &&
          b.column < a.column + a.width)
        return false;
  return true;
}
}  // namespace detail
static_assert(detail::slipColumnsFit(), "every slip column lies inside its line's item");
static_assert(detail::slipColumnsApart(), "slip columns of one line do not overlap");
static_assert(SlipLinesLayout.width() == 481);

// ---------------------------------------------------------------------------------------------
// Printer control lines.
inline constexpr char Esc = 27;
// Set-up: page length 24 lines, no skip over the perforation, then to the top of the next form.
inline constexpr char SetupLine[] = {Esc, 'C', 24, Esc, 'O', '\r', '\f'};
inline constexpr char SetupAdvance = ' ';
// Reset: page length 66 lines and normal print, eject, and the insurable total at the top.
inline constexpr char ResetControls[] = {Esc, 'C', 'B', '\r', Esc, 'T', 18, Esc, 'F', 20,  Esc,
                                         'H', Esc, 'W', 'H',  Esc, '-', 0,  Esc, 'T', '\f'};
inline constexpr std::string_view ResetLabel = " UIC INSURABLE ";
inline constexpr int UicInsurableDigits = 10;  // printed as held, leading zeros included
inline constexpr char ResetAdvance = ' ';
static_assert(std::size(ResetControls) + ResetLabel.size() + UicInsurableDigits == 46);
// Summary: RunTotalsLine and 4 spaces.
inline constexpr char SummaryAdvance = ' ';

// The 80 characters of the set-up line and of the reset line.
PrintLine setupLine();
PrintLine resetLine(Amount uicInsurableTotal);

// ---------------------------------------------------------------------------------------------
// SlipWriter: writes the lines of a slip run to the open printer and counts them.
class SlipWriter {
 public:
  SlipWriter(LineDevice& printer, RunTotalsLineBlock& runTotals);

  // One printed line; LinesPrintedCount is raised after it.
  void writeLine(char advanceCode, const PrintLine& line);
  void writeSetupLine();
  // The ten lines of one slip from a 350-character working copy and the run settings.
  void printSlip(const T4InformationRecord& workingCopy, const RunSettings& settings);
  void writeResetLine(Amount uicInsurableTotal);
  // RunTotalsLine, as it stands, followed by 4 spaces.
  void writeSummaryLine();

 private:
  void placeSlip(const T4InformationRecord& workingCopy, const RunSettings& settings);

  LineDevice& printer_;
  RunTotalsLineBlock& runTotals_;
  SlipLines slipLines_;
};

}  // namespace t4
