// The columns of a CSV file of T4s: one per field of the T4 information record, in record
// order, each with its header name and the entry screen field that takes it in.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "checks/entry_tables.h"
#include "common/records.h"
#include "text/spaces.h"

namespace t4::csv {

enum class ColumnKind {
  Key,              // the KEY, left-justified as the add action does
  Text,             // a text field of the entry screen
  Flag,             // UIC or CPP exempt: blank, or one character as typed on the screen
  RppNumber,        // as typed on the screen
  Amount,           // through the normaliser with the entry field's format
  OffScreenAmount,  // not on the entry screen: blank or zero only
};

struct CsvColumn {
  std::string_view name;  // the header name
  ColumnKind kind;
  maintenance::EntryField entry;  // the entry screen field; for an off-screen amount, none
  Field record;                   // the record field

  constexpr bool isAmount() const {
    return kind == ColumnKind::Amount || kind == ColumnKind::OffScreenAmount;
  }
  // The most characters the column takes: for a text, what the entry screen field stores of
  // it (the screen field cut to the record field); for an amount, what the normaliser reads
  // of its entry field.
  constexpr std::size_t limit() const {
    switch (kind) {
      case ColumnKind::Amount: {
        const std::size_t scanned = static_cast<std::size_t>(entry.integerDigitsAllowed() +
                                                             entry.decimalDigitsAllowed() + 3);
        return std::min(entry.width, scanned);
      }
      case ColumnKind::OffScreenAmount:
        return maintenance::AmountFieldWidth;
      default:
        return std::min(entry.width, record.width);
    }
  }
};

consteval CsvColumn onScreen(std::string_view name, ColumnKind kind, std::string_view entryName) {
  const maintenance::EntryField entry = maintenance::entryFieldNamed(entryName);
  return CsvColumn{name, kind, entry, entry.record};
}
consteval CsvColumn offScreen(std::string_view name, Field record) {
  return CsvColumn{name, ColumnKind::OffScreenAmount, maintenance::EntryField{}, record};
}

using enum ColumnKind;
inline constexpr std::array CsvColumns{
    onScreen("key", Key, "Key"),
    onScreen("surname", Text, "Surname"),
    onScreen("first_name", Text, "FirstName"),
    onScreen("initials", Text, "SecondInitial"),
    onScreen("sin", Text, "Sin"),
    onScreen("address_1", Text, "Address1"),
    onScreen("address_2", Text, "Address2"),
    onScreen("address_3", Text, "Address3"),
    onScreen("post_code", Text, "PostCode"),
    onScreen("uic_exempt", Flag, "UicExempt"),
    onScreen("cpp_exempt", Flag, "CppExempt"),
    onScreen("gross_pay", Amount, "GrossPay"),
    onScreen("tax", Amount, "Tax"),
    onScreen("uic_premiums", Amount, "UicPremiums"),
    onScreen("uic_insurable", Amount, "UicInsurable"),
    onScreen("canada_pension", Amount, "CanadaPension"),
    offScreen("cpp_pensionable", t4_record::CppPensionable),
    onScreen("quebec_pension", Amount, "QuebecPension"),
    offScreen("reserved_amount_2", t4_record::ReservedAmount2),
    onScreen("board", Amount, "Board"),
    onScreen("housing", Amount, "Housing"),
    onScreen("auto", Amount, "Auto"),
    onScreen("loan_interest", Amount, "LoanInterest"),
    onScreen("medical_travel", Amount, "MedicalTravel"),
    onScreen("other_travel", Amount, "OtherTravel"),
    onScreen("other_benefits", Amount, "OtherBenefits"),
    onScreen("commissions", Amount, "Commissions"),
    onScreen("dpsp_payments", Amount, "DpspPayments"),
    onScreen("charitable_donations", Amount, "CharitableDonations"),
    onScreen("union_dues", Amount, "UnionDues"),
    onScreen("rpp_contributions", Amount, "RppContributions"),
    onScreen("rpp_number", RppNumber, "RppNumber"),
};

// Every field of the record but the filler has its column, in record order.
consteval bool oneColumnPerField() {
  std::size_t column = 0;
  for (std::size_t i = 0; i < T4InformationLayout.defs.size(); ++i) {
    const Field f = T4InformationLayout.at(i);
    if (f.kind == Kind::Filler) continue;
    if (column == CsvColumns.size() || CsvColumns[column].record.offset != f.offset ||
        CsvColumns[column].record.width != f.width)
      return false;
    ++column;
  }
  return column == CsvColumns.size();
}
static_assert(oneColumnPerField());

// The text limits that the entry screen sets.
static_assert(CsvColumns[1].limit() == 19 && CsvColumns[2].limit() == 15 &&
              CsvColumns[4].limit() == 9 && CsvColumns[5].limit() == 20 &&
              CsvColumns[8].limit() == 7 && CsvColumns[9].limit() == 1 &&
              CsvColumns[31].limit() == 12);
// A 5.2 amount's field is read as far as its ninth character.
static_assert(CsvColumns[13].limit() == 9 && CsvColumns[11].limit() == 10);

// A header name as it is compared: lower case, without spaces and underscores ("First Name",
// "FIRST_NAME" and "first_name" are one name).
std::string comparedName(std::string_view name);

// The column whose name is `name` as compared, if any.
std::optional<std::size_t> columnNamed(std::string_view name);

}  // namespace t4::csv
