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
inline constexpr ScreenText SettingsScreen[] = {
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
static_assert(allFit(SettingsScreen));

// The input fields of the form "PRINTT4S", from the screen handler's field map.
inline constexpr Field DriveLetterField = formField(PRINTT4SFields, "DriveLetter");
inline constexpr Field ProvinceField = formField(PRINTT4SFields, "Province");
inline constexpr Field CompanyNameField = formField(PRINTT4SFields, "CompanyName");
inline constexpr Field AccountNumberField = formField(PRINTT4SFields, "SourceDeductionAccount");
static_assert(ProvinceField.width == settings::Province.width);
static_assert(CompanyNameField.width == settings::CompanyName.width);
static_assert(AccountNumberField.width == settings::AccountNumber.width);

inline constexpr Field MessageRow = screenRow(25);
inline constexpr Field ReplyField = message_line::Answer;
inline constexpr Field SettingsArea = screenRows(5, 23);  // blanked once the settings are taken

namespace print_message {
inline constexpr std::string_view Settings = " PRESS ENTER OR RETURN WHEN FINISHED......";
inline constexpr std::string_view LoadForms = " PUT T4S IN PRINTER, HIT ENTER TO PRINT LINEUP";
inline constexpr std::string_view AfterLineup =
    "ENTER Y TO START T4S, Q TO QUIT, ANYTHING ELSE FOR MORE LINEUP";
inline constexpr std::string_view OutOfSequence = " FILE OUT OF SEQUENCE - 800 PRINTT4S ABORT";
inline constexpr std::size_t OutOfSequenceIndent = 10;  // spaces before it on the message line
}  // namespace print_message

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
inline constexpr PatternEntry LineupPatternFields[] = {
    {t4_record::Key, {}},
    {t4_record::Surname, {}},
    {t4_record::FirstName, {}},
    {t4_record::SecondInitial, {}},
    {t4_record::Sin, {}},
    {t4_record::Address1, {}},
    {t4_record::Address2, {}},
    {t4_record::Address3, {}},
    {t4_record::PostCode, {}},
    {t4_record::UicExempt, {}},
    {t4_record::CppExempt, {}},
    {t4_record::GrossPay, Lineup9},
    {t4_record::Tax, Lineup9},
    {t4_record::UicPremiums, Lineup7},
    {t4_record::UicInsurable, Lineup9},
    {t4_record::CanadaPension, Lineup7},
    {t4_record::CppPensionable, Lineup9},
    {t4_record::QuebecPension, Lineup7},
    {t4_record::ReservedAmount2, Lineup9},
    {t4_record::Board, LineupZero},
    {t4_record::Housing, Lineup9},
    {t4_record::Auto, Lineup9},
    {t4_record::LoanInterest, Lineup9},
    {t4_record::MedicalTravel, LineupZero},
    {t4_record::OtherTravel, Lineup9},
    {t4_record::OtherBenefits, Lineup9},
    {t4_record::Commissions, Lineup9},
    {t4_record::DpspPayments, Lineup9},
    {t4_record::CharitableDonations, Lineup9},
    {t4_record::UnionDues, Lineup9},
    {t4_record::RppContributions, Lineup9},
    {t4_record::RppNumber, {}},
};

consteval std::array<char, T4WorkingLength> makeLineupPattern() {
  std::array<char, T4WorkingLength> pattern{};
  pattern.fill(' ');
  for (const auto& e : LineupPatternFields)
    for (std::size_t i = 0; i < e.field.width; ++i)
      pattern[e.field.offset + i] = e.digits.empty() ? 'X' : e.digits[i];
  return pattern;
}
inline constexpr std::array<char, T4WorkingLength> LineupPattern = makeLineupPattern();

namespace detail {
// Every field before the filler appears once, amounts with digits of their own width.
consteval bool lineupCoversTheRecord() {
  std::size_t covered = 0;
  for (const auto& e : LineupPatternFields) {
    if ((e.field.kind == Kind::Amount) != !e.digits.empty()) return false;
    if (!e.digits.empty() && e.digits.size() != e.field.width) return false;
    covered += e.field.width;
  }
  return covered == t4_record::Filler.offset;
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
  void startRun();
  void settingsScreen();
  void takeSettings();
  void printerPreparation();
  void printFile();
  void printLoop();
  void readStep();
  void sequenceError();
  void addToTotals();
  void closingSummary();
  void replyDialogue();

 private:
  void putMessage(std::string_view text, std::size_t indent = 0);
  void screen(std::string_view operation);
  void endLoop();

  Platform& platform_;
  SCREENER& screener_;

  T4FileNameBlock T4FileName{t4_file_name::Initial};  // kept for the whole run of the system

  // Storage of one print run, set afresh by StartRun().
  ScreenImage screen_;
  T4InformationRecord workingCopy_;  // the first 350 characters are used
  T4InformationRecord fileRecord_;
  RunSettings settings_;
  Block<T4KeyLength> PreviousKey;
  Block<T4KeyLength> CurrentKey;
  bool loopEnded_ = false;  // CurrentKey holds the end marker
  RunTotalsLineBlock RunTotalsLine;
  RunTotalAmounts totals_;
  char reply_ = ' ';
  SlipWriter writer_;
};

}  // namespace t4
