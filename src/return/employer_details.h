// The employer's details that the T4 Summary and the employee copies carry: name, address,
// province, account number, contact, telephone and the employer's UIC rate. They are kept with
// the drive, in a small text file beside its T4 file (X:T4EMPLYR.TXT), one `name = value` line
// each, so that a person can read and edit it; every value read from it or given on a command
// line passes the same checks.
#pragma once

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/amount.h"
#include "return/provinces.h"

namespace t4::employer_return {

// The DOS name of the file on its drive, beside T4INFMTN.IND.
inline constexpr std::string_view DetailsFileName = "T4EMPLYR.TXT";

enum class Detail : std::uint8_t {
  Name,
  Address1,
  Address2,
  Address3,
  Province,
  Account,
  Contact,
  Phone,
  UicRate,
  BusinessNumber,
  TransmitterBn,
  Extension,
  Email,
  Language,
};

// What a value must be, beside text of printable characters.
enum class DetailForm : std::uint8_t {
  Text,      // any printable characters of code page 437
  Province,        // a province or territory of 1992, as a code, a short form or its name
  Rate,            // the employer's UIC rate: a decimal number above 0, at most 1.4, 4 decimals
  Phone,           // an area code and 7 digits, with any common punctuation
  BusinessNumber,  // 9 digits that pass the SIN's check digit, RP and 4 digits
  Digits,          // digits only
  Email,           // an e-mail address: one @ with text on both sides, no blank
  Language,        // E or F
};

struct DetailDef {
  Detail detail;
  std::string_view key;     // its name in the file
  std::string_view option;  // the command-line option that gives it
  std::string_view words;   // what messages call it
  std::size_t longest;      // characters
  DetailForm form = DetailForm::Text;
};

inline constexpr DetailDef DetailDefs[] = {
    {Detail::Name, "name", "--name", "the employer's name", 60},
    {Detail::Address1, "address-1", "--address", "the first address line", 60},
    {Detail::Address2, "address-2", "--address", "the second address line", 60},
    {Detail::Address3, "address-3", "--address", "the third address line", 60},
    {Detail::Province, "province", "--province", "the province", 30, DetailForm::Province},
    {Detail::Account, "account", "--account", "the account number", 15},
    {Detail::Contact, "contact", "--contact", "the contact person", 60},
    {Detail::Phone, "phone", "--phone", "the telephone number", 20, DetailForm::Phone},
    {Detail::UicRate, "uic-rate", "--uic-rate", "the employer's UIC rate", 6, DetailForm::Rate},
    {Detail::BusinessNumber, "bn", "--bn", "the business number", 20, DetailForm::BusinessNumber},
    {Detail::TransmitterBn, "transmitter-bn", "--transmitter-bn", "the transmitter's business number",
     20, DetailForm::BusinessNumber},
    {Detail::Extension, "extension", "--extension", "the telephone extension", 7,
     DetailForm::Digits},
    {Detail::Email, "email", "--email", "the contact's e-mail address", 60, DetailForm::Email},
    {Detail::Language, "language", "--language", "the language of the return", 1,
     DetailForm::Language},
};
inline constexpr std::size_t DetailCount = std::size(DetailDefs);
inline constexpr std::size_t AddressLines = 3;
consteval bool detailsInOrder() {
  for (std::size_t i = 0; i < DetailCount; ++i)
    if (static_cast<std::size_t>(DetailDefs[i].detail) != i) return false;
  return static_cast<std::size_t>(Detail::Address3) - static_cast<std::size_t>(Detail::Address1) +
             1 ==
         AddressLines;
}
static_assert(detailsInOrder());

constexpr const DetailDef& defOf(Detail detail) {
  return DetailDefs[static_cast<std::size_t>(detail)];
}

// The employer's UIC premium rate, times the employees' premiums, when none is given.
inline constexpr Amount DefaultUicRate = Amount::fromUnits(14, 1);
inline constexpr int RateDecimals = 4;

// The details, each as given (UTF-8), "" when not given.
class EmployerDetails {
 public:
  const std::string& get(Detail detail) const { return values_[static_cast<std::size_t>(detail)]; }
  bool has(Detail detail) const { return !get(detail).empty(); }
  // `value` must have passed problemWith; it is kept in its normal form (see normalForm).
  void set(Detail detail, std::string_view value);
  // The address lines given, in order.
  std::vector<std::string> addressLines() const;
  // The rate given, else DefaultUicRate.
  Amount uicRate() const;
  bool empty() const;

