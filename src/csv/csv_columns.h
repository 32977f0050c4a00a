// The columns of a CSV file of T4s: one per field of the T4 information record, in record
// order, each with its header name and the entry screen field that takes it in.
#pragma once

#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  checks::EntryField entry;       // the entry screen field; for an off-screen amount, none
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
        return checks::AmountFieldWidth;
      default:
        return std::min(entry.width, record.width);
    }
  }
};

consteval CsvColumn onScreen(std::string_view name, ColumnKind kind, std::string_view entryName) {
  const checks::EntryField entry = checks::entryFieldNamed(entryName);
  return CsvColumn{name, kind, entry, entry.record};
}
consteval CsvColumn offScreen(std::string_view name, Field record) {
  return CsvColumn{name, ColumnKind::OffScreenAmount, checks::EntryField{}, record};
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

// The names that a header may give a column beside its own: the usual English and French
// headings of payroll programs and spreadsheets, and the boxes of today's T4 slip.
struct HeaderName {
  std::string_view name;    // UTF-8
  std::string_view column;  // the column's own name
};
inline constexpr std::array HeaderNames{
    HeaderName{"Key", "key"},
    HeaderName{"Cl\xC3\xA9", "key"},
    HeaderName{"Surname", "surname"},
    HeaderName{"Last Name", "surname"},
    HeaderName{"Family Name", "surname"},
    HeaderName{"Nom", "surname"},
    HeaderName{"Nom de famille", "surname"},
    HeaderName{"First Name", "first_name"},
    HeaderName{"Given Name", "first_name"},
    HeaderName{"Pr\xC3\xA9nom", "first_name"},
    HeaderName{"Initials", "initials"},
    HeaderName{"Initial", "initials"},
    HeaderName{"Second Initial", "initials"},
    HeaderName{"Middle Initial", "initials"},
    HeaderName{"Initiale", "initials"},
    HeaderName{"Initiales", "initials"},
    HeaderName{"SIN", "sin"},
    HeaderName{"S.I.N.", "sin"},
    HeaderName{"Social Insurance Number", "sin"},
    HeaderName{"NAS", "sin"},
    HeaderName{"Num\xC3\xA9ro d'assurance sociale", "sin"},
    HeaderName{"Address 1", "address_1"},
    HeaderName{"Address", "address_1"},
    HeaderName{"Address Line 1", "address_1"},
    HeaderName{"Street", "address_1"},
    HeaderName{"Adresse", "address_1"},
    HeaderName{"Adresse 1", "address_1"},
    HeaderName{"Address 2", "address_2"},
    HeaderName{"Address Line 2", "address_2"},
    HeaderName{"Adresse 2", "address_2"},
    HeaderName{"Address 3", "address_3"},
    HeaderName{"Address Line 3", "address_3"},
    HeaderName{"Adresse 3", "address_3"},
    HeaderName{"Post Code", "post_code"},
    HeaderName{"Postal Code", "post_code"},
    HeaderName{"Code postal", "post_code"},
    HeaderName{"UIC Exempt", "uic_exempt"},
    HeaderName{"UI Exempt", "uic_exempt"},
    HeaderName{"EI Exempt", "uic_exempt"},
    HeaderName{"Exempt UIC", "uic_exempt"},
    HeaderName{"Exemption AE", "uic_exempt"},
    HeaderName{"CPP Exempt", "cpp_exempt"},
    HeaderName{"Exempt CPP", "cpp_exempt"},
    HeaderName{"Exemption RPC", "cpp_exempt"},
    HeaderName{"Gross Pay", "gross_pay"},
    HeaderName{"Gross", "gross_pay"},
    HeaderName{"Gross Income", "gross_pay"},
    HeaderName{"Salary", "gross_pay"},
    HeaderName{"Wages", "gross_pay"},
    HeaderName{"Employment Income", "gross_pay"},
    HeaderName{"Box 14", "gross_pay"},
    HeaderName{"Revenus d'emploi", "gross_pay"},
    HeaderName{"Salaire", "gross_pay"},
    HeaderName{"Salaire brut", "gross_pay"},
    HeaderName{"Tax", "tax"},
    HeaderName{"Income Tax", "tax"},
    HeaderName{"Income Tax Deducted", "tax"},
    HeaderName{"Tax Deducted", "tax"},
    HeaderName{"Box 22", "tax"},
    HeaderName{"Imp\xC3\xB4t", "tax"},
    HeaderName{"Imp\xC3\xB4t sur le revenu", "tax"},
    HeaderName{"Imp\xC3\xB4t retenu", "tax"},
    HeaderName{"UIC Premiums", "uic_premiums"},
    HeaderName{"UIC", "uic_premiums"},
    HeaderName{"UI", "uic_premiums"},
    HeaderName{"UI Premiums", "uic_premiums"},
    HeaderName{"EI", "uic_premiums"},
    HeaderName{"EI Premiums", "uic_premiums"},
    HeaderName{"Box 18", "uic_premiums"},
    HeaderName{"AE", "uic_premiums"},
    HeaderName{"Cotisations AE", "uic_premiums"},
    HeaderName{"Cotisations d'AE", "uic_premiums"},
    HeaderName{"UIC Insurable", "uic_insurable"},
    HeaderName{"Insurable Earnings", "uic_insurable"},
    HeaderName{"UI Insurable Earnings", "uic_insurable"},
    HeaderName{"EI Insurable Earnings", "uic_insurable"},
    HeaderName{"Box 24", "uic_insurable"},
    HeaderName{"Gains assurables", "uic_insurable"},
    HeaderName{"R\xC3\xA9mun\xC3\xA9ration assurable", "uic_insurable"},
    HeaderName{"Canada Pension", "canada_pension"},
    HeaderName{"CPP", "canada_pension"},
    HeaderName{"CPP Contributions", "canada_pension"},
    HeaderName{"Canada Pension Plan", "canada_pension"},
    HeaderName{"Box 16", "canada_pension"},
    HeaderName{"RPC", "canada_pension"},
    HeaderName{"Cotisations RPC", "canada_pension"},
    HeaderName{"Cotisations au RPC", "canada_pension"},
    HeaderName{"CPP Pensionable", "cpp_pensionable"},
    HeaderName{"Pensionable Earnings", "cpp_pensionable"},
    HeaderName{"CPP Pensionable Earnings", "cpp_pensionable"},
    HeaderName{"Box 26", "cpp_pensionable"},
    HeaderName{"Gains ouvrant droit \xC3\xA0 pension", "cpp_pensionable"},
    HeaderName{"Quebec Pension", "quebec_pension"},
    HeaderName{"QPP", "quebec_pension"},
    HeaderName{"QPP Contributions", "quebec_pension"},
    HeaderName{"Box 17", "quebec_pension"},
    HeaderName{"RRQ", "quebec_pension"},
    HeaderName{"Cotisations RRQ", "quebec_pension"},
    HeaderName{"Cotisations au RRQ", "quebec_pension"},
    HeaderName{"Reserved Amount 2", "reserved_amount_2"},
    HeaderName{"Board", "board"},
    HeaderName{"Board and Lodging", "board"},
    HeaderName{"Pension et logement", "board"},
    HeaderName{"Housing", "housing"},
    HeaderName{"Rent-free Housing", "housing"},
    HeaderName{"Logement", "housing"},
    HeaderName{"Auto", "auto"},
    HeaderName{"Automobile", "auto"},
    HeaderName{"Automobile Benefit", "auto"},
    HeaderName{"Avantage automobile", "auto"},
    HeaderName{"Loan Interest", "loan_interest"},
    HeaderName{"Interest-free Loan", "loan_interest"},
    HeaderName{"Low-interest Loan", "loan_interest"},
    HeaderName{"Pr\xC3\xAAts", "loan_interest"},
    HeaderName{"Pr\xC3\xAAt sans int\xC3\xA9r\xC3\xAAt", "loan_interest"},
    HeaderName{"Medical Travel", "medical_travel"},
    HeaderName{"Voyages m\xC3\xA9" "dicaux", "medical_travel"},
    HeaderName{"Other Travel", "other_travel"},
    HeaderName{"Travel", "other_travel"},
    HeaderName{"Autres voyages", "other_travel"},
    HeaderName{"Other Benefits", "other_benefits"},
    HeaderName{"Other Taxable Benefits", "other_benefits"},
    HeaderName{"Box 40", "other_benefits"},
    HeaderName{"Autres avantages", "other_benefits"},
    HeaderName{"Autres avantages imposables", "other_benefits"},
    HeaderName{"Commissions", "commissions"},
    HeaderName{"Commission", "commissions"},
    HeaderName{"Box 42", "commissions"},
    HeaderName{"DPSP Payments", "dpsp_payments"},
    HeaderName{"DPSP", "dpsp_payments"},
    HeaderName{"RPDB", "dpsp_payments"},
    HeaderName{"Paiements RPDB", "dpsp_payments"},
    HeaderName{"Charitable Donations", "charitable_donations"},
    HeaderName{"Donations", "charitable_donations"},
    HeaderName{"Box 46", "charitable_donations"},
    HeaderName{"Dons", "charitable_donations"},
    HeaderName{"Dons de bienfaisance", "charitable_donations"},
    HeaderName{"Union Dues", "union_dues"},
    HeaderName{"Dues", "union_dues"},
    HeaderName{"Box 44", "union_dues"},
    HeaderName{"Cotisations syndicales", "union_dues"},
    HeaderName{"RPP Contributions", "rpp_contributions"},
    HeaderName{"RPP", "rpp_contributions"},
    HeaderName{"Pension Plan Contributions", "rpp_contributions"},
    HeaderName{"Box 20", "rpp_contributions"},
    HeaderName{"RPA", "rpp_contributions"},
    HeaderName{"Cotisations RPA", "rpp_contributions"},
    HeaderName{"Cotisations \xC3\xA0 un RPA", "rpp_contributions"},
    HeaderName{"RPP Number", "rpp_number"},
    HeaderName{"RPP Registration Number", "rpp_number"},
    HeaderName{"Box 50", "rpp_number"},
    HeaderName{"Num\xC3\xA9ro RPA", "rpp_number"},
    HeaderName{"Num\xC3\xA9ro d'agr\xC3\xA9ment du RPA", "rpp_number"},
};

consteval bool everyHeaderNameIsOfAColumn() {
  for (const HeaderName& h : HeaderNames)
    if (std::none_of(CsvColumns.begin(), CsvColumns.end(),
                     [&](const CsvColumn& c) { return c.name == h.column; }))
      return false;
  return true;
}
static_assert(everyHeaderNameIsOfAColumn());

// A header name as it is compared: lower case, accents taken off the letters of Latin-1, and
// only letters and digits ("First Name", "FIRST_NAME", "first-name" and "first_name" are one
// name; so are "S.I.N." and "SIN", "Impôt" and "IMPOT").
std::string comparedName(std::string_view name);

// Names the command line gives columns (--column 'NAME=COLUMN'): the name as compared, and the
// column (an index of CsvColumns).
using GivenNames = std::vector<std::pair<std::string, std::size_t>>;

// The column whose name is `name` as compared, if any: a name given first, then a column's own
// name, then a header name.
std::optional<std::size_t> columnNamed(std::string_view name, const GivenNames& given = {});

// The known name nearest to `name` as compared (the fewest letters to change, add or take
// away), as written, and its column.
std::pair<std::string_view, std::size_t> nearestName(std::string_view name);

}  // namespace t4::csv
