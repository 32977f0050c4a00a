// The check of one CSV row of T4s, exactly as the entry screen checks a T4 typed on it: the new
// record built as the add action builds it (or, for a row that changes a T4 on the drive, that
// T4 as the Change screen shows it), each text put into its entry field as if typed, then the
// entry screen's own check pass (FIXNUMBR with each field's format, the marks, the 1992
// cross-checks and the error status). Beside the marks, the rules of taking a T4 in from a file:
// a text is never cut, a character must be one the keyboard can type, the KEY must be usable.
//
// A row that names no employee (no surname, no first name and no SIN in the record it makes),
// and a row whose amounts are the sums of the rows above it, is a total or a note that the
// spreadsheet holds beside its T4s: serious, with the one finding that says so.
//
// What spreadsheets write is taken in its plain form first (see spreadsheet_forms.h): the
// amount "$42,500.00" is typed as 42500.00. Each such form is told once per file, in a note on
// the first row that has it.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "checks/entry_checks.h"
#include "common/amount.h"
#include "csv/csv_columns.h"
#include "csv/csv_reader.h"
#include "csv/encodings.h"

namespace t4::csv {

enum class Severity {
  Serious,   // a "*" or "S" of the entry screen, or a flag that says neither yes nor no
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
  // Each name is a column's own, one of its HeaderNames, or one that `given` names. Throws
  // CsvError (at the header's line) for the names that are no column (all of them in one
  // message, each with the nearest known name), a column named twice, a field without a name
  // before the last named one, a name that is not UTF-8, or a header without the key column.
  explicit Header(const CsvRow& row, const GivenNames& given = {});

  // The fields of the header row, and of them those up to the last that names a column; the
  // fields after it have no name, and their cells must be empty.
  std::size_t fieldCount() const { return fieldCount_; }
  std::size_t namedCount() const { return namedCount_; }
  // Where column `column` (an index of CsvColumns) stands in a row, if the file has it.
  std::optional<std::size_t> fieldOf(std::size_t column) const { return fieldOf_[column]; }
  // The names of the columns of the entry screen that the file does not have.
  std::vector<std::string_view> missingColumns() const;

 private:
  std::size_t fieldCount_ = 0;
  std::size_t namedCount_ = 0;
  std::array<std::optional<std::size_t>, CsvColumns.size()> fieldOf_{};
};

struct RowOutcome {
  bool blank = false;          // every field blank: no T4, nothing to check
  std::string key;             // the KEY as the findings name it (UTF-8), "" when there is none
  bool keyUsable = false;      // a KEY of 1 to 5 characters, in `storedKey`
  std::string storedKey;       // the KEY as the record holds it (code page 437, 5 characters)
  bool changesStored = false;  // the row changes the T4 on the drive under its KEY
  std::vector<Finding> findings;
  std::vector<std::string> notes;  // forms of the file told for the first time on this row
  bool rejected = false;           // a serious mark or a rejection
  bool minorErrors = false;        // kept with minor errors ("!" marks)

  bool warned() const {
    for (const Finding& f : findings)
      if (f.severity == Severity::Warning) return true;
    return false;
  }
};

// The T4 on the drive under a row's KEY (as the record holds it), when the row is to change
// it (import --replace): the row is then typed over that T4 as the Change screen shows it, so
// that a column the file lacks, or an empty cell, leaves its field as stored. None for a row
// that makes a new T4.
using StoredT4 = std::function<const T4InformationRecord*(std::string_view storedKey)>;

class RowChecker {
 public:
  // `checks` is the check pass the rows go through; after each check, its working copy holds
  // the record exactly as the entry screen would store it. `separator` is the file's: a file
  // separated by semicolons writes its amounts with a decimal comma. `encoding` is the one the
  // file was read in: a "?" in a name or an address of a file saved in another than UTF-8 may
  // stand for a letter the spreadsheet could not save in it, and gets a warning.
  RowChecker(checks::EntryChecks& checks, const Header& header, char separator = Comma,
             Encoding encoding = Encoding::Utf8)
      : checks_(checks), header_(header), separator_(separator), encoding_(encoding) {}

  RowOutcome check(const CsvRow& row, const StoredT4& stored = {});

 private:
  class Pass;  // the steps of one check
  checks::EntryChecks& checks_;
  const Header& header_;
  char separator_;
  Encoding encoding_;
  unsigned told_ = 0;         // the forms told in a note so far (bits of Normalised)
  bool toldNotUtf8_ = false;  // NotUtf8Hint told
  // The amounts of the rows taken so far, by column: of all of them, and of those since the
  // last total row (a subtotal's rows).
  struct Sums {
    std::array<t4::Amount, CsvColumns.size()> amounts{};
    long rows = 0;
  };
  Sums all_, sinceTotal_;
};

// The findings of a row that is no T4.
inline constexpr std::string_view NoEmployeeFinding = "no employee on this row (a total or a note?)";
inline constexpr std::string_view TotalRowFinding =
    "no employee on this row (a total row: its amounts are the sums of the rows above it)";

// Text of a CSV field in code page 437: what it could be taken as, and what stops it.
struct Cp437Text {
  std::string text;                    // a character that cannot be taken stands as '?'
  std::optional<std::string> problem;  // in plain words
  bool notUtf8 = false;                // the problem is a byte that starts no UTF-8 character
};
// What a file that is not UTF-8 text is told once.
inline constexpr std::string_view NotUtf8Hint =
    "the file is not UTF-8 text; a file that a spreadsheet saves as CSV on Windows is in "
    "Windows-1252, and is read with --encoding windows-1252";
Cp437Text toCp437(std::string_view utf8);

// Whether a social insurance number passes the standard check of its ninth digit (Luhn).
bool sinCheckDigitHolds(std::string_view nineDigits);

// The fields of `row` up to the last that is not blank: 0 for a blank row.
std::size_t filledFields(const CsvRow& row);

}  // namespace t4::csv
