// The system's records and parameter blocks, each a Block with its field table.
#pragma once

#include "common/block.h"

namespace t4 {

// ---------------------------------------------------------------------------------------------
// T4InformationRecord: one T4 slip, 355 characters, keyed by its first 5.
// The units work on the first 350 (the working copy); 351-355 are written as spaces.
inline constexpr FieldDef T4InformationFields[] = {
    {"Key", 5},                           // the T4 slip KEY
    {"Surname", 19},                      // "Surname:"
    {"FirstName", 15},                    // "First:"
    {"SecondInitial", 1},                 // "Second:"
    {"Sin", 11},                          // "S.I.N:" (screen fills 9)
    {"Address1", 25},                     // "Address:" (screen uses 20)
    {"Address2", 25},                     //
    {"Address3", 25},                     //
    {"PostCode", 7},                      // "Post Code:"
    {"UicExempt", 2},                     // flag: exempt when not all spaces
    {"CppExempt", 2},                     // flag
    {"GrossPay", 9, Kind::Amount, 2},     // 7.2
    {"Tax", 9, Kind::Amount, 2},          // 7.2
    {"UicPremiums", 7, Kind::Amount, 2},  // 5.2
    {"UicInsurable", 9, Kind::Amount, 2},
    {"CanadaPension", 7, Kind::Amount, 2},
    {"CppPensionable", 9, Kind::Amount, 2},  // not on the entry screen
    {"QuebecPension", 7, Kind::Amount, 2},
    {"ReservedAmount2", 9, Kind::Amount, 2},  // not on the entry screen; printed on the slip
    {"Board", 9, Kind::Amount, 2},
    {"Housing", 9, Kind::Amount, 2},
    {"Auto", 9, Kind::Amount, 2},
    {"LoanInterest", 9, Kind::Amount, 2},
    {"MedicalTravel", 9, Kind::Amount, 2},
    {"OtherTravel", 9, Kind::Amount, 2},
    {"OtherBenefits", 9, Kind::Amount, 2},
    {"Commissions", 9, Kind::Amount, 2},
    {"DpspPayments", 9, Kind::Amount, 2},
    {"CharitableDonations", 9, Kind::Amount, 2},
    {"UnionDues", 9, Kind::Amount, 2},
    {"RppContributions", 9, Kind::Amount, 2},
    {"RppNumber", 12},
    {"Filler", 27, Kind::Filler},     // never used
    {"StoredTail", 5, Kind::Filler},  // characters 351-355 of the stored record: spaces
};
inline constexpr auto T4InformationLayout = makeLayout(T4InformationFields);
static_assert(T4InformationLayout.width() == 355);

inline constexpr std::size_t T4RecordLength = T4InformationLayout.width();
inline constexpr std::size_t T4WorkingLength = 350;
inline constexpr std::size_t T4KeyLength = 5;

using T4InformationRecord = Block<T4RecordLength>;

// Field names of the T4 information record, for code that reaches them.
namespace t4_record {
inline constexpr Field Key = T4InformationLayout("Key");
inline constexpr Field Surname = T4InformationLayout("Surname");
inline constexpr Field FirstName = T4InformationLayout("FirstName");
inline constexpr Field SecondInitial = T4InformationLayout("SecondInitial");
inline constexpr Field Sin = T4InformationLayout("Sin");
inline constexpr Field Address1 = T4InformationLayout("Address1");
inline constexpr Field Address2 = T4InformationLayout("Address2");
inline constexpr Field Address3 = T4InformationLayout("Address3");
inline constexpr Field PostCode = T4InformationLayout("PostCode");
inline constexpr Field UicExempt = T4InformationLayout("UicExempt");
inline constexpr Field CppExempt = T4InformationLayout("CppExempt");
inline constexpr Field GrossPay = T4InformationLayout("GrossPay");
inline constexpr Field Tax = T4InformationLayout("Tax");
inline constexpr Field UicPremiums = T4InformationLayout("UicPremiums");
inline constexpr Field UicInsurable = T4InformationLayout("UicInsurable");
inline constexpr Field CanadaPension = T4InformationLayout("CanadaPension");
inline constexpr Field CppPensionable = T4InformationLayout("CppPensionable");
inline constexpr Field QuebecPension = T4InformationLayout("QuebecPension");
inline constexpr Field ReservedAmount2 = T4InformationLayout("ReservedAmount2");
inline constexpr Field Board = T4InformationLayout("Board");
inline constexpr Field Housing = T4InformationLayout("Housing");
inline constexpr Field Auto = T4InformationLayout("Auto");
inline constexpr Field LoanInterest = T4InformationLayout("LoanInterest");
inline constexpr Field MedicalTravel = T4InformationLayout("MedicalTravel");
inline constexpr Field OtherTravel = T4InformationLayout("OtherTravel");
inline constexpr Field OtherBenefits = T4InformationLayout("OtherBenefits");
inline constexpr Field Commissions = T4InformationLayout("Commissions");
inline constexpr Field DpspPayments = T4InformationLayout("DpspPayments");
inline constexpr Field CharitableDonations = T4InformationLayout("CharitableDonations");
inline constexpr Field UnionDues = T4InformationLayout("UnionDues");
inline constexpr Field RppContributions = T4InformationLayout("RppContributions");
inline constexpr Field RppNumber = T4InformationLayout("RppNumber");
inline constexpr Field Filler = T4InformationLayout("Filler");
inline constexpr Field StoredTail = T4InformationLayout("StoredTail");
inline constexpr Field WorkingCopy{0, T4WorkingLength};  // the 350 characters the units keep
}  // namespace t4_record
static_assert(t4_record::StoredTail.offset == T4WorkingLength);
static_assert(t4_record::RppNumber.offset == 311 && t4_record::Filler.offset == 323);

// ---------------------------------------------------------------------------------------------
// ScreenRequest: operation code and screen name, 10 characters.
inline constexpr FieldDef ScreenRequestFields[] = {
    {"OperationCode", 2},  // "DS", "CS", "DM", "AM", "AS"
    {"ScreenName", 8},     // "PRMAKET1", "PRMAKET2", "PRINTT4S"
};
inline constexpr auto ScreenRequestLayout = makeLayout(ScreenRequestFields);
static_assert(ScreenRequestLayout.width() == 10);
using ScreenRequest = Block<ScreenRequestLayout.width()>;
namespace request {
inline constexpr Field OperationCode = ScreenRequestLayout("OperationCode");
inline constexpr Field ScreenName = ScreenRequestLayout("ScreenName");
}  // namespace request

// ---------------------------------------------------------------------------------------------
// NumberFixBlock: the numeric field normaliser's parameter block, 52 characters.
inline constexpr FieldDef NumberFixFields[] = {
    {"AmountText", 17},                         // the amount as typed; signs taken are blanked
    {"IntegerDigitsAllowed", 2, Kind::Digits},  // "00" to "10"
    {"DecimalDigitsAllowed", 1, Kind::Digits},  // "0" to "4"
    {"ResultFlag", 1},                          // " ", "*" or "S"
    {"EditedAmount", 16},                       // display form of the value
    {"SignCharacter", 1},                       // "-", "+", "(", ")" or " "
    {"AmountDigits", 14, Kind::Amount, 4},      // 10.4 zoned value, sign in the last character
};
inline constexpr auto NumberFixLayout = makeLayout(NumberFixFields);
static_assert(NumberFixLayout.width() == 52);
using NumberFixBlock = Block<NumberFixLayout.width()>;
namespace number_fix {
inline constexpr Field AmountText = NumberFixLayout("AmountText");
inline constexpr Field IntegerDigitsAllowed = NumberFixLayout("IntegerDigitsAllowed");
inline constexpr Field DecimalDigitsAllowed = NumberFixLayout("DecimalDigitsAllowed");
inline constexpr Field Format{IntegerDigitsAllowed.offset, 3, Kind::Digits};  // both, as "072"
inline constexpr Field ResultFlag = NumberFixLayout("ResultFlag");
inline constexpr Field EditedAmount = NumberFixLayout("EditedAmount");
inline constexpr Field SignCharacter = NumberFixLayout("SignCharacter");
inline constexpr Field AmountDigits = NumberFixLayout("AmountDigits");
}  // namespace number_fix

// ---------------------------------------------------------------------------------------------
// AbortBlock: what a unit that gives up passes to the abort handler, 811 characters.
inline constexpr std::size_t AbortMessageLineCount = 10;
inline constexpr std::size_t AbortMessageLineWidth = 80;
inline constexpr FieldDef AbortBlockFields[] = {
    {"AbortProgramName", 8},  // unit giving up, e.g. "SCREENER"
    {"AbortRoutine", 3},      // routine or error code, e.g. "100"
    {"AbortMessageLines", AbortMessageLineCount* AbortMessageLineWidth},
};
inline constexpr auto AbortBlockLayout = makeLayout(AbortBlockFields);
static_assert(AbortBlockLayout.width() == 811);
using AbortBlock = Block<AbortBlockLayout.width()>;
namespace abort_block {
inline constexpr Field AbortProgramName = AbortBlockLayout("AbortProgramName");
inline constexpr Field AbortRoutine = AbortBlockLayout("AbortRoutine");
inline constexpr Field AbortMessageLines = AbortBlockLayout("AbortMessageLines");
// AbortMessageLine k, k from 1 to 10.
constexpr Field AbortMessageLine(std::size_t k) {
  return AbortMessageLines.part((k - 1) * AbortMessageLineWidth, AbortMessageLineWidth);
}
}  // namespace abort_block

// ---------------------------------------------------------------------------------------------
// AbortRecord: one abort event as appended to ABORTOUT.DTA, 850 characters.
inline constexpr FieldDef AbortRecordFields[] = {
    {"AbortDate", 6, Kind::Digits},  // YYMMDD
    {"AbortTime", 8, Kind::Digits},  // HHMMSSss
    {"AbortProgramName", 8},
    {"AbortRoutine", 3},
    {"AbortMessageLines", AbortMessageLineCount* AbortMessageLineWidth},
    {"AbortOutcome", 9},  // "TERMINATE" or "*PROCEED*"
    {"Filler", 16, Kind::Filler},
};
inline constexpr auto AbortRecordLayout = makeLayout(AbortRecordFields);
static_assert(AbortRecordLayout.width() == 850);
using AbortRecord = Block<AbortRecordLayout.width()>;
namespace abort_record {
inline constexpr Field AbortDate = AbortRecordLayout("AbortDate");
inline constexpr Field AbortTime = AbortRecordLayout("AbortTime");
inline constexpr Field AbortProgramName = AbortRecordLayout("AbortProgramName");
inline constexpr Field AbortRoutine = AbortRecordLayout("AbortRoutine");
inline constexpr Field AbortMessageLines = AbortRecordLayout("AbortMessageLines");
inline constexpr Field AbortOutcome = AbortRecordLayout("AbortOutcome");
}  // namespace abort_record

// ---------------------------------------------------------------------------------------------
// T4FileName: the 24-character name of the T4 information file, "A:T4INFMTN.IND" and spaces at
// first. Its first character is the drive letter, the one thing each stage lets the operator
// change; stage 1 and stage 2 keep a setting each.
inline constexpr FieldDef T4FileNameFields[] = {
    {"DriveLetter", 1},  // the drive letter
    {"Rest", 23},        // ":T4INFMTN.IND" and spaces, never changed
};
inline constexpr auto T4FileNameLayout = makeLayout(T4FileNameFields);
static_assert(T4FileNameLayout.width() == 24);
using T4FileNameBlock = Block<T4FileNameLayout.width()>;
namespace t4_file_name {
inline constexpr Field DriveLetter = T4FileNameLayout("DriveLetter");
inline constexpr std::string_view Initial = "A:T4INFMTN.IND";
}  // namespace t4_file_name

// Switch words of three characters.
inline constexpr std::string_view Yes = "YES";
inline constexpr std::string_view No = "NO ";
inline constexpr std::string_view Quit = "QIT";

}  // namespace t4
