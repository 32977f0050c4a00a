// The check of one CSV row of T4s, exactly as the entry screen checks a T4 typed on it: the new
// record built as the add action builds it, each text put into its entry field as if typed, then
// the entry screen's own check pass (FIXNUMBR with each field's format, the marks, the 1992
// cross-checks and the error status). Beside the marks, the rules of taking a T4 in from a file:
// a text is never cut, a character must be one the keyboard can type, the KEY must be usable.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "csv/csv_columns.h"
#include "csv/csv_reader.h"
#include "maintenance/entry_checks.h"

namespace t4::csv {

enum class Severity {
  Serious,   // a "*" or "S" of the entry screen: the T4 cannot be kept
  Minor,     // a "!" of the entry screen: the T4 can be kept
  Rejected,  // a rule of taking T4s in from a file: the row cannot be taken
  Warning,   // worth a look; nothing stops the T4
};
std::string_view severityWord(Severity severity);

struct Finding {
  std::string column;  // the header name of the column, or "row"
  std::string what;    // in plain words
  Severity severity;
};

// The columns of a file, from its header row.
class Header {
 public:
  // Throws CsvError (at the header's line) for a name that is no column, a column named twice,
  // a field without a name, a name that is not UTF-8, or a header without the key column.
  explicit Header(const CsvRow& row);

  std::size_t fieldCount() const { return fieldCount_; }
  // Where column `column` (an index of CsvColumns) stands in a row, if the file has it.
  std::optional<std::size_t> fieldOf(std::size_t column) const { return fieldOf_[column]; }

 private:
  std::size_t fieldCount_ = 0;
  std::array<std::optional<std::size_t>, CsvColumns.size()> fieldOf_{};
};

struct RowOutcome {
  bool blank = false;      // every field blank: no T4, nothing to check
  std::string key;         // the KEY as the findings name it (UTF-8), "" when there is none
  bool keyUsable = false;  // a KEY of 1 to 5 characters, in `storedKey`
  std::string storedKey;   // the KEY as the record holds it (code page 437, 5 characters)
  std::vector<Finding> findings;
  bool rejected = false;     // a serious mark or a rejection
  bool minorErrors = false;  // kept with minor errors ("!" marks)
};

class RowChecker {
 public:
  // `checks` is the check pass the rows go through; after each check, its working copy holds
  // the record exactly as the entry screen would store it.
  RowChecker(maintenance::EntryChecks& checks, const Header& header)
      : checks_(checks), header_(header) {}

  RowOutcome check(const CsvRow& row);

 private:
  class Pass;  // the steps of one check
  maintenance::EntryChecks& checks_;
  const Header& header_;
};

// Text of a CSV field in code page 437: what it could be taken as, and what stops it.
struct Cp437Text {
  std::string text;                    // a character that cannot be taken stands as '?'
  std::optional<std::string> problem;  // in plain words
};
Cp437Text toCp437(std::string_view utf8);

// Whether a social insurance number passes the standard check of its ninth digit (Luhn).
bool sinCheckDigitHolds(std::string_view nineDigits);

}  // namespace t4::csv
