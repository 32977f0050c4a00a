// PRINTT4S: stage 2, the slip print run.
//
// A run: the settings screen, the printer set-up and the lineup slips, one slip for every
// record of the T4 information file in key order (with a key sequence check), and the closing
// summary. The drive of the file is remembered from one run to the next; everything else
// starts afresh with every run.
#pragma once

#include <array>
#include <string_view>

#include "common/block.h"
#include "common/records.h"
#include "common/screen_image.h"
#include "common/stage_unit.h"
#include "platform/platform.h"
#include "printing/run_totals.h"
#include "printing/slip_layout.h"
#include "screens/field_maps.h"
#include "screens/screener.h"

namespace t4 {

// ---------------------------------------------------------------------------------------------
// The settings screen and the places the run reads back.
inline constexpr std::string_view PrintScreenName = "PRINTT4S";
inline constexpr ScreenText kSettingsScreen[] = {
    {1, 31, "T4 SLIP PRINT PROGRAM"},
    {5, 4, "This program prints T4 slips from T4 information in a file called T4INFMTN."},
    {7, 1, "We need to know which disk drive the file is on:"},
    {7, 53, "(Skip if this is o.k.)."},
    {9, 12, "and the Province to put on the T4s:"},
    {9, 48, "Ont."},  // the province offered
    {9, 53, "(Skip if this is o.k.)."},
    {11, 1, "We also need the following items to print on the T4 slips."},
    {15, 1, "Company Name:"},
    {17, 1, "Source Deduction Account #:"},
};
static_assert(allFit(kSettingsScreen));

// The input fields of the form "PRINTT4S", from the screen handler's field map.
inline constexpr Field DriveLetterField = formField(kPRINTT4SFields, "DriveLetter");
inline constexpr Field ProvinceField = formField(kPRINTT4SFields, "Province");
inline constexpr Field CompanyNameField = formField(kPRINTT4SFields, "CompanyName");
inline constexpr Field AccountNumberField = formField(kPRINTT4SFields, "SourceDeductionAccount");
static_assert(ProvinceField.width == Settings::Province.width);
static_assert(CompanyNameField.width == Settings::CompanyName.width);
static_assert(AccountNumberField.width == Settings::AccountNumber.width);

inline constexpr Field MessageRow = screenRow(25);
inline constexpr Field ReplyField = MessageLine::Answer;
inline constexpr Field SettingsArea = screenRows(5, 23);  // blanked once the settings are taken

namespace PrintMessage {
inline constexpr std::string_view Settings = " PRESS ENTER OR RETURN WHEN FINISHED......";
inline constexpr std::string_view LoadForms = " PUT T4S IN PRINTER, HIT ENTER TO PRINT LINEUP";
inline constexpr std::string_view AfterLineup =
    "ENTER Y TO START T4S, Q TO QUIT, ANYTHING ELSE FOR MORE LINEUP";
inline constexpr std::string_view OutOfSequence = " FILE OUT OF SEQUENCE - 800 PRINTT4S ABORT";
inline constexpr std::size_t OutOfSequenceIndent = 10;  // spaces before it on the message line
}  // namespace PrintMessage

// The sequence error screen: both keys and RunTotalsLine.
inline constexpr std::string_view PreviousKeyLabel = " PREVIOUS KEY ";
inline constexpr std::string_view CurrentKeyLabel = " CURRENT KEY ";
inline constexpr Field PreviousKeyRow = screenRow(6);
inline constexpr Field CurrentKeyRow = screenRow(7);
inline constexpr Field RunTotalsRow = screenRow(8);
inline constexpr std::string_view FileNameMark = "             -T4INFMTN";  // row 8, overwritten

// The end marker of the print loop: five characters of code 127.
inline constexpr std::string_view EndMarker = "\x7f\x7f\x7f\x7f\x7f";
static_assert(EndMarker.size() == T4KeyLength);

// ---------------------------------------------------------------------------------------------
// LineupPattern: the dummy record of the lineup slips. Text fields are X over their width;
// amounts hold the digit strings given (positive, 2 implied decimals).
struct PatternEntry {
  Field field;
  std::string_view digits;  // empty: a text field filled with "X"
};
inline constexpr std::string_view Lineup9 = "765432100";
inline constexpr std::string_view Lineup7 = "5432100";
inline constexpr std::string_view LineupZero = "000000000";
inline constexpr PatternEntry kLineupPatternFields[] = {
    {T4::Key, {}},
    {T4::Surname, {}},
    {T4::FirstName, {}},
    {T4::SecondInitial, {}},
    {T4::Sin, {}},
    {T4::Address1, {}},
    {T4::Address2, {}},
    {T4::Address3, {}},
    {T4::PostCode, {}},
    {T4::UicExempt, {}},
    {T4::CppExempt, {}},
    {T4::GrossPay, Lineup9},
    {T4::Tax, Lineup9},
    {T4::UicPremiums, Lineup7},
    {T4::UicInsurable, Lineup9},
    {T4::CanadaPension, Lineup7},
    {T4::CppPensionable, Lineup9},
    {T4::QuebecPension, Lineup7},
    {T4::ReservedAmount2, Lineup9},
    {T4::Board, LineupZero},
    {T4::Housing, Lineup9},
    {T4::Auto, Lineup9},
    {T4::LoanInterest, Lineup9},
    {T4::MedicalTravel, LineupZero},
    {T4::OtherTravel, Lineup9},
    {T4::OtherBenefits, Lineup9},
    {T4::Commissions, Lineup9},
    {T4::DpspPayments, Lineup9},
    {T4::CharitableDonations, Lineup9},
    {T4::UnionDues, Lineup9},
    {T4::RppContributions, Lineup9},
    {T4::RppNumber, {}},
};

consteval std::array<char, T4WorkingLength> makeLineupPattern() {
  std::array<char, T4WorkingLength> pattern{};
  pattern.fill(' ');
  for (const auto& e : kLineupPatternFields)
    for (std::size_t i = 0; i < e.field.width; ++i)
      pattern[e.field.offset + i] = e.digits.empty() ? 'X' : e.digits[i];
  return pattern;
}
inline constexpr std::array<char, T4WorkingLength> LineupPattern = makeLineupPattern();

namespace detail {
// Every field before the filler appears once, amounts with digits of their own width.
consteval bool lineupCoversTheRecord() {
  std::size_t covered = 0;
  for (const auto& e : kLineupPatternFields) {
    if ((e.field.kind == Kind::Amount) != !e.digits.empty()) return false;
    if (!e.digits.empty() && e.digits.size() != e.field.width) return false;
    covered += e.field.width;
  }
  return covered == T4::Filler.offset;
}
}  // namespace detail
static_assert(detail::lineupCoversTheRecord());

// ---------------------------------------------------------------------------------------------
class PRINTT4S : public StageUnit {
 public:
  PRINTT4S(Platform& platform, SCREENER& screener);
  // One print run, from the settings screen to the summary.
  void call() override;

  // --- the steps of a run ---
  void StartRun();
  void SettingsScreen();
  void TakeSettings();
  void PrinterPreparation();
  void PrintFile();
  void PrintLoop();
  void ReadStep();
  void SequenceError();
  void AddToTotals();
  void ClosingSummary();
  void ReplyDialogue();

 private:
  void putMessage(std::string_view text, std::size_t indent = 0);
  void screen(std::string_view operation);
  void endLoop();

  Platform& platform_;
  SCREENER& screener_;

  T4FileNameBlock T4FileName{T4Name::Initial};  // kept for the whole run of the system

  // Storage of one print run, set afresh by StartRun().
  ScreenImage Screen;
  T4InformationRecord WorkingCopy;  // the first 350 characters are used
  T4InformationRecord FileRecord;
  RunSettings Settings;
  Block<T4KeyLength> PreviousKey;
  Block<T4KeyLength> CurrentKey;
  bool LoopEnded = false;  // CurrentKey holds the end marker
  RunTotalsLineBlock RunTotalsLine;
  RunTotalAmounts Totals;
  char Reply = ' ';
  SlipWriter Writer;
};

}  // namespace t4
