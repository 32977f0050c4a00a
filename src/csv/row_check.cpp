#include "csv/row_check.h"

#include <algorithm>
#include <cstdio>

#include "checks/check_tables.h"
#include "common/amount.h"
#include "csv/spreadsheet_forms.h"
#include "text/cp437.h"
#include "text/shown.h"
#include "text/spaces.h"
#include "text/utf8.h"
#include "tools/counts.h"

namespace t4::csv {

using checks::EntryField;
using checks::MarkReason;

namespace {

constexpr std::size_t ShownLimit = 40;  // characters of a field that a finding shows
constexpr char32_t FirstPrintable = 0x20;
constexpr char32_t DeleteCode = 0x7F;
constexpr std::size_t SinDigits = 9;
constexpr std::size_t KeyColumn = 0;
static_assert(CsvColumns[KeyColumn].kind == ColumnKind::Key);

// A field as a finding shows it: at most ShownLimit characters, control characters escaped.
std::string shown(std::string_view utf8) {
  return shownUtf8(utf8, ShownLimit);
}

std::string codePointName(char32_t c) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
  return name;
}

std::string byteName(unsigned char b) {
  char name[8];
  std::snprintf(name, sizeof name, "0x%02X", b);
  return name;
}

using tools::plural;

// The column a mark belongs to: the column of its field, and for the calculated field (the
// insurable earnings that the premiums cover) the insurable earnings.
std::size_t columnOfMark(const EntryField& field) {
  const std::string_view name = field.name == "Calculated" ? "UicInsurable" : field.name;
  for (std::size_t i = 0; i < CsvColumns.size(); ++i)
    if (CsvColumns[i].entry.name == name) return i;
  return KeyColumn;
}

// An off-screen amount can only be taken as the add action leaves it: blank, or a zero.
bool blankOrZero(std::string_view text) {
  return text.find_first_not_of("0.") == std::string_view::npos &&
         std::count(text.begin(), text.end(), '.') <= 1;
}

struct Collected {
  std::size_t column;
  Finding finding;
};

}  // namespace

std::string_view severityWord(Severity severity) {
  switch (severity) {
    case Severity::Serious:
      return "serious";
    case Severity::Minor:
      return "minor";
    case Severity::Rejected:
      return "rejected";
    case Severity::Warning:
      return "warning";
  }
  return "";
}

Cp437Text toCp437(std::string_view utf8) {
  Cp437Text out;
  out.text.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    const std::size_t start = at;
    const std::optional<char32_t> c = decodeUtf8(utf8, at);
    const std::optional<unsigned char> byte = c ? unicodeToCp437(*c) : std::nullopt;
    const bool typeable = byte && *byte >= FirstPrintable && *byte != DeleteCode;
    out.text.push_back(typeable ? static_cast<char>(*byte) : '?');
    if (typeable || out.problem) continue;
    if (!c) {
      out.notUtf8 = true;
      out.problem = "not UTF-8 text: the byte " +
                    byteName(static_cast<unsigned char>(utf8[start])) + " at byte " +
                    std::to_string(start + 1) + " starts no character";
    } else if (*c < FirstPrintable || *c == DeleteCode) {
      out.problem = "holds the control character " + codePointName(*c) +
                    ", which cannot be typed on the entry screen";
    } else if (byte) {
      out.problem = "holds " + shown(utf8.substr(start, at - start)) + " (" + codePointName(*c) +
                    "), the picture of a control code, which the entry screen refuses";
    } else {
      out.problem = "holds " + shown(utf8.substr(start, at - start)) + " (" + codePointName(*c) +
                    "), which the 1992 character set (code page 437) lacks";
    }
  }
  return out;
}

