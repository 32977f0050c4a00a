// The provinces and territories of 1992 as people write them: the two-letter codes, the short
// forms that stage 2 offers for the slips ("Ont.", "B.C.", "P.E.I."), and the full names, in
// any case. The employer's details keep the code; an employee's last address line is read as
// city and province when it ends in one of these.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace t4::employer_return {

// The provinces and territories of 1992 (Newfoundland is NF).
inline constexpr std::string_view ProvinceCodes[] = {"AB", "BC", "MB", "NB", "NF", "NS",
                                                     "NT", "ON", "PE", "QC", "SK", "YT"};

// One way of writing a province, and its code.
struct ProvinceForm {
  std::string_view written;  // in capitals, without accents
  std::string_view code;
};

// Every form taken beside the codes themselves.
inline constexpr ProvinceForm ProvinceForms[] = {
    {"ALTA.", "AB"},
    {"ALBERTA", "AB"},
    {"B.C.", "BC"},
    {"BRITISH COLUMBIA", "BC"},
    {"MAN.", "MB"},
    {"MANITOBA", "MB"},
    {"N.B.", "NB"},
    {"NEW BRUNSWICK", "NB"},
    {"NFLD.", "NF"},
    {"NEWFOUNDLAND", "NF"},
    {"NEWFOUNDLAND AND LABRADOR", "NF"},
    {"N.S.", "NS"},
    {"NOVA SCOTIA", "NS"},
    {"N.W.T.", "NT"},
    {"NORTHWEST TERRITORIES", "NT"},
    {"ONT.", "ON"},
    {"ONTARIO", "ON"},
    {"P.E.I.", "PE"},
    {"PRINCE EDWARD ISLAND", "PE"},
    {"QUE.", "QC"},
    {"QUEBEC", "QC"},
    {"SASK.", "SK"},
    {"SASKATCHEWAN", "SK"},
    {"Y.T.", "YT"},
    {"YUKON", "YT"},
    {"YUKON TERRITORY", "YT"},
};

// The code of a province written as `text` (UTF-8): a code or a form above, in any case, an
// accented letter taken as its plain letter ("Québec"), blanks around it ignored, a run of
// blanks inside it taken as one; nullopt for anything else.
std::optional<std::string_view> provinceCode(std::string_view text);

// A line of an address read as city and province: "HAMILTON ON", "Pinecrest, Ont.",
// "Lakemount ON  N0B 3M1". The province ends the line, after a blank or a comma, or after the
// city and before a post code of the form A9A 9A9; the city is what comes before it, without
// the blanks and commas that part them (empty when the line is the province alone).
struct CityLine {
  std::string city;                  // UTF-8, "" when none
  std::string_view province;         // the code
  std::string postCode;              // "" when the line has none
};
std::optional<CityLine> readCityLine(std::string_view line);

}  // namespace t4::employer_return
