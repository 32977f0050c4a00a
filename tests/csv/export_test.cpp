// The export's rows and the export of a T4 file: the rows of a record written out; records of
// every kind of stored content through the file service into a FILE; and a damaged T4 file,
// or one with a row out of key order, which fails the export and leaves its FILE as it was.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/records.h"
#include "csv/csv_columns.h"
#include "csv/csv_commands.h"
#include "csv/export_rows.h"
#include "platform/failures.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "platform/sqlite/sqlite_t4_files.h"
#include "support/files.h"
#include "support/t4_file.h"
#include "support/temp_dir.h"

namespace t4::csv {
namespace {

namespace fs = std::filesystem;
using testing::fileBytes;
using testing::TempDir;

constexpr char NegativeMarkOf9 = 'y';  // the digit 9 carrying the negative mark

std::string rowsOf(const std::vector<T4InformationRecord>& records) {
  std::string written;
  ExportRows rows([&](std::string_view bytes) { written += bytes; });
  rows.header();
  for (const T4InformationRecord& r : records) rows.row(r);
  rows.flush();
  return written;
}

// What an amount field may hold: the zoned digits the system stores, a stored negative, a
// negative zero, and spaces (a field never typed into).
std::string storedAmount(std::mt19937& random, std::size_t width) {
  const auto digits = [&] {
    std::string d;
    for (std::size_t i = 0; i < width; ++i) d += static_cast<char>('0' + random() % 10);
    return d;
  };
  std::string field;
  switch (random() % 6) {
    case 0:
      return std::string(width, '0');
    case 1:
      return digits();
    case 2:
      field = digits();
      field.back() = static_cast<char>(field.back() + NegativeMark);
      return field;
    case 3:
      return std::string(width, ' ');
    case 4:
      field = std::string(width, '0');
      field.back() = static_cast<char>('0' + NegativeMark);
      return field;
    default:  // leading zeros, then a few digits
      field = std::string(width, '0');
      for (std::size_t i = width - 1 - random() % width; i < width; ++i)
        field[i] = static_cast<char>('0' + random() % 10);
      return field;
  }
}

// The 223 characters of the code page that a text field may hold, in order: all but the
// control codes 0-31 and 127.
std::string textCharacters() {
  std::string all;
  for (int code = 0x20; code < 0x100; ++code)
    if (code != 0x7F) all += static_cast<char>(code);
  return all;
}

// A text field: any character a text may hold, or printable ASCII only (as most texts are), then
// trailing spaces, sometimes nothing but spaces, sometimes a comma or a quote in it.
std::string storedText(std::mt19937& random, std::size_t width) {
  static const std::string Characters = textCharacters();
  std::string field(width, ' ');
  if (random() % 5 == 0) return field;
  const std::size_t used = 1 + random() % width;
  const bool printable = random() % 2 == 0;
  for (std::size_t i = 0; i < used; ++i)
    field[i] = printable ? static_cast<char>(' ' + random() % 95)
                         : Characters[random() % Characters.size()];
  if (random() % 4 == 0) field[random() % used] = random() % 2 ? ',' : '"';
  return field;
}

// Records of every kind of content a T4 holds under distinct keys in ascending order; the first
// ones hold the 223 characters of a text in their surnames, in order.
std::vector<T4InformationRecord> variedRecords(int count) {
  static const std::string Characters = textCharacters();
  const std::size_t kinds = Characters.size();
  std::mt19937 random(1992);
  std::vector<T4InformationRecord> records;
  for (int n = 0; n < count; ++n) {
    T4InformationRecord record;
    for (const CsvColumn& c : CsvColumns)
      record.set(c.record, c.isAmount() ? storedAmount(random, c.record.width)
                                        : storedText(random, c.record.width));
    // The KEY: two characters that count, the rest any characters; a stored record's KEY is its
    // first 5 characters, and keys are in byte order.
    std::string key = storedText(random, 5);
    key[0] = Characters[static_cast<std::size_t>(n) / kinds];
    key[1] = Characters[static_cast<std::size_t>(n) % kinds];
    record.set(t4_record::Key, key);
    if (static_cast<std::size_t>(n * 19) < kinds)
      for (std::size_t i = 0; i < t4_record::Surname.width; ++i)
        record[t4_record::Surname.offset + i] = Characters[(n * 19 + i) % kinds];
    records.push_back(record);
  }
  return records;
}

// One record: quotes only where they are needed, code page 437 in UTF-8 (a control
// code's picture, and code 0 as a space), trailing spaces trimmed, amounts as plain decimals.
TEST(ExportRows, ARecordIsWrittenAsItsRow) {
  T4InformationRecord record;
  record.set(t4_record::Key, "K1");
  record.set(t4_record::Surname, "O\"Brien, Jr");
  record.set(t4_record::FirstName,
             "Ren\x82"
             "e");
  record.set(t4_record::SecondInitial, "Q");
  record.set(t4_record::Sin, "046454286");
  record.set(t4_record::Address1, "1 Main St");
  record.set(t4_record::Address2,
             "A\x0D"
             "B");
  record.set(t4_record::Address3, std::string(1, '\0'));
  record.set(t4_record::PostCode, "N0B 2K0");
  record.set(t4_record::UicExempt, "X");
  for (const CsvColumn& c : CsvColumns)
    if (c.isAmount()) record.fill(c.record, '0');
  record.set(t4_record::GrossPay, "004250000");
  record.set(t4_record::Tax, "00001234u");           // 5 with the negative mark
  record.fill(t4_record::UicPremiums, ' ');          // never typed into
  record.set(t4_record::UicInsurable, "00000000p");  // a negative zero
  record.set(t4_record::CanadaPension, "00:;<=>");   // low four bits 10 to 14: 0 to 4
  record.fill(t4_record::CppPensionable, ' ');       // as the add action leaves it
  record.set(t4_record::QuebecPension,
             std::string("12345") + NegativeMarkOf9 + "6");  // not the last
  record.set(t4_record::ReservedAmount2, "000000001");
  record.set(t4_record::RppNumber, "0995751");
  const std::string header =
      "key,surname,first_name,initials,sin,address_1,address_2,address_3,post_code,uic_exempt,"
      "cpp_exempt,gross_pay,tax,uic_premiums,uic_insurable,canada_pension,cpp_pensionable,"
      "quebec_pension,reserved_amount_2,board,housing,auto,loan_interest,medical_travel,"
      "other_travel,other_benefits,commissions,dpsp_payments,charitable_donations,union_dues,"
      "rpp_contributions,rpp_number\r\n";
  // A record of spaces, as no T4 is stored, has its row all the same.
  const T4InformationRecord blank;
  const std::string blankRow =
      ",,,,,,,,,,,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
      "0.00,0.00,0.00,0.00,0.00,\r\n";
  const std::string row =
      "K1,\"O\"\"Brien, Jr\",Ren\xC3\xA9"
      "e,Q,046454286,1 Main St,A\xE2\x99\xAA"
      "B, ,N0B 2K0,X,,"
      "42500.00,-123.45,0.00,0.00,12.34,0.00,12345.96,0.01,0.00,0.00,0.00,0.00,0.00,0.00,0.00,"
      "0.00,0.00,0.00,0.00,0.00,0995751\r\n";
  EXPECT_EQ(rowsOf({record, blank}), header + row + blankRow);
}

// --- the export of a T4 file ---

// A T4 file on drive A of `drives` holding `records`.
void storeOnDriveA(const fs::path& drives, const std::vector<T4InformationRecord>& records) {
  SqliteIndexedFile file{DriveMap(drives)};
  file.openForUpdate("A:T4INFMTN.IND");
  for (const T4InformationRecord& r : records) ASSERT_TRUE(file.write(r.all()).ok());
  file.close();
}

int exportTo(const fs::path& drives, const fs::path& out) {
  SqliteT4Files t4Files{DriveMap(drives)};
  CsvRun run;
  run.drives = drives;
  run.file = out.string();
  run.t4Files = &t4Files;
  return exportT4s(run);
}

// The varied records through the file service into a CSV file: the rows of every record in
// key order, more of them than the writer's buffer holds, and not a whole number of buffers.
TEST(ExportT4s, AFileGetsTheRowsOfEveryRecordInKeyOrder) {
  TempDir dir;
  const fs::path drives = dir.path() / "drives";
  std::vector<T4InformationRecord> records = variedRecords(3000);
  std::set<unsigned char> inTexts;
  for (const T4InformationRecord& r : records)
    for (const CsvColumn& c : CsvColumns)
      if (!c.isAmount())
        for (const char ch : r.get(c.record)) inTexts.insert(static_cast<unsigned char>(ch));
  ASSERT_EQ(inTexts.size(), 223u) << "every character of a text in the texts";
  storeOnDriveA(drives, records);
  const fs::path out = dir.path() / "out.csv";
  ASSERT_EQ(exportTo(drives, out), 0);
  const std::string written = fileBytes(out);
  ASSERT_GT(written.size(), 4 * CsvWriter::BufferSize);
  EXPECT_TRUE(written == rowsOf(records));
}

struct Damage {
  const char* what;
  std::function<void(const fs::path&)> spoil;
  const char* cause;
};

// A damaged T4 file fails the export (the command's status 2), found at open or at the damaged
// record, after many rows have gone to the temporary file: the FILE keeps what it held, and no
// temporary file is left. A row out of key order is damage too: SQLite's quick check at open
// does not look at key order, so the walk refuses it where it reaches it.
TEST(ExportT4s, ADamagedT4FileFailsTheExportAndLeavesItsFileAsItWas) {
  const Damage damages[] = {
      {"a record of 354 characters after the others",
       [](const fs::path& p) {
         testing::RawDatabase(p).exec(
             "INSERT INTO t4record VALUES (CAST('ZZZZZ' AS BLOB), zeroblob(354))");
       },
       "is damaged ("},
      {"a record under a key that is not its own",
       [](const fs::path& p) {
         testing::RawDatabase(p).exec(
             "UPDATE t4record SET key = CAST('ZZZZZ' AS BLOB) WHERE key = CAST('00900' AS BLOB)");
       },
       "is damaged ("},
      {"the root page of the table with one child fewer", testing::dropLastChildOfRoot,
       "is damaged (*** in database main ***"},
      {"a row out of key order",
       [](const fs::path& p) { testing::moveRowOutOfOrder(p, "00900", "00100"); },
       "is damaged (its records are not in key order: key \"00100\" is read after key "
       "\"00899\")"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    TempDir dir;
    const fs::path drives = dir.path() / "drives";
    const fs::path t4 = testing::fileOfRecords(drives, 1000);
    d.spoil(t4);
    const fs::path out = dir.path() / "out.csv";
    testing::writeFile(out, "earlier\n");
    const std::set<std::string> names = testing::namesBelow(dir.path());

    const std::string expected = "T4 information file " + t4.string() + " " + d.cause;
    EXPECT_EQ(testing::failureOf([&] { exportTo(drives, out); }).substr(0, expected.size()),
              expected);
    EXPECT_EQ(fileBytes(out), "earlier\n");
    EXPECT_EQ(testing::namesBelow(dir.path()), names) << "no temporary file left";
  }
}

}  // namespace
}  // namespace t4::csv
