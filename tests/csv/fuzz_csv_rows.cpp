// libFuzzer target of the CSV reading path of t4slips-csv: the first byte of an input chooses
// how the file is read (its low two bits the encoding: UTF-8, Windows-1252, ISO-8859-1, code
// page 437; the next two the separator: found from the header, or a comma, a semicolon or a tab
// forced), the rest is the file. The file is read by the CSV reader through the encoding, the
// first row taken as the header, every other row checked as the import checks it, each of its
// fields also through the spreadsheet forms directly.
// Beyond the sanitizers' own findings it checks what the import relies on:
// - malformed input ends in a CsvError with a line of the file, never anything else;
// - a row that is not rejected leaves a record the entry screen could store: its KEY the
//   row's, the eighteen amounts plain digits (never negative), every text a character the
//   keyboard can type, the last five characters spaces;
// - a rejected row says why;
// - each form of the file is told once: no note twice;
// - the spreadsheet forms give plain text: an amount with its digit groups joined or a decimal
//   comma is a sign, digits and at most one point, an accounting zero 0.00 alone, and no other
//   form longer than it was; a SIN read from its groups is 7 to 9 digits; plain punctuation
//   holds none of the typographic forms; a flag is typed as at most one character.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "csv/csv_reader.h"
#include "csv/encodings.h"
#include "csv/row_check.h"
#include "csv/spreadsheet_forms.h"

namespace {

using namespace t4;
using namespace t4::csv;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "CSV invariant broken: %s\n%s\n", what, detail.c_str());
  std::abort();
}

void checkRecord(const checks::EntryChecks& checks, const RowOutcome& row) {
  const T4InformationRecord& r = checks.workingCopy();
  const std::string record(r.view());
  if (r.get(t4_record::Key) != row.storedKey) fail("the record's KEY is not the row's", record);
  if (!r.isSpaces(t4_record::StoredTail) || !r.isSpaces(t4_record::Filler))
    fail("filler not spaces", record);
  for (const CsvColumn& c : CsvColumns) {
    const std::string_view stored = r.get(c.record);
    switch (c.kind) {
      case ColumnKind::Amount:
        for (char d : stored)
          if (d < '0' || d > '9') fail("an amount that is not plain digits", record);
        break;
      case ColumnKind::OffScreenAmount:
        if (stored.find_first_not_of(' ') != std::string_view::npos)
          fail("an off-screen amount that is not spaces", record);
        break;
      default:
        for (char ch : stored) {
          const auto code = static_cast<unsigned char>(ch);
          if (code < 32 || code == 127) fail("a text holds a control code", record);
        }
    }
  }
}

bool plainNumber(std::string_view text) {
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  bool point = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// The spreadsheet forms of one field's text, in a file separated by `separator`.
void checkForms(const std::string& field, char separator) {
  const PlainText amount = plainAmount(field, separator);
  if ((amount.changes & (DigitGroups | DecimalComma | WrittenDecimalComma)) != 0 &&
      !plainNumber(amount.text))
    fail("an amount made plain is no plain number", field);
  if ((amount.changes & AccountingZero) != 0
          ? amount.changes != AccountingZero || amount.text != "0.00"
          : amount.text.size() > field.size())
    fail("an amount made plain grew, or an accounting zero is not 0.00 alone", field);
  const PlainText sin = plainSin(field);
  if (sin.changes != NoChange &&
      (sin.text.size() < 7 || sin.text.size() > 9 || !plainNumber(sin.text) ||
       sin.text.find('.') != std::string::npos))
    fail("a SIN read from its groups is not 7 to 9 digits", field);
  const PlainText punctuation = plainPunctuation(field);
  for (const std::string_view typographic :
       {"\xE2\x80\x98", "\xE2\x80\x99", "\xE2\x80\x9C", "\xE2\x80\x9D", "\xE2\x80\x93",
        "\xE2\x80\x94", "\xE2\x80\xA6", "\xC2\xA0", "\xE2\x80\x87", "\xE2\x80\xAF"})
    if (punctuation.text.find(typographic) != std::string::npos)
      fail("typographic punctuation left", field);
  const FlagSays says = flagSays(field);
  const PlainText flag = flagTyped(field);
  if ((says == FlagSays::Yes || says == FlagSays::No) && flag.text.size() != 1)
    fail("a yes or no flag typed as more than one character", field);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Encoding encoding = Encodings[data[0] & 3].encoding;
  constexpr std::optional<char> Separators[] = {std::nullopt, Comma, Semicolon, Tab};
  const std::optional<char> separator = Separators[(data[0] >> 2) & 3];
  const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::size_t at = 0;
  try {
    CsvReader reader(inUtf8(
                         [&](char* buffer, std::size_t wanted) {
                           const std::size_t n = std::min(wanted, bytes.size() - at);
                           bytes.copy(buffer, n, at);
                           at += n;
                           return n;
                         },
                         encoding),
                     CsvColumns.size() + 1, separator);
    CsvRow row;
    if (!reader.next(row)) return 0;
    const Header header(row);
    const long headerLine = row.line;
    reader.keepFields(header.namedCount() + 1);
    checks::EntryChecks checks;
    RowChecker checker(checks, header, reader.separator(), encoding);
    std::set<std::string> notes;
    while (reader.next(row)) {
      if (row.line <= headerLine) fail("a row before the header's line", bytes);
      for (const std::string& field : row.fields) checkForms(field, reader.separator());
      const RowOutcome outcome = checker.check(row);
      for (const std::string& note : outcome.notes)
        if (!notes.insert(note.substr(0, note.find(": "))).second)
          fail("a form of the file told twice", note);
      if (outcome.blank) continue;
      if (outcome.rejected) {
        bool said = checks.entryStatus() == No;
        for (const Finding& f : outcome.findings)
          said = said || f.severity == Severity::Rejected || f.severity == Severity::Serious;
        if (!said) fail("a row rejected without a reason", bytes);
        continue;
      }
      if (!outcome.keyUsable) fail("a row taken without a usable KEY", bytes);
      checkRecord(checks, outcome);
    }
  } catch (const CsvError& e) {
    if (e.line() < 1) fail("a CSV error without its line", bytes);
  }
  return 0;
}
