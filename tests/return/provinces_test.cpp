// The provinces as stage 2 offers them and as people write them: --province keeps the code of
// each form, and an address line that ends in one is read as city and province.
#include "return/provinces.h"

#include <gtest/gtest.h>

#include <string>

#include "return/employer_details.h"

namespace t4::employer_return {
namespace {

// The name becomes the end of the test's own name, so it must be unique in the table and made of
// letters and digits, or GoogleTest stops the run when it registers the tests.
struct ProvinceCase {
  const char* name;
  std::string written;
  std::string code;  // "" when it is not a province
};

class ProvinceWritten : public ::testing::TestWithParam<ProvinceCase> {};

TEST_P(ProvinceWritten, IsKeptAsItsCode) {
  const ProvinceCase& c = GetParam();
  // provinceCode answers nothing for a spelling it does not take. The next line turns that into an
  // empty string, so accepted and refused rows share one comparison: "Que." must give "QC", while
  // "Ont" without its point must give "".
  const std::optional<std::string_view> code = provinceCode(c.written);
  EXPECT_EQ(std::string(code.value_or("")), c.code);
  // The employer's --province takes the same forms and keeps the code.
  EXPECT_EQ(problemWith(Detail::Province, c.written).empty(), !c.code.empty());
  // Refused spellings end here, so set is called only with forms that problemWith has accepted.
  // The rest checks that the code is stored and not the spelling: "p.e.i." goes in and "PE" comes
  // out.
  if (c.code.empty()) return;
  EmployerDetails details;
  details.set(Detail::Province, c.written);
  EXPECT_EQ(details.get(Detail::Province), c.code);
}

// Extra blanks around and between the words do not matter, but the words must all be there: "
// Nova   Scotia " is taken and "Edward Island" is not.
const ProvinceCase ProvinceCases[] = {
    {"Code", "ON", "ON"},
    {"CodeSmall", "qc", "QC"},
    {"Newfoundland1992", "NF", "NF"},
    {"StageTwoDefault", "Ont.", "ON"},
    {"Quebec", "Que.", "QC"},
    {"BritishColumbia", "B.C.", "BC"},
    {"Alberta", "Alta.", "AB"},
    {"Saskatchewan", "Sask.", "SK"},
    {"Manitoba", "Man.", "MB"},
    {"NewBrunswick", "N.B.", "NB"},
    {"NovaScotia", "N.S.", "NS"},
    {"PrinceEdwardIsland", "P.E.I.", "PE"},
    {"Newfoundland", "Nfld.", "NF"},
    {"NorthwestTerritories", "N.W.T.", "NT"},
    {"Yukon", "Y.T.", "YT"},
    {"FormInCapitals", "SASK.", "SK"},
    {"FormInSmall", "p.e.i.", "PE"},
    {"FullName", "Ontario", "ON"},
    {"FullNameOfTwoWords", "british columbia", "BC"},
    {"FullNameOfThreeWords", "Prince Edward Island", "PE"},
    {"FullNameWithAccent", "Québec", "QC"},
    {"FullNameCapitalAccent", "QUÉBEC", "QC"},
    {"NewfoundlandAndLabrador", "Newfoundland and Labrador", "NF"},
    {"Territories", "Northwest Territories", "NT"},
    {"BlanksAroundAndInside", "  Nova   Scotia ", "NS"},
    {"FormWithoutPoints", "Ont", ""},
    {"NunavutIsNot1992", "NU", ""},
    {"LaterNewfoundlandCode", "NL", ""},
    {"Unknown", "XX", ""},
    {"Empty", "", ""},
    {"PartOfAName", "Edward Island", ""},
};
INSTANTIATE_TEST_SUITE_P(Forms, ProvinceWritten, ::testing::ValuesIn(ProvinceCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With read false the last three fields are not compared. A post code is wanted with one blank in
// its middle however it was written: "J8X1A1" becomes "J8X 1A1".
struct CityCase {
  const char* name;
  std::string line;
  bool read;
  std::string city;
  std::string province;
  std::string postCode;
};

class CityLineRead : public ::testing::TestWithParam<CityCase> {};

TEST_P(CityLineRead, GivesCityProvinceAndPostCode) {
  const CityCase& c = GetParam();
  const std::optional<CityLine> read = readCityLine(c.line);
  // The assertion ends the test when the two disagree, so read is dereferenced below only when it
  // holds a value. An empty city is no failure: "N.W.T." alone is read, with province NT and no
  // city.
  ASSERT_EQ(read.has_value(), c.read);
  if (!read) return;
  EXPECT_EQ(read->city, c.city);
  EXPECT_EQ(read->province, c.province);
  EXPECT_EQ(read->postCode, c.postCode);
}

// clang-format off
const CityCase CityCases[] = {
    {"CityAndCode", "HAMILTON ON", true, "HAMILTON", "ON", ""},
    {"CommaAndForm", "Pinecrest, Ont.", true, "Pinecrest", "ON", ""},
    {"CommaWithoutBlank", "Pinecrest,Ont.", true, "Pinecrest", "ON", ""},
    {"WithPostCode", "Lakemount ON  N0B 3M1", true, "Lakemount", "ON", "N0B 3M1"},
    {"WithPostCodeInOneWord", "Hull, Que. J8X1A1", true, "Hull", "QC", "J8X 1A1"},
    {"CityOfTwoWords", "Sault Ste. Marie Ontario", true, "Sault Ste. Marie", "ON", ""},
    {"ProvinceOfThreeWords", "Charlottetown Prince Edward Island", true, "Charlottetown", "PE", ""},
    {"AccentedCity", "Trois-Rivières QC", true, "Trois-Rivières", "QC", ""},
    {"ProvinceAlone", "N.W.T.", true, "", "NT", ""},
    {"StreetLine", "14 Birchwood Cres", false, "", "", ""},
    {"ProvinceInsideTheLine", "ON Main Street", false, "", "", ""},
    {"CodeGluedToCity", "HamiltonON", false, "", "", ""},
    {"PostCodeAlone", "N0B 2K0", false, "", "", ""},
    {"Blank", "   ", false, "", "", ""},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Lines, CityLineRead, ::testing::ValuesIn(CityCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace t4::employer_return
