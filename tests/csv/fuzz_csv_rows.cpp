// libFuzzer target of the CSV reading path of t4slips-csv: the bytes of a file read by the CSV
// reader, the first row taken as the header, every other row checked as the import checks it.
// Beyond the sanitizers' own findings it checks what the import relies on:
// - malformed input ends in a CsvError with a line of the file, never anything else;
// - a row that is not rejected leaves a record the entry screen could store: its KEY the
//   row's, the eighteen amounts plain digits (never negative), every text a character the
//   keyboard can type, the last five characters spaces;
// - a rejected row says why.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "csv/csv_reader.h"
#include "csv/row_check.h"

namespace {

using namespace t4;
using namespace t4::csv;

[[noreturn]] void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "CSV invariant broken: %s\n%s\n", what, detail.c_str());
  std::abort();
}

void checkRecord(const maintenance::EntryChecks& checks, const RowOutcome& row) {
  const T4InformationRecord& r = checks.workingCopy();
  const std::string record(r.view());
  if (r.get(T4::Key) != row.storedKey) fail("the record's KEY is not the row's", record);
  if (!r.isSpaces(T4::StoredTail) || !r.isSpaces(T4::Filler)) fail("filler not spaces", record);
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  CsvReader reader(
      [&](char* buffer, std::size_t wanted) {
        const std::size_t n = std::min(wanted, bytes.size() - at);
        bytes.copy(buffer, n, at);
        at += n;
        return n;
      },
      CsvColumns.size() + 1);
  try {
    CsvRow row;
    if (!reader.next(row)) return 0;
    const Header header(row);
    const long headerLine = row.line;
    reader.keepFields(header.fieldCount());
    maintenance::EntryChecks checks(options::shortcutsFrom(options::processEnvironment));
    RowChecker checker(checks, header);
    while (reader.next(row)) {
      if (row.line <= headerLine) fail("a row before the header's line", bytes);
      const RowOutcome outcome = checker.check(row);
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
