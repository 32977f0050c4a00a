// The entry screen ("PRMAKET1"): its labels, its fields with their record fields, mark
// columns and amount formats, the amount display edit and the messages of the entry dialogue.
#pragma once

#include <string_view>

#include "checks/unit_rows.h"
#include "common/amount.h"
#include "common/records.h"
#include "common/screen_image.h"

namespace t4::checks {

// EntryImage: the 18 rows of the entry screen body, shown on screen rows 5 to 22.
inline constexpr int EntryRows = BodyLastRow - BodyFirstRow + 1;
inline constexpr std::size_t EntryImageSize = EntryRows * ScreenColumns;
using EntryImageBlock = Block<EntryImageSize>;
inline constexpr Field EntryBody = screenRows(BodyFirstRow, BodyLastRow);  // in the ScreenImage
static_assert(EntryBody.width == EntryImageSize);

// The stretch of EntryImage at screen (row, column).
constexpr Field entryField(int row, int column, std::size_t width) {
  return Field{imagePos(row, column) - imagePos(BodyFirstRow, 1), width};
}

inline constexpr ScreenText EntryLabels[] = {
    {5, 6, "KEY:"},
    {6, 2, "Surname:"},
    {6, 42, "Address:"},
    {7, 4, "First:"},
    {8, 3, "Second:"},
    {9, 4, "S.I.N:"},
    {9, 40, "Post Code:"},
    {11, 10, "Gross Pay:"},
    {11, 55, "Tax:"},
    {12, 8, "Commissions:"},
    {12, 44, "Quebec Pension:"},
    {13, 9, "CPP exempt:"},
    {13, 44, "Canada Pension:"},
    {14, 9, "UIC exempt:"},
    {14, 45, "UIC  Premiums:"},
    {15, 45, "UIC Insurable:"},
    {16, 4, "TAXABLE   Board:"},
    {16, 46, "^calculated^:"},
    {17, 12, "Housing:"},
    {18, 15, "Auto:"},
    {18, 45, "DPSP Payments:"},
    {19, 6, "Loan,interest:"},
    {19, 38, "Charitable Donations:"},
    {20, 5, "Medical Travel:"},
    {20, 48, "Union Dues:"},
    {21, 7, "Other Travel:"},
    {21, 41, "RPP Contributions:"},
    {22, 5, "Other Benefits:"},
    {22, 41, "RPP        Number:"},
};
static_assert(allFit(EntryLabels));

// Every amount is shown through one 14-character edit: 10 integer positions, the point,
// 2 decimals and a sign position, all blank for zero. A field shows a 10-character window of it.
inline constexpr AmountEdit EntryAmountEdit{10, 2, true, AmountEdit::Sign::Trailing, true};
static_assert(EntryAmountEdit.width() == 14);
inline constexpr std::size_t AmountFieldWidth = 10;
inline constexpr int WindowSevenAndSix = 4;  // characters 4-13: formats "07" and "06"
inline constexpr int WindowFour = 5;         // characters 5-14: format "04" (sign position last)

enum class EntryKind {
  Shown,       // shown only: the KEY
  Text,        // text field: a blank field keeps the record's text
  Flag,        // exemption flag: "!" clears it
  Amount,      // through the normaliser
  RppNumber,   // twelve "!" clear it
  Calculated,  // shown only: the covered earnings of the cross-checks
};

inline constexpr int NoMark = 0;

// One field of the entry screen.
struct EntryField {
  std::string_view name;
  EntryKind kind;
  int row;
  int column;
  std::size_t width;        // on the screen
  Field record;             // the record field it shows; empty for the calculated amount
  int markColumn;           // the column left of the field that can carry a mark, or NoMark
  std::string_view format;  // normaliser format (integer and decimal digits allowed)
  int window;               // first character of the display edit shown in the field

