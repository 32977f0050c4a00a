// T4 records for the tests and the benchmarks: built as the maintenance unit's add action
// makes one, with the fields of each case set over it.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/block.h"
#include "common/records.h"

namespace t4::testing {

// The eighteen amounts of the entry screen, in the record's order: the add action makes them
// "0"s (CppPensionable and ReservedAmount2 are not on the screen and stay spaces).
inline constexpr Field EntryAmounts[] = {
    t4_record::GrossPay,      t4_record::Tax,           t4_record::UicPremiums,
    t4_record::UicInsurable,  t4_record::CanadaPension, t4_record::QuebecPension,
    t4_record::Board,         t4_record::Housing,       t4_record::Auto,
    t4_record::LoanInterest,  t4_record::MedicalTravel, t4_record::OtherTravel,
    t4_record::OtherBenefits, t4_record::Commissions,   t4_record::DpspPayments,
    t4_record::CharitableDonations, t4_record::UnionDues, t4_record::RppContributions};

// A record as the maintenance unit creates it: "0" in its eighteen amounts, spaces elsewhere.
inline T4InformationRecord zeroRecord() {
  T4InformationRecord r;
  for (Field f : EntryAmounts) r.fill(f, '0');
  return r;
}

// A zero record with some fields set (zoned digits for amounts).
inline T4InformationRecord t4Record(std::vector<std::pair<Field, std::string>> fields) {
  T4InformationRecord r = zeroRecord();
  for (const auto& [field, text] : fields) r.set(field, text);
  return r;
}

// A negative zoned amount: the last digit carries the sign (+0x40).
inline std::string negative(std::string digits) {
  digits.back() = static_cast<char>(digits.back() + 0x40);
  return digits;
}

// The 355 characters of a record built from (field, text) pieces over spaces.
inline std::string recordWith(std::initializer_list<std::pair<Field, std::string_view>> pieces) {
  T4InformationRecord r;
  for (const auto& [field, text] : pieces) r.set(field, text);
  return std::string(r.view());
}

// A record as the add action makes it under `key`, with the given text fields and amounts
// (zoned digits) set over it.
inline std::string newRecord(
    std::string_view key, std::initializer_list<std::pair<Field, std::string_view>> pieces = {}) {
  T4InformationRecord r = zeroRecord();
  r.set(t4_record::Key, key);
  for (const auto& [field, text] : pieces) r.set(field, text);
  return std::string(r.view());
}

// A complete record that passes every check.
inline std::string cleanRecord(std::string_view key) {
  return newRecord(key, {{t4_record::Surname, "SMITH"},
                         {t4_record::FirstName, "JOHN"},
                         {t4_record::SecondInitial, "Q"},
                         {t4_record::Sin, "123456789"},
                         {t4_record::Address1, "1 MAIN ST"},
                         {t4_record::PostCode, "K1A0B1"},
                         {t4_record::GrossPay, "002000000"},       // 20000.00
                         {t4_record::Tax, "000300000"},            // 3000.00
                         {t4_record::UicPremiums, "0060000"},      // 600.00
                         {t4_record::UicInsurable, "002000000"},   // 20000.00
                         {t4_record::CanadaPension, "0050000"}});  // 500.00
}

}  // namespace t4::testing
