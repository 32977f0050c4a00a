// A CSV row and the same texts typed on the entry screen of the add action give the same
// stored record, byte for byte: the CSV check is the entry screen's own check pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/row_check.h"
#include "maintenance/maintenance_fixture.h"

namespace t4::testing {
namespace {

// The CSV column of each entry field the cases type.
const std::map<std::string, std::string> ColumnOf = {
    {"Surname", "surname"},
    {"FirstName", "first_name"},
    {"SecondInitial", "initials"},
    {"Sin", "sin"},
    {"Address1", "address_1"},
    {"Address2", "address_2"},
    {"PostCode", "post_code"},
    {"UicExempt", "uic_exempt"},
    {"CppExempt", "cpp_exempt"},
    {"GrossPay", "gross_pay"},
    {"Tax", "tax"},
    {"UicPremiums", "uic_premiums"},
    {"UicInsurable", "uic_insurable"},
    {"CanadaPension", "canada_pension"},
    {"QuebecPension", "quebec_pension"},
    {"Board", "board"},
    {"Commissions", "commissions"},
    {"RppContributions", "rpp_contributions"},
    {"RppNumber", "rpp_number"},
};

class SameAsTheEntryScreen : public MaintenanceTest {
 protected:
  // The record that the add action stores for `typing` under `key`, kept with Y.
  std::string typedOnTheScreen(const std::string& key, const Typing& typing) {
    start();
    menu("A", key);
    entry(typing);
    reply("Y");
    menu("Q");
    run();
    return storedRecord(maintenance::leftJustified(key)).value_or("(not stored)");
  }

  // The record that the CSV check makes of the same texts.
  std::string takenFromCsv(const std::string& key, const Typing& typing) {
    csv::CsvRow header{1, 0, {"key"}};
    csv::CsvRow row{2, 0, {key}};
    for (const auto& [field, text] : typing) {
      header.fields.push_back(ColumnOf.at(field));
      row.fields.push_back(text);
    }
    header.fieldCount = header.fields.size();
    row.fieldCount = row.fields.size();
    const csv::Header columns(header);
    maintenance::EntryChecks checks(options::shortcutsFrom(options::processEnvironment));
    csv::RowChecker checker(checks, columns);
    const csv::RowOutcome outcome = checker.check(row);
    if (outcome.rejected) return "(rejected)";
    return std::string(checks.workingCopy().view());
  }
};

TEST_F(SameAsTheEntryScreen, ARowMakesTheRecordThatTypingItStores) {
  const std::vector<std::pair<std::string, Typing>> cases = {
      {"K1",
       {{"Surname", "Tremblay"},
        {"FirstName", "Marie"},
        {"SecondInitial", "J"},
        {"Sin", "046454286"},
        {"Address1", "12 Rue Principale"},
        {"Address2", "Pinecrest ON"},
        {"PostCode", "N0B 2K0"},
        {"GrossPay", "30000"},
        {"Tax", "5000.5"},
        {"UicPremiums", "900.00"},
        {"UicInsurable", "30000.00"},
        {"CanadaPension", "600"},
        {"Commissions", "1234.56"},
        {"Board", "0.01"},
        {"RppContributions", "1500"},
        {"RppNumber", "0995751"}}},
      // minor errors kept with Y; flags; a 5.2 amount read as far as its ninth character
      {"  K2",
       {{"Surname", "O'Brien"},
        {"UicExempt", "Y"},
        {"CppExempt", "x"},
        {"GrossPay", "100"},
        {"QuebecPension", "+123.45"},
        {"UicInsurable", "100"}}},
  };
  for (const auto& [key, typing] : cases) {
    SCOPED_TRACE(key);
    const std::string fromCsv = takenFromCsv(key, typing);
    EXPECT_EQ(typedOnTheScreen(key, typing), fromCsv);
    EXPECT_NE(fromCsv, "(rejected)");
  }
}

}  // namespace
}  // namespace t4::testing