bool sinCheckDigitHolds(std::string_view digits) {
  if (digits.size() != SinDigits ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  int sum = 0;
  for (std::size_t i = 0; i < SinDigits; ++i) {
    int d = digits[i] - '0';
    if (i % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return sum % 10 == 0;
}

std::size_t filledFields(const CsvRow& row) {
  std::size_t filled = row.filledCount;
  for (std::size_t i = row.fields.size(); i > filled; --i)
    if (!trimmed(row.fields[i - 1]).empty()) return i;
  return filled;
}

namespace {

// The message of the header's names that are no column, each with the nearest known name.
std::string unknownNames(const std::vector<std::string_view>& names) {
  const auto nearestTo = [](std::string_view name) {
    const auto [nearest, column] = nearestName(name);
    const std::string_view own = CsvColumns[column].name;
    return " (the nearest known name: " + std::string(nearest) +
           (nearest == own ? "" : ", of " + std::string(own)) + ")";
  };
  std::string what;
  if (names.size() == 1) {
    what = "a column \"" + shown(names.front()) + "\" that a T4 does not have" +
           nearestTo(names.front());
  } else {
    what = std::to_string(names.size()) + " columns that a T4 does not have: ";
    for (std::size_t i = 0; i < names.size(); ++i)
      what += (i == 0 ? "\"" : ", \"") + shown(names[i]) + "\"" + nearestTo(names[i]);
  }
  return "the header names " + what +
         "; --column 'NAME=COLUMN' makes a name that of a column (the manual page lists the "
         "names known)";
}

}  // namespace

Header::Header(const CsvRow& row, const GivenNames& given)
    : fieldCount_(row.fieldCount), namedCount_(filledFields(row)) {
  if (row.fields.size() < namedCount_)
    throw CsvError(row.line, "the header names " + std::to_string(namedCount_) +
                                 " fields, more than a T4 has columns");
  std::vector<std::string_view> unknown;
  for (std::size_t i = 0; i < namedCount_; ++i) {
    const std::string where = "field " + std::to_string(i + 1) + " of the header";
    // A name may hold typographic punctuation (a curly apostrophe); else it must be typeable.
    const Cp437Text name = toCp437(plainPunctuation(row.fields[i]).text);
    if (name.problem)
      throw CsvError(row.line, where + ": " + *name.problem +
                                   (name.notUtf8 ? "; " + std::string(NotUtf8Hint) : ""));
    if (trimmed(row.fields[i]).empty()) throw CsvError(row.line, where + " has no name");
    const std::optional<std::size_t> column = columnNamed(row.fields[i], given);
    if (!column) {
      unknown.push_back(trimmed(row.fields[i]));
      continue;
    }
    if (fieldOf_[*column])
      throw CsvError(row.line, "the header names the column " +
                                   std::string(CsvColumns[*column].name) + " twice");
    fieldOf_[*column] = i;
  }
  if (!unknown.empty()) throw CsvError(row.line, unknownNames(unknown));
  if (!fieldOf_[KeyColumn]) throw CsvError(row.line, "the header has no key column");
}

std::vector<std::string_view> Header::missingColumns() const {
  std::vector<std::string_view> missing;
  for (std::size_t column = 0; column < CsvColumns.size(); ++column)
    if (!fieldOf_[column] && CsvColumns[column].kind != ColumnKind::OffScreenAmount)
      missing.push_back(CsvColumns[column].name);
  return missing;
}

namespace {

// A text longer than the entry screen takes it in: `limit` characters, which it keeps (a text)
// or reads (an amount).
std::string longerThanKept(std::size_t limit, std::string_view verb, const std::string& typed) {
  return "longer than the " + plural(limit, "character") + " that the entry screen " +
         std::string(verb) + ": " + typed;
}

// A mark of the entry screen in plain words: `typed` is the column's text as the row gives it,
// `covered` the insurable earnings that the UIC premiums cover, as the calculated field shows
// them.
std::string markInWords(MarkReason reason, const EntryField& field, const std::string& typed,
                        std::string_view covered) {
  switch (reason) {
    case MarkReason::NotANumber:
      return "not a number: " + typed;
    case MarkReason::TooManyDecimals:
      return "more than " + std::to_string(field.decimalDigitsAllowed()) + " decimals: " + typed;
    case MarkReason::Negative:
      return "negative, which the entry screen does not take: " + typed;
    case MarkReason::TooManyDigits:
      return "more than " + std::to_string(field.integerDigitsAllowed()) +
             " digits before the point: " + typed;
    case MarkReason::TooLong:
      return longerThanKept(field.record.width, "keeps", typed);
    case MarkReason::Missing:
      return "missing";
    case MarkReason::NoIncome:
      return "no gross pay and no commissions";
    case MarkReason::NoTax:
      return "no tax deducted from the income";
    case MarkReason::NoUicPremiums:
      return "no UIC premiums on the gross pay, and uic_exempt is blank";
    case MarkReason::NoCanadaPension:
      return "no Canada Pension contributions on the gross pay, and cpp_exempt is blank";
    case MarkReason::InsurableNotCovered:
      return "more than the " + std::string(covered.empty() ? "0.00" : covered) +
             " that the UIC premiums cover";
    case MarkReason::InsurableMissing:
      return "missing, though the UIC premiums cover " + std::string(covered);
    case MarkReason::AboveUicMaximum:
      return "above the 1992 maximum " + plainAmount(checks::UicMaximumPremium, 2);
    case MarkReason::AboveCppMaximum:
      return "above the 1992 maximum " + plainAmount(checks::CppMaximumContribution, 2);
    case MarkReason::NoRppNumber:
      return field.name == "RppNumber" ? "missing, though there are RPP contributions"
                                       : "RPP contributions without an RPP number";
    case MarkReason::None:
      break;
  }
  return "marked";
}

// The notes that tell a form of the file, each the first time a row has it.
struct FormNote {
  Normalised form;
  std::string_view text;
};
constexpr FormNote FormNotes[] = {
    {DollarSign, "amounts are read without a leading $"},
    {TrailingDollarSign, "amounts are read without the $ after them"},
    {AccountingZero, "a dash alone in an amount is read as 0.00, the zero of accounting formats"},
    {WrittenDecimalComma,
     "amounts written in the French-Canadian form (a $ after them, a comma followed by one or "
     "two digits, or a comma after digit groups of spaces) are read with a decimal comma"},
    {DigitGroups, "amounts are read without the separators of their digit groups"},
    {DecimalComma,
     "amounts are read with a decimal comma, as in a file whose fields are separated by "
     "semicolons"},
    {SinGroups,
     "social insurance numbers are read without the spaces or dashes between their digit "
     "groups"},
    {Punctuation, "typographic punctuation is read as its plain form"},
    {FlagWord,
     "uic_exempt and cpp_exempt are read as yes (Y, YES, X, 1, TRUE) or no (N, NO, 0, FALSE "
     "or empty)"},
};

// The plain form of a column's text, as the entry screen takes it.
PlainText plainForm(const CsvColumn& c, std::string_view given, char separator) {
  switch (c.kind) {
    case ColumnKind::Amount:
    case ColumnKind::OffScreenAmount:
      return plainAmount(given, separator);
    case ColumnKind::Flag:
      return flagTyped(given);
    case ColumnKind::Text:
      if (c.entry.name == "Sin") {
        const PlainText punctuation = plainPunctuation(given);
        PlainText sin = plainSin(punctuation.text);
        sin.changes |= punctuation.changes;
        return sin;
      }
      return plainPunctuation(given);
    case ColumnKind::Key:
    case ColumnKind::RppNumber:
      break;
  }
  return plainPunctuation(given);
}

// The SIN as a row gives it, in its plain form.
std::string plainSinOf(std::string_view given) {
  return plainSin(plainPunctuation(trimmed(given)).text).text;
}

bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// One check of one row: the steps share the row, the check pass and the findings so far.
class RowChecker::Pass {
 public:
  Pass(RowChecker& checker, const CsvRow& row)
      : checker_(checker), checks_(checker.checks_), header_(checker.header_), row_(row) {}

  RowOutcome run(const StoredT4& stored) {
    out_.blank = filledFields(row_) == 0;
    if (out_.blank) return std::move(out_);
    out_.key = shown(trimmed(textOf(KeyColumn)));
    if (!shapeHolds()) return std::move(out_);
    takeKey(stored);
    checks_.RecordToEntryImage();
    for (std::size_t column = KeyColumn + 1; column < CsvColumns.size(); ++column)
      typeColumn(column);
    checks_.EntryImageToRecord();
    checks_.SetEntryStatus();
    const bool total = sumsOfRowsAbove();
    if (total || namesNoEmployee()) {
      // The entry screen's marks would speak of an employee who is not there.
      out_.findings.push_back(
          {"row", std::string(total ? TotalRowFinding : NoEmployeeFinding), Severity::Serious});
      out_.rejected = true;
    } else {
      for (const EntryField& f : checks::EntryFields)
        if (f.hasMark()) tellMark(f);
      checkSin();
    }
    settle();
    if (total) checker_.sinceTotal_ = {};
    if (!out_.rejected) addToSums();
    return std::move(out_);
  }

 private:
  // The text of `column` in the row; blank when the file has no such column.
  std::string_view textOf(std::size_t column) const {
    const std::optional<std::size_t> at = header_.fieldOf(column);
    return at && *at < row_.fields.size() ? std::string_view(row_.fields[*at]) : std::string_view{};
  }
  void add(std::size_t column, std::string what, Severity severity) {
    found_.push_back({column, {std::string(CsvColumns[column].name), std::move(what), severity}});
  }
  void reject(std::string what) {
    out_.findings.push_back({"row", std::move(what), Severity::Rejected});
    out_.rejected = true;
  }

  // A field for every named column; past them, only empty fields (the trailing columns that
  // spreadsheets leave).
  bool shapeHolds() {
    const std::size_t named = header_.namedCount();
    if (row_.fieldCount < named) {
      reject("the row has " + plural(row_.fieldCount, "field") + ", the header " +
             std::to_string(named));
      return false;
    }
    const std::size_t filled = filledFields(row_);
    if (filled <= named) return true;
    const std::string text =
        filled <= row_.fields.size() ? ": " + shown(row_.fields[filled - 1]) : "";
    reject("field " + std::to_string(filled) + " holds text, but the header names " +
           plural(named, "column") + text);
    return false;
  }

  // The KEY, as the menu's KEY field takes it: left-justified, at most 5 characters. The T4
  // under it on the drive, when the row is to change it; else the new record made under it
  // as the add action makes it.
  void takeKey(const StoredT4& stored) {
    const std::string_view given = trimmed(textOf(KeyColumn));
    const PlainText plain = plainPunctuation(given);
    tell(CsvColumns[KeyColumn], given, plain);
    const Cp437Text key = inCp437(plain.text);
    if (key.problem) {
      add(KeyColumn, *key.problem, Severity::Rejected);
    } else if (key.text.empty()) {
      add(KeyColumn, "empty: every T4 needs a KEY", Severity::Rejected);
    } else if (key.text.size() > T4KeyLength) {
      add(KeyColumn, "longer than the 5 characters of a KEY: " + out_.key, Severity::Rejected);
    } else {
      out_.keyUsable = true;
      out_.storedKey = padded(checks::leftJustified(key.text), T4KeyLength);
    }
    const T4InformationRecord* onDrive =
        out_.keyUsable && stored ? stored(out_.storedKey) : nullptr;
    out_.changesStored = onDrive != nullptr;
    if (onDrive)
      checks_.workingCopy() = *onDrive;
    else
      checks_.prepareNewRecord(checks::leftJustified(key.text));
  }

  // A text in code page 437; the first text of the file that is not UTF-8 gets the hint.
  Cp437Text inCp437(std::string_view text) {
    Cp437Text out = toCp437(text);
    if (out.notUtf8 && !checker_.toldNotUtf8_) {
      checker_.toldNotUtf8_ = true;
      out_.notes.emplace_back(NotUtf8Hint);
    }
    return out;
  }

  // A note the first time the file has the form of `given` that `plain` took off.
  void tell(const CsvColumn& c, std::string_view given, const PlainText& plain) {
    if ((plain.changes & ~checker_.told_) == 0) return;
    for (const FormNote& note : FormNotes) {
      if ((plain.changes & note.form) == 0 || (checker_.told_ & note.form) != 0) continue;
      checker_.told_ |= note.form;
      const std::string readAs = c.kind != ColumnKind::Flag         ? shown(plain.text)
                                 : flagSays(given) == FlagSays::Yes ? "exempt"
                                                                    : "not exempt";
      out_.notes.push_back(std::string(note.text) + ": " + std::string(c.name) + " \"" +
                           shown(given) + "\" is read as " + readAs);
    }
  }

  // A column's text typed into its entry field, in its plain form, as far as the entry screen
  // could take it. A column that the file lacks, and an empty cell, type nothing: the field
  // keeps what it shows.
  void typeColumn(std::size_t column) {
    const CsvColumn& c = CsvColumns[column];
    const bool amount = c.isAmount();
    const bool trimmedBothEnds = amount || c.kind == ColumnKind::Flag;
    const std::string_view given =
        trimmedBothEnds ? trimmed(textOf(column)) : trimmedRight(textOf(column));
    if (given.empty()) return;
    const PlainText plain = plainForm(c, given, checker_.separator_);
    tell(c, given, plain);
    const std::string& text = plain.text;
    if (c.kind == ColumnKind::Flag && flagSays(given) == FlagSays::Unknown)
      return add(
          column,
          "neither yes (Y, YES, X, 1, TRUE) nor no (N, NO, 0, FALSE or empty): " + shown(given),
          Severity::Serious);
    const Cp437Text typed = inCp437(text);
    if (typed.problem) add(column, *typed.problem, Severity::Rejected);
    if (mayHaveLostALetter(c, text))
      add(column,
          "a ? where the spreadsheet may have lost a letter that " +
              std::string(encodingName(checker_.encoding_)) + " cannot hold: " + shown(given) +
              "; save the file as CSV UTF-8 and read it without --encoding to keep the letter",
          Severity::Warning);
    if (c.kind == ColumnKind::OffScreenAmount) {
      if (!blankOrZero(text))
        add(column, "not on the entry screen, so only blank or 0.00 can be taken: " + shown(given),
            Severity::Rejected);
      return;
    }
    // A text that fits its entry field is typed whole: the entry screen marks one longer than
    // the record keeps. What does not fit the field could not be typed at all.
    const std::size_t typeable = amount ? c.limit() : c.entry.width;
    if (typed.text.size() <= typeable) return checks_.typeInto(c.entry, typed.text);
    add(column, longerThanKept(c.limit(), amount ? "reads" : "keeps", shown(given)),
        Severity::Rejected);
    // An amount cut would be another amount: it is not typed at all.
    if (!amount) checks_.typeInto(c.entry, std::string_view(typed.text).substr(0, c.limit()));
  }

  // A "?" in a name or an address of a file that is not UTF-8: what a spreadsheet saves for a
  // letter that the file's encoding lacks ("Nguy?n").
  bool mayHaveLostALetter(const CsvColumn& c, std::string_view text) const {
    static constexpr std::string_view NameAndAddress[] = {
        "Surname", "FirstName", "SecondInitial", "Address1", "Address2", "Address3"};
    return checker_.encoding_ != Encoding::Utf8 && text.find('?') != std::string_view::npos &&
           std::find(std::begin(NameAndAddress), std::end(NameAndAddress), c.entry.name) !=
               std::end(NameAndAddress);
  }

  // The mark of one field, in plain words, under its column; with the text the row gives, or
  // what the field shows when the row gives none.
  void tellMark(const EntryField& f) {
    const char mark = checks_.markOf(f);
    if (mark == checks::marks::None) return;
    const std::size_t column = columnOfMark(f);
    const std::string_view given = trimmed(textOf(column));
    const std::string typed = shown(given.empty() ? trimmed(checks_.shownIn(f)) : given);
    const std::string_view covered =
        trimmed(checks_.shownIn(checks::entryFieldNamed("Calculated")));
    add(column, markInWords(checks_.reasonFor(f), f, typed, covered),
        mark == checks::marks::Minor ? Severity::Minor : Severity::Serious);
  }

  // Beside the entry screen's checks, for a SIN that the row gives (not one that erases it):
  // its 9 digits, the standard check of the ninth, and the leading zeros that a spreadsheet
  // drops from a number.
  void checkSin() {
    const std::size_t sinColumn = columnOfMark(checks::entryFieldNamed("Sin"));
    const std::string sin = plainSinOf(textOf(sinColumn));
    if (sin.empty() || checks::erasesText(textOf(sinColumn)) || sinCheckDigitHolds(sin)) return;
    const bool digitsDropped =
        allDigits(sin) && sin.size() >= SinDigits - 2 && sin.size() < SinDigits;
    std::string what = "not the 9 digits of a social insurance number: ";
    if (sin.size() == SinDigits) what = "the check digit does not hold: ";
    if (digitsDropped)
      what = plural(sin.size(), "digit") +
             ": a spreadsheet may have dropped the leading zeros of this social insurance "
             "number (format the sin column as text to keep them): ";
    add(sinColumn, what + shown(sin), Severity::Warning);
  }

  // The record has no surname, no first name and no SIN.
  bool namesNoEmployee() const {
    const T4InformationRecord& r = checks_.workingCopy();
    return r.isSpaces(t4_record::Surname) && r.isSpaces(t4_record::FirstName) &&
           r.isSpaces(t4_record::Sin);
  }

  // Each amount of the entry screen that the file has, in the record, with its column.
  template <class Each>
  void forEachAmount(Each each) const {
    for (std::size_t column = 0; column < CsvColumns.size(); ++column)
      if (CsvColumns[column].kind == ColumnKind::Amount && header_.fieldOf(column))
        each(column, amountOf(checks_.workingCopy(), CsvColumns[column].record));
  }

  // Every amount of the row is the sum of that column over the rows taken above it (all of
  // them, or those since the last total row), at least two rows with amounts, not all zero.
  bool sumsOfRowsAbove() const {
    const auto sumOf = [&](const Sums& sums) {
      if (sums.rows < 2) return false;
      bool equal = true, nonZero = false;
      forEachAmount([&](std::size_t column, t4::Amount amount) {
        equal = equal && amount == sums.amounts[column];
        nonZero = nonZero || !amount.isZero();
      });
      return equal && nonZero;
    };
    return sumOf(checker_.all_) || sumOf(checker_.sinceTotal_);
  }

  void addToSums() {
    bool nonZero = false;
    forEachAmount([&](std::size_t column, t4::Amount amount) {
      for (Sums* sums : {&checker_.all_, &checker_.sinceTotal_})
        sums->amounts[column] = sums->amounts[column] + amount;
      nonZero = nonZero || !amount.isZero();
    });
    if (!nonZero) return;
    ++checker_.all_.rows;
    ++checker_.sinceTotal_.rows;
  }

  // The findings in column order, and the row's verdict.
  void settle() {
    std::stable_sort(found_.begin(), found_.end(),
                     [](const Collected& a, const Collected& b) { return a.column < b.column; });
    for (Collected& c : found_) {
      out_.rejected = out_.rejected || c.finding.severity == Severity::Serious ||
                      c.finding.severity == Severity::Rejected;
      out_.findings.push_back(std::move(c.finding));
    }
    out_.rejected = out_.rejected || checks_.entryStatus() == No;
    out_.minorErrors = !out_.rejected && checks_.minorStatus() == No;
  }

  RowChecker& checker_;
  checks::EntryChecks& checks_;
  const Header& header_;
  const CsvRow& row_;
  RowOutcome out_;
  std::vector<Collected> found_;
};

RowOutcome RowChecker::check(const CsvRow& row, const StoredT4& stored) {
  return Pass(*this, row).run(stored);
}

}  // namespace t4::csv