 private:
  std::string values_[DetailCount];
};

// A telephone number as the return files it: the area code and the number, "905" and
// "555-0100".
struct PhoneParts {
  std::string areaCode;
  std::string number;
};
// The parts of a telephone number given as 10 digits (11 with a leading 1) among blanks,
// dashes, points, parentheses and a leading +; nullopt for anything else.
std::optional<PhoneParts> phoneParts(std::string_view text);

// What is wrong with `value` as `detail`, in words that follow its name ("is 61 characters
// long: at most 60"); "" when nothing is. Checked: UTF-8, no control character (nor a picture
// of one that would reach the printer as one), every character in code page 437 (the printer's
// character set), the length, and the province or rate form.
std::string problemWith(Detail detail, std::string_view value);

// The value as it is kept: a province as its code, a rate with its trailing zeros dropped, a
// telephone number as 905-555-0100, a business number without blanks or dashes and in
// capitals, a language in capitals.
std::string normalForm(Detail detail, std::string_view value);

// A plain decimal number, exactly: 1 to `longestWhole` digits, then a point and 1 to
// `mostDecimals` decimals if any ("1.4", "41350.27", "12"); nullopt for anything else (a sign,
// a comma, a point without digits on both sides).
std::optional<Amount> parseDecimal(std::string_view text, std::size_t longestWhole,
                                   int mostDecimals);
// A rate written as a plain decimal number ("1.4", "1.0", "0.95"), exactly; nullopt when it is
// not one or has more than RateDecimals decimals.
std::optional<Amount> parseRate(std::string_view text);
// A rate as the page and the file write it: "1.4", "1.0", "1.25".
std::string rateText(Amount rate);

// UTF-8 text for a message (shownUtf8): control characters as escapes, never raw; cut after 40
// characters with "...".
std::string shownText(std::string_view text);

// A details file that cannot be taken: one message per problem, each "FILE:LINE: what".
class DetailsFileRejected : public std::runtime_error {
 public:
  explicit DetailsFileRejected(std::vector<std::string> problems);
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

// The details of a file's text. `shownName` names the file in messages. Blank lines and lines
// that start with "#" are skipped; names ignore case, and "_" stands for "-"; CRLF line ends
// and a UTF-8 byte order mark are taken. An unknown name, a name given twice, a line without
// "=", a bad value: DetailsFileRejected, every problem of the file listed. A telephone number
// kept before it had to be an area code and 7 digits is taken as written (the summary prints
// it; the electronic return asks for one of that form).
EmployerDetails parseDetails(std::string_view text, std::string_view shownName);

// The file's text for `details`, with a comment that says what it is.
std::string detailsText(const EmployerDetails& details, char drive);

// The largest details file taken; a larger one is not the employer's details.
inline constexpr std::size_t LargestDetailsFile = 64 * 1024;

// Reads the file at `path`: nullopt when there is none. A file that is not a regular file or
// is too large is DetailsFileRejected; one that cannot be read, a FileServiceFailure.
std::optional<EmployerDetails> readDetailsFile(const std::filesystem::path& path);
// Writes `details` to `path` (mode 0600), replacing the file only once the new one is
// complete; the drive's folder is made (mode 0700) when missing.
void writeDetailsFile(const std::filesystem::path& path, const EmployerDetails& details,
                      char drive);

// Those of `needed` that `details` lacks, in table order.
std::vector<Detail> missingDetails(const EmployerDetails& details, std::span<const Detail> needed);

}  // namespace t4::employer_return