  constexpr Field screen() const { return entryField(row, column, width); }
  // The integer and the decimal digits that the normaliser format of an amount allows.
  constexpr int integerDigitsAllowed() const { return (format[0] - '0') * 10 + (format[1] - '0'); }
  constexpr int decimalDigitsAllowed() const { return format[2] - '0'; }
  constexpr Field mark() const { return entryField(row, markColumn, 1); }
  constexpr bool hasMark() const { return markColumn != NoMark; }
};

// The fields in the order in which a check pass takes them back into the record
// (`EntryImageToRecord`), followed by the two that are only shown.
// clang-format off
inline constexpr EntryField EntryFields[] = {
    // name              kind               row col  w   record field            mark fmt   window
    {"Surname",          EntryKind::Text,     6, 11, 25, t4_record::Surname,             10, "", 0},
    {"FirstName",        EntryKind::Text,     7, 11, 25, t4_record::FirstName,           10, "", 0},
    {"SecondInitial",    EntryKind::Text,     8, 11, 1,  t4_record::SecondInitial,   NoMark, "", 0},
    {"Sin",              EntryKind::Text,     9, 11, 9,  t4_record::Sin,                 10, "", 0},
    {"Address1",         EntryKind::Text,     6, 51, 20, t4_record::Address1,            50, "", 0},
    {"Address2",         EntryKind::Text,     7, 51, 20, t4_record::Address2,        NoMark, "", 0},
    {"Address3",         EntryKind::Text,     8, 51, 20, t4_record::Address3,        NoMark, "", 0},
    {"PostCode",         EntryKind::Text,     9, 51, 7,  t4_record::PostCode,            50, "", 0},
    {"GrossPay",         EntryKind::Amount,  11, 21, 10, t4_record::GrossPay,            20, "072", WindowSevenAndSix},
    {"Commissions",      EntryKind::Amount,  12, 21, 10, t4_record::Commissions,         20, "072", WindowSevenAndSix},
    {"UicExempt",        EntryKind::Flag,    14, 21, 1,  t4_record::UicExempt,       NoMark, "", 0},
    {"CppExempt",        EntryKind::Flag,    13, 21, 1,  t4_record::CppExempt,       NoMark, "", 0},
    {"Tax",              EntryKind::Amount,  11, 60, 10, t4_record::Tax,                 59, "072", WindowSevenAndSix},
    {"UicPremiums",      EntryKind::Amount,  14, 60, 10, t4_record::UicPremiums,         59, "042", WindowFour},
    {"CanadaPension",    EntryKind::Amount,  13, 60, 10, t4_record::CanadaPension,       59, "042", WindowFour},
    {"QuebecPension",    EntryKind::Amount,  12, 60, 10, t4_record::QuebecPension,       59, "042", WindowFour},
    {"UicInsurable",     EntryKind::Amount,  15, 60, 10, t4_record::UicInsurable,        59, "062", WindowSevenAndSix},
    {"Board",            EntryKind::Amount,  16, 21, 10, t4_record::Board,               20, "062", WindowSevenAndSix},
    {"Housing",          EntryKind::Amount,  17, 21, 10, t4_record::Housing,             20, "062", WindowSevenAndSix},
    {"Auto",             EntryKind::Amount,  18, 21, 10, t4_record::Auto,                20, "062", WindowSevenAndSix},
    {"LoanInterest",     EntryKind::Amount,  19, 21, 10, t4_record::LoanInterest,        20, "062", WindowSevenAndSix},
    {"MedicalTravel",    EntryKind::Amount,  20, 21, 10, t4_record::MedicalTravel,       20, "062", WindowSevenAndSix},
    {"OtherTravel",      EntryKind::Amount,  21, 21, 10, t4_record::OtherTravel,         20, "062", WindowSevenAndSix},
    {"OtherBenefits",    EntryKind::Amount,  22, 21, 10, t4_record::OtherBenefits,       20, "062", WindowSevenAndSix},
    {"DpspPayments",     EntryKind::Amount,  18, 60, 10, t4_record::DpspPayments,        59, "062", WindowSevenAndSix},
    {"CharitableDonations", EntryKind::Amount, 19, 60, 10, t4_record::CharitableDonations, 59, "062", WindowSevenAndSix},
    {"UnionDues",        EntryKind::Amount,  20, 60, 10, t4_record::UnionDues,           59, "062", WindowSevenAndSix},
    {"RppContributions", EntryKind::Amount,  21, 60, 10, t4_record::RppContributions,    59, "062", WindowSevenAndSix},
    {"RppNumber",        EntryKind::RppNumber, 22, 60, 12, t4_record::RppNumber,         59, "", 0},
    {"Key",              EntryKind::Shown,    5, 11, 5,  t4_record::Key,             NoMark, "", 0},
    {"Calculated",       EntryKind::Calculated, 16, 60, 10, Field{},              59, "", WindowSevenAndSix},
};
// clang-format on

// The entry field called `name`; a name that is not in the table does not compile.
consteval EntryField entryFieldNamed(std::string_view name) {
  for (const auto& f : EntryFields)
    if (f.name == name) return f;
  throw "no entry field of that name";
}

consteval bool entryFieldsFit() {
  int amounts = 0;
  for (const auto& f : EntryFields) {
    if (!fitsOnRow(ScreenFieldPos{f.row, f.column, f.width})) return false;
    if (f.row < BodyFirstRow || f.row > BodyLastRow) return false;
    if (f.hasMark() && f.markColumn != f.column - 1) return false;
    if (f.kind == EntryKind::Amount) {
      ++amounts;
      if (f.width != AmountFieldWidth || f.format.size() != 3 || f.record.kind != Kind::Amount)
        return false;
      if (f.window + static_cast<int>(f.width) - 1 > EntryAmountEdit.width()) return false;
    }
    if ((f.kind == EntryKind::RppNumber || f.kind == EntryKind::Shown) && f.width != f.record.width)
      return false;
  }
  return amounts == 18;
}
static_assert(entryFieldsFit());

// Messages of the entry dialogue.
namespace messages {
inline constexpr RowMessage KeepOrChange{"O.K. - Enter Y to keep, X to cancel, other to change",
                                         MessageWidth::ClearsAnswers};
inline constexpr RowMessage KeepWithMinorErrors{
    "O.K. - Minor errors,Y to keep,X to cancel,other to chng", MessageWidth::ClearsAnswers};
inline constexpr RowMessage ErrorsShown{"*s indicate errors - Enter X to cancel, other to fix",
                                        MessageWidth::ClearsAnswers};
inline constexpr RowMessage ChangeStarredItems{"Please change items indicated by *s",
                                               MessageWidth::ClearsAnswers};
inline constexpr RowMessage MakeChanges{"Make any changes you like, then press enter -",
                                        MessageWidth::ClearsAnswers};
}  // namespace messages
static_assert(messages::KeepOrChange.text.size() <= MessageTextLimit &&
              messages::KeepWithMinorErrors.text.size() <= MessageTextLimit &&
              messages::ErrorsShown.text.size() <= MessageTextLimit &&
              messages::ChangeStarredItems.text.size() <= MessageTextLimit &&
              messages::MakeChanges.text.size() <= MessageTextLimit);

// Marks beside a field.
namespace marks {
inline constexpr char None = ' ';
inline constexpr char Serious = '*';
inline constexpr char TooBig = 'S';  // serious: more integer digits than the format allows, or
                                     // more characters than the record keeps
inline constexpr char Minor = '!';
}  // namespace marks

// Operator answers and the characters that clear a field.
inline constexpr char ClearCharacter = '!';
inline constexpr char CancelAnswer = 'X';
inline constexpr char KeepAnswer = 'Y';
inline constexpr char DeleteAnswer = 'D';

}  // namespace t4::checks
