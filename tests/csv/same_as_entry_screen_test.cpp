// A CSV row and the same texts typed on the entry screen of the add action give the same
// stored record, byte for byte: the CSV check is the entry screen's own check pass.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "csv/encodings.h"
#include "csv/row_check.h"
#include "support/files.h"
#include "support/maintenance_fixture.h"
#include "support/shell_command.h"
#include "support/tool_run.h"

namespace t4::testing {
namespace {

// The CSV column of each entry field the cases type.
const std::map<std::string, std::string> ColumnOf = {
    {"Surname", "surname"},
    {"FirstName", "first_name"},
    {"SecondInitial", "initials"},
    {"Sin", "sin"},
    {"Address1", "address_1"},
    {"Address3", "address_3"},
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

// Two independent ways lead to a record here. The screen helpers run the maintenance program on a
// scripted dialogue and read back what it stored, while the CSV helpers run the reader and the row
// checker directly and take the checker's working copy. The tests compare the two results as plain
// strings. The texts that stand for a failure differ between the two ways, "(not stored)" against
// "(rejected)" or "(none)", so two failures can't pass as a match.
class SameAsTheEntryScreen : public MaintenanceTest {
 protected:
  // The record that the add action stores for `typing` under `key`, kept with Y.
  std::string typedOnTheScreen(const std::string& key, const Typing& typing) {
    // The whole dialogue, from the menu letter to the final Q, is given before run(), and the
    // record is read after it. A reply left out or put in another order would shift the ones after
    // it to the wrong prompts.
    start();
    menu("A", key);
    entry(typing);
    reply("Y");
    menu("Q");
    run();
    // The key is typed as the caller gives it but looked up left justified: "  K2" is stored as
    // K2. A record that was not stored becomes a text, so the comparison fails with a readable
    // message instead of an access to an empty optional.
    return storedRecord(checks::leftJustified(key)).value_or("(not stored)");
  }

  // The record that the change action stores for `typing` over the T4 stored under `key`.
  std::string changedOnTheScreen(const std::string& key, const Typing& typing) {
    start();
    menu("C", key);
    entry(typing);
    reply("Y");
    menu("Q");
    run();
    // Unlike the add helper, this one looks the key up just as it was given, so callers pass it
    // without leading spaces.
    return storedRecord(key).value_or("(not stored)");
  }

  // What a CSV file gives, read as the import reads it: the record of each row that is not
  // rejected, by its KEY, and the notes of the file. `onDrive` stands for the drive of an import
  // with --replace.
  struct Read {
    // The keys are five characters wide, padded with spaces, such as "K1   ". A second row with
    // the same KEY replaces the first, which shows up as a record count lower than expected.
    std::map<std::string, std::string> records;  // stored KEY, record
    // Holds the bare texts without KEY or column, and takes the warnings of a rejected row along
    // with its errors.
    std::vector<std::string> findings;           // of the rows rejected
    std::vector<std::string> notes;
    std::vector<std::string> warnings;  // "KEY: column: what" of every row
  };
  Read readAsImported(const std::string& bytes, csv::Encoding encoding,
                      std::optional<char> separator = {},
                      const std::vector<std::string>& onDrive = {},
                      const csv::GivenNames& given = {}) {
    // The reading position belongs to this function and the lambda below changes it by reference,
    // so it has to live as long as the reader that pulls the bytes.
    std::size_t at = 0;
    csv::CsvReader reader(csv::inUtf8(
                              [&](char* buffer, std::size_t size) {
                                // The last piece may be shorter than the buffer. Once all bytes
                                // are handed out, n is 0 and `at` equals the size, a position that
                                // std::string::copy still accepts; it throws only beyond it.
                                const std::size_t n = std::min(size, bytes.size() - at);
                                bytes.copy(buffer, n, at);
                                at += n;
                                return n;
                              },
                              encoding),
                          csv::CsvColumns.size() + 1, separator);
    csv::CsvRow row;
    Read read;
    // A file without even a header row gives an empty result and no error. A case that expects
    // records then fails on their count.
    if (!reader.next(row)) return read;
    const csv::Header header(row, given);
    // The reader starts with a number of fields taken from the known columns, since the header has
    // not been read yet. From here on the number follows the columns that this header names, so
    // this call has to come before the first data row.
    reader.keepFields(header.namedCount() + 1);
    checks::EntryChecks checks;
    // The separator is asked for after the header row has been read. The tests give none, though
    // their files use commas, semicolons and tabs, so the checker must take the one the reader
    // works with. It matters for amounts: a comma can be a decimal sign or part of a digit group.
    csv::RowChecker checker(checks, header, reader.separator(), encoding);
    // Holds the T4 that the lookup below hands out by pointer. It is declared outside the lambda
    // so that the pointer stays good after the lambda returns, but the next successful lookup
    // overwrites it.
    T4InformationRecord stored;
    const csv::StoredT4 find = [&](std::string_view key) -> const T4InformationRecord* {
      // A plain search on the first five characters, the KEY. The key asked for must be padded to
      // that width: "K1" alone would not match "K1   ". With no match the null pointer says that
      // the drive holds no such T4.
      for (const std::string& r : onDrive)
        if (r.substr(0, 5) == key) {
          stored.assign(r);
          return &stored;
        }
      return nullptr;
    };
    while (reader.next(row)) {
      const csv::RowOutcome outcome = checker.check(row, find);
      // Notes are taken before the test for a blank row, so a note raised by any row is counted,
      // whether or not the row gives a record.
      read.notes.insert(read.notes.end(), outcome.notes.begin(), outcome.notes.end());
      if (outcome.blank) continue;
      // Warnings are gathered before the rejection test, so a rejected row adds its warnings here
      // too. They carry the key without padding, as in "K10: sin: ...", not the stored KEY.
      for (const csv::Finding& f : outcome.findings)
        if (f.severity == csv::Severity::Warning)
          read.warnings.push_back(outcome.key + ": " + f.column + ": " + f.what);
      if (outcome.rejected) {
        for (const csv::Finding& f : outcome.findings) read.findings.push_back(f.what);
        continue;
      }
      // The checks object is shared by all rows and its working copy is that of the row just
      // checked. The record must be copied out now, before the next check() replaces it.
      read.records[outcome.storedKey] = std::string(checks.workingCopy().view());
    }
    return read;
  }

  // The record that the CSV check makes of the same texts.
  std::string takenFromCsv(const std::string& key, const Typing& typing) {
    // The key comes first in both rows, and the loop adds a name to one and a text to the other in
    // step, so that each text stands under its own column.
    csv::CsvRow header{1, 0, {"key"}};
    csv::CsvRow row{2, 0, {key}};
    for (const auto& [field, text] : typing) {
      // at() throws for a field that ColumnOf lacks, so a new case with such a field stops the
      // test rather than dropping the value unnoticed. Housing, Auto and UnionDues are not in the
      // table; the cases that use them go through readAsImported.
      header.fields.push_back(ColumnOf.at(field));
      row.fields.push_back(text);
    }
    // These rows are built by hand, without the reader, so their counts have to be set here, once
    // the fields are complete.
    header.fieldCount = header.fields.size();
    row.fieldCount = row.fields.size();
    const csv::Header columns(header);
    checks::EntryChecks checks;
    // No separator, encoding or lookup of stored T4s is passed, so the row is checked with the
    // defaults, as a new T4.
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
    // A rejected row already fails the comparison above, because the screen helper never returns
    // this text. The line makes the output state plainly that the row was refused.
    EXPECT_NE(fromCsv, "(rejected)");
  }
}

}  // namespace
}  // namespace t4::testing

namespace t4::testing {
namespace {

// Files as spreadsheets save them: each row gives the record that typing its values in their
// plain form stores (a plain typing leaves out what the row leaves blank or reads as "no").
// Texts typed are code page 437, as the keyboard gives them.
struct SpreadsheetFile {
  std::string what;
  // The file exactly as it lies on disk, with its line ends, byte order mark and encoding; nothing
  // is converted before the reader sees it.
  std::string bytes;
  csv::Encoding encoding = csv::Encoding::Utf8;
  std::vector<std::pair<std::string, Typing>> rows;  // KEY, the plain typing
  std::size_t notes = 0;                             // each said once however many rows have it
  // The one case that fills this maps "empno" to column 0, the key, and its file has the header
  // "Emp No": the name is given in lower case and without the space.
  csv::GivenNames columns = {};                      // as --column gives them
  // The cases fill the members by position, so one that expects warnings must also write out the
  // two members before it, as 0 and {}.
  std::vector<std::string> warnings = {};            // "KEY: column: what"
};

TEST_F(SameAsTheEntryScreen, SpreadsheetFilesStoreWhatTheirPlainValuesTypedStore) {
  using csv::Encoding;
  // Some literals are split in two because a hex escape takes in every hex digit that follows:
  // "Ren\xE9" and "e" written as one would read as the single escape \xE9e. Keep such splits when
  // editing a case. The keys differ across all the files, and new ones should too: the screen runs
  // share one drive, and a key used before would meet the T4 already stored there.
  const SpreadsheetFile files[] = {
      {"Windows-1252, CRLF, an amount with digit groups",
       "key,surname,first_name,gross_pay\r\nK1,C\xF4t\xE9,Ren\xE9"
       "e,\"42,500.00\"\r\n",
       Encoding::Windows1252,
       {{"K1",
         {{"Surname", "C\x93t\x82"},
          {"FirstName",
           "Ren\x82"
           "e"},
          {"GrossPay", "42500.00"}}}},
       1},
      {"Windows-1252 that lost a letter: a ? in a name or an address is worth a look, elsewhere "
       "it is as typed",
       "key,surname,first_name,address_1,rpp_number\r\nQ1,Nguy?n,V?n,12 Main St,?\r\n"
       "Q2,Smith,Ann,1 Rue de l'?glise,\r\n",
       Encoding::Windows1252,
       {{"Q1", {{"Surname", "Nguy?n"}, {"FirstName", "V?n"}, {"Address1", "12 Main St"}, {"RppNumber", "?"}}},
        {"Q2", {{"Surname", "Smith"}, {"FirstName", "Ann"}, {"Address1", "1 Rue de l'?glise"}}}},
       0,
       {},
       {"Q1: surname: a ? where the spreadsheet may have lost a letter that windows-1252 cannot "
        "hold: Nguy?n; save the file as CSV UTF-8 and read it without --encoding to keep the "
        "letter",
        "Q1: first_name: a ? where the spreadsheet may have lost a letter that windows-1252 "
        "cannot hold: V?n; save the file as CSV UTF-8 and read it without --encoding to keep the "
        "letter",
        "Q2: address_1: a ? where the spreadsheet may have lost a letter that windows-1252 cannot "
        "hold: 1 Rue de l'?glise; save the file as CSV UTF-8 and read it without --encoding to "
        "keep the letter"}},
      {"a ? in a UTF-8 file is as typed", "key,surname\r\nQ3,Who?\r\n", Encoding::Utf8,
       {{"Q3", {{"Surname", "Who?"}}}}},
      {"ISO-8859-1, LF",
       "key,surname\nK2,M\xFCller\n",
       Encoding::Iso88591,
       {{"K2", {{"Surname", "M\x81ller"}}}}},
      {"code page 437, CR line ends",
       "key,surname\rK3,C\x93t\x82\r",
       Encoding::Cp437,
       {{"K3", {{"Surname", "C\x93t\x82"}}}}},
      {"UTF-8 with its byte order mark, semicolons, decimal commas and groups of two kinds",
       "\xEF\xBB\xBFkey;surname;gross_pay;tax;uic_premiums\r\n"
       "K4;Tremblay;42 500,00;8\xC2\xA0"
       "200,50;1.107,60\r\n"
       "K5;Gagnon;\"30 000,00\";5000;900,5\r\n",
       Encoding::Utf8,
       {{"K4",
         {{"Surname", "Tremblay"},
          {"GrossPay", "42500.00"},
          {"Tax", "8200.50"},
          {"UicPremiums", "1107.60"}}},
        {"K5",
         {{"Surname", "Gagnon"},
          {"GrossPay", "30000.00"},
          {"Tax", "5000"},
          {"UicPremiums", "900.5"}}}},
       2},
      {"tabs, LF, dollar signs",
       "key\tsurname\tgross_pay\ttax\tcommissions\nK6\tSmith\t$42,500.00\t$8200\t$ 12.5\n",
       Encoding::Utf8,
       {{"K6",
         {{"Surname", "Smith"},
          {"GrossPay", "42500.00"},
          {"Tax", "8200"},
          {"Commissions", "12.5"}}}},
       2},
      {"LibreOffice in French-Canadian settings, commas: currency with a $ after it, groups of "
       "no-break and narrow no-break spaces, the accounting zero",
       "key,surname,gross_pay,tax,uic_premiums,board,housing,auto\r\n"
       "C1,Tremblay,\"44\xC2\xA0"
       "572,34\xC2\xA0$\",\"2\xE2\x80\xAF"
       "850,00 $\",\"696,00$\", $ -   ,-,\xE2\x80\x93\r\n",
       Encoding::Utf8,
       {{"C1",
         {{"Surname", "Tremblay"},
          {"GrossPay", "44572.34"},
          {"Tax", "2850.00"},
          {"UicPremiums", "696.00"},
          {"Board", "0.00"},
          {"Housing", "0.00"},
          {"Auto", "0.00"}}}},
       4},
      {"French-Canadian currency in a file separated by semicolons, and its accounting zero",
       "key;surname;gross_pay;tax;commissions\r\nC2;Roy;44 572,34 $;- $;12,5\r\n",
       Encoding::Utf8,
       {{"C2",
         {{"Surname", "Roy"}, {"GrossPay", "44572.34"}, {"Tax", "0.00"}, {"Commissions", "12.5"}}}},
       4},
      {"Excel's accounting format, English: a $ before, groups, its zero",
       "key,surname,gross_pay,tax,commissions\r\nC3,Lee,\" $ 42,500.00 \", $ -   ,\xE2\x80\x94\r\n",
       Encoding::Utf8,
       {{"C3",
         {{"Surname", "Lee"}, {"GrossPay", "42500.00"}, {"Tax", "0.00"}, {"Commissions", "0.00"}}}},
       3},
      {"a comma followed by one or two digits is a decimal comma in a file of commas, by three a "
       "digit group",
       "key,surname,gross_pay,tax,board\r\nC4,Roy,\"1234,5\",\"1,234\",\"1 234,56\"\r\n",
       Encoding::Utf8,
       {{"C4",
         {{"Surname", "Roy"}, {"GrossPay", "1234.5"}, {"Tax", "1234"}, {"Board", "1234.56"}}}},
       2},
      {"French headers as LibreOffice in French-Canadian settings saves them",
       "Cl\xC3\xA9;Nom;Pr\xC3\xA9nom;NAS;Adresse;Code postal;Revenus d\xE2\x80\x99"
       "emploi;Imp\xC3\xB4t;Cotisations AE;Gains assurables;RPC;Exemption RPC;Cotisations "
       "syndicales\r\n"
       "H1;B\xC3\xA9langer;Val\xC3\xA9rie;046454286;12 Rue Principale;G1A 1A1;30000;5000;900;"
       "30000;600;;120\r\n",
       Encoding::Utf8,
       {{"H1",
         {{"Surname", "B\x82langer"},
          {"FirstName",
           "Val\x82"
           "rie"},
          {"Sin", "046454286"},
          {"Address1", "12 Rue Principale"},
          {"PostCode", "G1A 1A1"},
          {"GrossPay", "30000"},
          {"Tax", "5000"},
          {"UicPremiums", "900"},
          {"UicInsurable", "30000"},
          {"CanadaPension", "600"},
          {"UnionDues", "120"}}}}},
      {"English headers of a payroll program, the key under a name that --column gives",
       "Emp No,Last Name,First Name,S.I.N.,Postal Code,Employment Income,Income Tax,"
       "UI Premiums,Insurable Earnings,CPP,RPP,RPP Registration Number\r\n"
       "0042,Smith,John,046454286,K1A 0B1,30000.00,5000.00,900.00,30000.00,600.00,1000,0995751\r\n",
       Encoding::Utf8,
       {{"0042",
         {{"Surname", "Smith"},
          {"FirstName", "John"},
          {"Sin", "046454286"},
          {"PostCode", "K1A 0B1"},
          {"GrossPay", "30000.00"},
          {"Tax", "5000.00"},
          {"UicPremiums", "900.00"},
          {"UicInsurable", "30000.00"},
          {"CanadaPension", "600.00"},
          {"RppContributions", "1000"},
          {"RppNumber", "0995751"}}}},
       0,
       {{"empno", 0}}},
      {"a SIN in groups of spaces or of dashes",
       "key,sin\r\nK7,046 454 286\r\nK8,046-454-286\r\nK9,046454286\r\n",
       Encoding::Utf8,
       {{"K7", {{"Sin", "046454286"}}},
        {"K8", {{"Sin", "046454286"}}},
        {"K9", {{"Sin", "046454286"}}}},
       1},
      {"a SIN whose leading zero a spreadsheet dropped stays as it is (with a warning)",
       "key,sin\r\nK10,46454286\r\n",
       Encoding::Utf8,
       {{"K10", {{"Sin", "46454286"}}}},
       0,
       {},
       {"K10: sin: 8 digits: a spreadsheet may have dropped the leading zeros of this social "
        "insurance number (format the sin column as text to keep them): 46454286"}},
      {"yes and no in the exemption flags",
       "key,surname,uic_exempt,cpp_exempt\r\nF1,Ng,YES,no\r\nF2,Ng,true,FALSE\r\nF3,Ng,x,0\r\n"
       "F4,Ng,1,N\r\nF5,Ng, Y ,\r\n",
       Encoding::Utf8,
       {{"F1", {{"Surname", "Ng"}, {"UicExempt", "Y"}}},
        {"F2", {{"Surname", "Ng"}, {"UicExempt", "Y"}}},
        {"F3", {{"Surname", "Ng"}, {"UicExempt", "x"}}},
        {"F4", {{"Surname", "Ng"}, {"UicExempt", "1"}}},
        {"F5", {{"Surname", "Ng"}, {"UicExempt", "Y"}}}},
       1},
      {"typographic punctuation",
       "key,surname,first_name,address_1,address_3\r\n"
       "P1,O\xE2\x80\x99"
       "Brien,\xE2\x80\x9CJo\xE2\x80\x9D\xE2\x80\xA6,"
       "12 Main St \xE2\x80\x93 Unit 4,Ottawa\xC2\xA0ON\r\n",
       Encoding::Utf8,
       {{"P1",
         {{"Surname", "O'Brien"},
          {"FirstName", "\"Jo\"..."},
          {"Address1", "12 Main St - Unit 4"},
          {"Address3", "Ottawa ON"}}}},
       1},
      {"empty columns without a name at the end",
       "key,surname,,,\r\nT1,Smith,,,\r\nT2,Jones,,\r\n",
       Encoding::Utf8,
       {{"T1", {{"Surname", "Smith"}}}, {"T2", {{"Surname", "Jones"}}}}},
      {"columns missing",
       "key,first_name,tax\r\nM1,Ann,100\r\n",
       Encoding::Utf8,
       {{"M1", {{"FirstName", "Ann"}, {"Tax", "100"}}}}},
  };
  for (const SpreadsheetFile& file : files) {
    SCOPED_TRACE(file.what);
    const Read read = readAsImported(file.bytes, file.encoding, {}, {}, file.columns);
    // No row in these files may be rejected. This comes first so that a refusal is reported with
    // its reason, ahead of the count and record mismatches it causes.
    EXPECT_EQ(read.findings, std::vector<std::string>{});
    EXPECT_EQ(read.warnings, file.warnings);
    EXPECT_EQ(read.notes.size(), file.notes) << ::testing::PrintToString(read.notes);
    // A set drops duplicates, so equal sizes prove that no note was repeated. In the case of
    // grouped SINs, K7 and K8 both have groups, yet one note is expected.
    EXPECT_EQ(std::set<std::string>(read.notes.begin(), read.notes.end()).size(),
              read.notes.size());
    // Catches rows that gave a record the case does not list, which the loop below would not
    // notice.
    EXPECT_EQ(read.records.size(), file.rows.size());
    for (const auto& [key, typing] : file.rows) {
      // The records are stored under padded keys, so "K10" is looked up as "K10  ". The test with
      // contains() keeps at() from throwing, and "(none)" fails the comparison for that key while
      // the others are still checked.
      const std::string fromCsv =
          read.records.contains(padded(key, 5)) ? read.records.at(padded(key, 5)) : "(none)";
      EXPECT_EQ(typedOnTheScreen(key, typing), fromCsv) << key;
    }
  }
}

// import --replace: a row changes the stored T4 as the Change screen changes it with the same
// values typed over their fields, and the fields the row leaves empty or lacks keep what the T4
// holds; a "!" clears a flag or (twelve of them) the RPP number, and "!" characters alone erase
// a text field, as on the screen.
TEST_F(SameAsTheEntryScreen, ARowWithReplaceChangesTheStoredT4AsTheChangeScreenDoes) {
  // Each replacement is as long as the part it replaces (1, 7 and 5 characters). The record keeps
  // its length and the offsets of the later fields stay right.
  const std::string onDrive = cleanRecord("K1")
                                  .replace(t4_record::UicExempt.offset, 1, "Y")
                                  .replace(t4_record::RppNumber.offset, 7, "0995751")
                                  .replace(t4_record::Address2.offset, 5, "APT 4");
  store({onDrive});
  const Read read = readAsImported(
      "key,surname,tax,uic_exempt,gross_pay,rpp_number,sin,address_2,initials\r\n"
      "K1,,7000.00,N,,!!!!!!!!!!!!,!!!,!,!\r\n",
      csv::Encoding::Utf8, {}, {onDrive});
  ASSERT_EQ(read.findings, std::vector<std::string>{});
  ASSERT_TRUE(read.records.contains("K1   "));
  const std::string fromCsv = read.records.at("K1   ");
  EXPECT_EQ(fromCsv.substr(t4_record::Surname.offset, 5), "SMITH");
  // Amounts are stored as digits with two implied decimals: 7000.00 is 700000 hundredths, filled
  // with zeros to nine digits. The gross pay below is 20000.00 from the clean record, kept because
  // the row leaves that column empty.
  EXPECT_EQ(fromCsv.substr(t4_record::Tax.offset, 9), "000700000");
  EXPECT_EQ(fromCsv.substr(t4_record::GrossPay.offset, 9), "002000000");
  for (const Field& erased : {t4_record::Sin, t4_record::Address2, t4_record::SecondInitial})
    EXPECT_EQ(fromCsv.substr(erased.offset, erased.width), std::string(erased.width, ' '));
  // Surname and GrossPay, empty in the row, are simply not typed. The N under uic_exempt
  // corresponds to "!" on the screen. Comparing the whole record also covers the flag and the RPP
  // number, which have no check of their own above.
  EXPECT_EQ(changedOnTheScreen("K1", {{"Tax", "7000.00"},
                                      {"UicExempt", "!"},
                                      {"RppNumber", std::string(12, '!')},
                                      {"Sin", "!!!"},
                                      {"Address2", "!"},
                                      {"SecondInitial", "!"}}),
            fromCsv);
}

// An import is undone only while the T4 file holds what it left: once a T4 is changed on the
// entry screen, undo refuses (status 65) and the file keeps the change; before, it puts the
// T4s back as they were.
TEST_F(SameAsTheEntryScreen, UndoIsRefusedAfterAChangeTypedOnTheEntryScreen) {
  store({cleanRecord("K1")});
  const std::vector<std::string> before = stored();
  const std::filesystem::path input = temp.path() / "tax.csv";
  writeFile(input, "key,tax\r\nK1,7000.00\r\n");
  // Runs the CSV program itself on the same drives that the screen helpers use, so the import, the
  // typed changes and the undo all meet in one T4 file.
  const auto csv = [&](const std::string& args) {
    return runTool(T4SLIPS_CSV, temp.path(), drives, args);
  };
  ASSERT_EQ(csv("import --replace " + quoted(input.string())).status, 0);
  const std::vector<std::string> imported = stored();
  // If the import had changed nothing, finding the old records after the undo would prove nothing.
  ASSERT_NE(imported, before);

  changedOnTheScreen("K1", {{"Tax", "7100.00"}});
  const std::vector<std::string> changed = stored();
  // Makes sure the typed change did reach the file (7100.00 is stored as 000710000); without it
  // the refusal below would have no cause.
  ASSERT_EQ(changed[0].substr(t4_record::Tax.offset, 9), "000710000");
  const ToolRun refused = csv("undo");
  EXPECT_EQ(refused.status, 65);
  const std::string importOf = "the import of ";
  ASSERT_NE(refused.out.find(importOf), std::string::npos) << refused.out << refused.err;
  // The moment of the import differs from run to run, so it is cut out of the message itself: the
  // 14 characters of "the import of " and the 16 after them. The assertion before it keeps substr
  // from being called with npos, which would throw.
  const std::string when = refused.out.substr(refused.out.find(importOf), 30);
  EXPECT_EQ(refused.out, "nothing undone: the T4 file of drive A was changed after " + when +
                                " (on the entry screen or by another run), and undoing it would "
                                "lose that change\n");
  EXPECT_EQ(stored(), changed);

  // Typed back as the import left it, the file is the import's again: undo puts it back.
  changedOnTheScreen("K1", {{"Tax", "7000.00"}});
  // The file was written twice since the import, yet its records match what the import left. The
  // undo that follows must therefore go by what the file holds, not by whether something else has
  // written to it.
  ASSERT_EQ(stored(), imported);
  const ToolRun undone = csv("undo");
  EXPECT_EQ(undone.status, 0) << undone.err;
  // The text cut from the refusal is used again here, which ties this undo to the same import that
  // was refused before.
  EXPECT_EQ(undone.out, "undo " + when + ": drive A goes back to the 1 T4 it held before it\n"
                           "undone: drive A holds the 1 T4 it held before " + when + "\n");
  EXPECT_EQ(stored(), before);
}

}  // namespace
}  // namespace t4::testing
