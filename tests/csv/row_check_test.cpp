// The columns of a CSV file of T4s and the check of one row: what each row gives, finding by
// finding, and the record it makes.
#include "csv/row_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace t4::csv {
namespace {

CsvRow rowOf(std::vector<std::string> fields, long line = 2) {
  CsvRow row;
  row.line = line;
  // The count is taken before the fields are moved away on the next line; read after the move, it
  // would come from a vector whose contents are unspecified.
  row.fieldCount = fields.size();
  row.fields = std::move(fields);
  return row;
}

// Builds a Header only for the error it raises and joins the error's line and text into one
// string, so that a single comparison checks both. A header that is accepted gives "(no error)",
// which makes a missing error show up as a plain mismatch.
std::string headerError(std::vector<std::string> names) {
  try {
    Header header(rowOf(std::move(names), 1));
  } catch (const CsvError& e) {
    return std::to_string(e.line()) + ": " + e.what();
  }
  return "(no error)";
}

TEST(CsvHeader, NamesTheColumnsInAnyOrderAndAnyCase) {
  const Header header(rowOf({"First Name", " KEY ", "gross_pay", "UIC_Exempt"}, 1));
  // Counts the fields of the header row, not the columns a T4 can have.
  EXPECT_EQ(header.fieldCount(), 4u);
  EXPECT_EQ(header.fieldOf(0), 1u);            // key
  // The argument of fieldOf is a column's index in CsvColumns, the result the position of its
  // field in the row, both counted from 0. Here " KEY " stands second, so column 0 is found at
  // field 1, with its spaces and capitals ignored.
  EXPECT_EQ(header.fieldOf(2), 0u);            // first_name
  EXPECT_EQ(header.fieldOf(11), 2u);           // gross_pay
  EXPECT_EQ(header.fieldOf(9), 3u);            // uic_exempt
  EXPECT_EQ(header.fieldOf(1), std::nullopt);  // surname: missing, read as blank
}

TEST(CsvHeader, AHeaderThatIsNotOneOfT4ColumnsIsAnError) {
  // The hint gives the nearest known name and then the column it belongs to, as in "Salary, of
  // gross_pay". Where the nearest name is the column's own, as first_name is for "Frist Name"
  // below, the "of" part is left out.
  EXPECT_EQ(headerError({"key", "salery"}),
            "1: the header names a column \"salery\" that a T4 does not have (the nearest known "
            "name: Salary, of gross_pay); --column 'NAME=COLUMN' makes a name that of a column "
            "(the manual page lists the names known)");
  // Every unknown name in one message, each with the nearest known name.
  EXPECT_EQ(headerError({"Emp No", "Last Name", "Frist Name", "Incme Tax", "D\xC3\xA9partement"}),
            "1: the header names 4 columns that a T4 does not have: \"Emp No\" (the nearest known "
            "name: Imp\xC3\xB4t, of tax), \"Frist Name\" (the nearest known name: first_name), "
            "\"Incme Tax\" (the nearest known name: Income Tax, of tax), \"D\xC3\xA9partement\" "
            "(the nearest known name: Logement, of housing); "
            "--column 'NAME=COLUMN' makes a name that of a column (the manual page lists the "
            "names known)");
  // The two names differ only in case, so both fields would claim one column. The message gives
  // the column's own name, whichever spelling the header used.
  EXPECT_EQ(headerError({"key", "tax", "Tax"}), "1: the header names the column tax twice");
  // The key is the one column asked for here; a missing surname, as in the first test, is no
  // error.
  EXPECT_EQ(headerError({"surname", "tax"}), "1: the header has no key column");
  // Messages count fields from 1: the blank name is the second of three, hence field 2. Spaces
  // alone are no name.
  EXPECT_EQ(headerError({"key", " ", "tax"}), "1: field 2 of the header has no name");
  // Bytes are counted from 1 as well: s, u and r are bytes 1 to 3, so 0xFF is byte 4. The advice
  // about the encoding is added for the header, while the same fault in a data field gives only
  // its first part (see "text that is not UTF-8" below).
  EXPECT_EQ(headerError({"key", "sur\xFFname"}),
            "1: field 2 of the header: not UTF-8 text: the byte 0xFF at byte 4 starts no "
            "character; the file is not UTF-8 text; a file that a spreadsheet saves as CSV on "
            "Windows is in Windows-1252, and is read with --encoding windows-1252");
}

// The usual English and French headings, compared without case, spaces, punctuation or
// accents; a name given on the command line comes first.
TEST(CsvHeader, TakesTheNamesPeopleWrite) {
  // The literal for "Revenus d'emploi" is split after \x99 because the next letter, e, is a
  // hexadecimal digit and would otherwise be read as part of the escape. An accent followed by a
  // letter from a to f needs the same split.
  const std::pair<std::string, std::string_view> names[] = {
      {"Last Name", "surname"},
      {"NOM DE FAMILLE", "surname"},
      {"Nom", "surname"},
      {"Pr\xC3\xA9nom", "first_name"},
      {"prenom", "first_name"},
      {"S.I.N.", "sin"},
      {"Social Insurance Number", "sin"},
      {"N.A.S.", "sin"},
      {"Revenus d\xE2\x80\x99" "emploi", "gross_pay"},
      {"Box 14", "gross_pay"},
      {"Employment Income", "gross_pay"},
      {"Imp\xC3\xB4t", "tax"},
      {"INCOME-TAX DEDUCTED", "tax"},
      {"UI Premiums", "uic_premiums"},
      {"AE", "uic_premiums"},
      {"CPP", "canada_pension"},
      {"RPC", "canada_pension"},
      {"Postal Code", "post_code"},
      {"Code postal", "post_code"},
      {"first_name", "first_name"},
  };
  for (const auto& [name, column] : names) {
    const std::optional<std::size_t> found = columnNamed(name);
    // An ASSERT and not an EXPECT: the next line dereferences the optional, which must not be done
    // when no column was found.
    ASSERT_TRUE(found) << name;
    EXPECT_EQ(CsvColumns[*found].name, column) << name;
  }
  // Without given names "Emp No" belongs to no column, which shows that the matches below come
  // from the given list.
  EXPECT_EQ(columnNamed("Emp No"), std::nullopt);
  // The keys of the list are stored in compared form, through comparedName; that is how "EMP. NO."
  // finds the entry made from "Emp No". The numbers are indexes in CsvColumns: 0 is key, 2 is
  // first_name.
  const GivenNames given = {{comparedName("Emp No"), 0}, {comparedName("Nom"), 2}};
  EXPECT_EQ(columnNamed("EMP. NO.", given), 0u);
  EXPECT_EQ(columnNamed("Nom", given), 2u) << "a name given beats a known name";
  // The header resolves its names through the same list. "Nom de famille" still means the surname,
  // column 1, although "Nom" was given to first_name: names are matched whole, not by their
  // beginning.
  const Header header(rowOf({"Emp No", "Nom de famille", "S.I.N."}, 1), given);
  EXPECT_EQ(header.fieldOf(0), 0u);
  EXPECT_EQ(header.fieldOf(1), 1u);
  EXPECT_EQ(header.fieldOf(4), 2u);
}

// No two known names are one name as compared: each finds its own column.
TEST(CsvHeader, EveryKnownNameFindsItsOwnColumn) {
  // If names of two different columns became equal once compared, at least one of them would come
  // back with the other's column and fail here. Two equal names of the same column would pass.
  for (const HeaderName& h : HeaderNames) {
    const std::optional<std::size_t> found = columnNamed(h.name);
    ASSERT_TRUE(found) << h.name;
    EXPECT_EQ(CsvColumns[*found].name, h.column) << h.name;
  }
}

// The columns every case below fills, in this order.
const std::vector<std::string> Columns = {
    "key",        "surname",        "first_name",    "initials",       "sin",
    "address_1",  "post_code",      "uic_exempt",    "cpp_exempt",     "gross_pay",
    "tax",        "uic_premiums",   "uic_insurable", "canada_pension", "rpp_contributions",
    "rpp_number", "cpp_pensionable"};

// A complete row that passes every check; each case changes some of its fields.
std::vector<std::string> cleanRow() {
  // The values stand in the order of Columns and must change with it. They are balanced against
  // each other: premiums of 600.00 cover insurable earnings of exactly 20000.00, so a case that
  // lowers or clears the premiums must lower uic_insurable too, or it gets a second finding. The
  // SIN passes its check digit: with every second digit doubled, the digits add up to 50, a
  // multiple of 10.
  return {"E1",       "Abernathy", "Claire", "M",     "046454286", "14 Birchwood Cres",
          "N0B 2K0",  "",          "",       "20000", "3000.00",   "600.00",
          "20000.00", "500.00",    "",       "",      ""};
}

// One change of the clean row and everything the check should say of it. The findings are compared
// as a whole list, so their order and number count as well as their text.
struct RowCase {
  const char* what;
  std::vector<std::pair<std::string, std::string>> changes;  // column, text
  std::vector<std::string> findings;                         // "column: what (severity)"
  bool rejected;
};

// Google Test makes a new fixture for each test, but within one test all rows go through the same
// checker. What it remembers of earlier rows, such as the sums behind the total rows, therefore
// carries over from one call of check to the next.
class RowCheckTest : public ::testing::Test {
 protected:
  RowOutcome check(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::vector<std::string> fields = cleanRow();
    // Changes are applied in order, so a later change of the same column wins.
    for (const auto& [column, text] : changes) {
      const auto at = std::find(Columns.begin(), Columns.end(), column);
      // A misspelt column in a case stops the test here; without this the next line would write
      // past the end of the fields.
      if (at == Columns.end()) throw std::logic_error("no column " + column);
      fields[static_cast<std::size_t>(at - Columns.begin())] = text;
    }
    return checker.check(rowOf(fields));
  }
  std::string field(Field f) const { return std::string(checks.workingCopy().get(f)); }

  // The order of these three members matters: the checker is constructed from the header and the
  // checks, and members are constructed in the order of their declaration.
  Header header{rowOf(Columns, 1)};
  checks::EntryChecks checks;
  RowChecker checker{checks, header};
};

// Renders each finding as "column: what (severity)", the form used in the tables. A finding about
// the row as a whole has "row" in place of a column.
std::vector<std::string> linesOf(const RowOutcome& outcome) {
  std::vector<std::string> lines;
  for (const Finding& f : outcome.findings)
    lines.push_back(f.column + ": " + f.what + " (" + std::string(severityWord(f.severity)) + ")");
  return lines;
}

// The severities decide the outcome: a minor finding or a warning leaves the row taken, a serious
// or rejected one refuses it. All cases share one checker and nearly all keep the KEY E1, so a
// repeated KEY gives no finding here. A new case whose amounts happened to equal the sums of the
// rows taken before it would be reported as a total row.
TEST_F(RowCheckTest, EachRowGivesTheFindingsOfTheEntryScreenAndOfTakingItIn) {
  // The surname's record field runs from offset 5 to 23, 19 characters, so this is the shortest
  // surname that does not fit. One character less, in the case with trailing spaces, is taken
  // without a finding.
  const std::string longSurname = "Abernathy-Whitcombes";  // 20 characters
  // clang-format off
  const RowCase cases[] = {
      {"a clean row", {}, {}, false},
      {"a word for the tax", {{"tax", "2l45.00"}}, {"tax: not a number: 2l45.00 (serious)"}, true},
      {"a premium above the maximum", {{"uic_premiums", "1107.61"}, {"uic_insurable", "36920.00"}}, {"uic_premiums: above the 1992 maximum 1107.60 (minor)"}, false},
      {"the maximum itself", {{"uic_premiums", "1107.60"}, {"uic_insurable", "36920.00"}}, {}, false},
      {"a pension above the maximum", {{"canada_pension", "696.01"}}, {"canada_pension: above the 1992 maximum 696.00 (minor)"}, false},
      {"five integer digits in a 5.2 amount", {{"uic_premiums", "12345.00"}}, {"uic_premiums: more than 4 digits before the point: 12345.00 (serious)"}, true},
      {"a negative tax", {{"tax", "-5"}}, {"tax: negative, which the entry screen does not take: -5 (serious)"}, true},
      {"three decimals", {{"gross_pay", "12.345"}}, {"gross_pay: more than 2 decimals: 12.345 (serious)"}, true},
      {"eight integer digits in gross pay", {{"gross_pay", "12345678"}}, {"gross_pay: more than 7 digits before the point: 12345678 (serious)"}, true},
      {"insurable earnings beyond what the premium covers", {{"uic_insurable", "20000.01"}}, {"uic_insurable: more than the 20000.00 that the UIC premiums cover (minor)"}, false},
      {"premiums without insurable earnings", {{"uic_insurable", ""}}, {"uic_insurable: missing, though the UIC premiums cover 20000.00 (minor)"}, false},
      {"no income at all", {{"gross_pay", "0"}, {"tax", "0"}}, {"gross_pay: no gross pay and no commissions (minor)", "commissions: no gross pay and no commissions (minor)"}, false},
      {"income without tax", {{"tax", ""}}, {"tax: no tax deducted from the income (minor)"}, false},
      {"no premiums and not exempt", {{"uic_premiums", "0.00"}, {"uic_insurable", "0.00"}}, {"uic_premiums: no UIC premiums on the gross pay, and uic_exempt is blank (minor)"}, false},
      {"exempt from UIC", {{"uic_premiums", ""}, {"uic_insurable", ""}, {"uic_exempt", "Y"}}, {}, false},
      {"no pension and not exempt", {{"canada_pension", ""}}, {"canada_pension: no Canada Pension contributions on the gross pay, and cpp_exempt is blank (minor)"}, false},
      {"RPP contributions without their number", {{"rpp_contributions", "1000.00"}}, {"rpp_contributions: RPP contributions without an RPP number (minor)", "rpp_number: missing, though there are RPP contributions (minor)"}, false},
      {"required items missing", {{"surname", ""}, {"first_name", "  "}, {"address_1", ""}, {"post_code", ""}}, {"surname: missing (minor)", "first_name: missing (minor)", "address_1: missing (minor)", "post_code: missing (minor)"}, false},
      {"the SIN alone names the employee", {{"surname", ""}, {"first_name", ""}}, {"surname: missing (minor)", "first_name: missing (minor)"}, false},
      {"no surname, no first name and no SIN: no employee, whatever else the row gives", {{"surname", ""}, {"first_name", " "}, {"sin", ""}, {"tax", "2l45.00"}}, {"row: no employee on this row (a total or a note?) (serious)"}, true},
      {"no employee, and a text the entry screen cannot take", {{"surname", ""}, {"first_name", ""}, {"sin", ""}, {"address_1", "Total \xE2\x82\xAC"}}, {"row: no employee on this row (a total or a note?) (serious)", "address_1: holds \xE2\x82\xAC (U+20AC), which the 1992 character set (code page 437) lacks (rejected)"}, true},
      {"a surname of 20 characters: marked as the entry screen marks it", {{"surname", longSurname}}, {"surname: longer than the 19 characters that the entry screen keeps: " + longSurname + " (serious)"}, true},
      {"a surname longer than its entry field: it could not be typed", {{"surname", longSurname + "-Smyth"}}, {"surname: longer than the 19 characters that the entry screen keeps: " + longSurname + "-Smyth (rejected)"}, true},
      {"trailing spaces do not count", {{"surname", "Abernathy-Whitcombe     "}}, {}, false},
      {"a 5.2 amount of 10 characters: the normaliser reads 9 of its field", {{"canada_pension", "0000500.00"}}, {"canada_pension: longer than the 9 characters that the entry screen reads: 0000500.00 (rejected)", "canada_pension: no Canada Pension contributions on the gross pay, and cpp_exempt is blank (minor)"}, true},
      {"French-Canadian currency with three decimals", {{"tax", "3 000,005 $"}}, {"tax: more than 2 decimals: 3 000,005 $ (serious)"}, true},
      {"a dash and more is no accounting zero", {{"tax", "- 5"}}, {"tax: negative, which the entry screen does not take: - 5 (serious)"}, true},
      {"a character that code page 437 lacks", {{"address_1", "1 Euro \xE2\x82\xAC Lane"}}, {"address_1: holds \xE2\x82\xAC (U+20AC), which the 1992 character set (code page 437) lacks (rejected)"}, true},
      {"the picture of a control code", {{"first_name", "Cl\xE2\x98\xBAire"}}, {"first_name: holds \xE2\x98\xBA (U+263A), the picture of a control code, which the entry screen refuses (rejected)"}, true},
      {"a control character", {{"surname", "Aber\tnathy"}}, {"surname: holds the control character U+0009, which cannot be typed on the entry screen (rejected)"}, true},
      {"text that is not UTF-8", {{"surname", "C\xF4t\xE9"}}, {"surname: not UTF-8 text: the byte 0xF4 at byte 2 starts no character (rejected)"}, true},
      {"accents of code page 437", {{"surname", "C\xC3\xB4t\xC3\xA9"}}, {}, false},
      {"an empty KEY", {{"key", " "}}, {"key: empty: every T4 needs a KEY (rejected)"}, true},
      {"a KEY of six characters", {{"key", "E00001"}}, {"key: longer than the 5 characters of a KEY: E00001 (rejected)"}, true},
      {"an off-screen amount that is not zero", {{"cpp_pensionable", "12.00"}}, {"cpp_pensionable: not on the entry screen, so only blank or 0.00 can be taken: 12.00 (rejected)"}, true},
      {"an off-screen amount of zero", {{"cpp_pensionable", "0.00"}}, {}, false},
      {"a SIN whose check digit fails", {{"sin", "046454285"}}, {"sin: the check digit does not hold: 046454285 (warning)"}, false},
      {"a SIN that is not 9 digits", {{"sin", "04645"}}, {"sin: not the 9 digits of a social insurance number: 04645 (warning)"}, false},
      {"N as a flag: not exempt", {{"cpp_exempt", "N"}}, {}, false},
      {"a flag that says neither yes nor no", {{"uic_exempt", "maybe"}}, {"uic_exempt: neither yes (Y, YES, X, 1, TRUE) nor no (N, NO, 0, FALSE or empty): maybe (serious)"}, true},
      {"a SIN of 8 digits: its leading zero dropped", {{"sin", "46454286"}}, {"sin: 8 digits: a spreadsheet may have dropped the leading zeros of this social insurance number (format the sin column as text to keep them): 46454286 (warning)"}, false},
  };
  // clang-format on
  for (const RowCase& c : cases) {
    const RowOutcome outcome = check(c.changes);
    EXPECT_EQ(linesOf(outcome), c.findings) << c.what;
    EXPECT_EQ(outcome.rejected, c.rejected) << c.what;
    // A refused row does not count as one with minor errors, even if a minor finding follows the
    // serious one. Looking at the first finding is enough because no accepted case mixes warnings
    // with minor findings; a case with a warning first and a minor finding after it would need
    // another condition.
    EXPECT_EQ(outcome.minorErrors, !c.rejected && !c.findings.empty() &&
                                       c.findings.front().find("(minor)") != std::string::npos)
        << c.what;
  }
}

// A row whose amounts are the sums of the rows taken above it (all of them, or those since the
// last total row) is a total row, whatever names it gives; the entry screen's marks of its
// amounts are not reported. One row above is no sum: an employee may be paid as another is.
TEST_F(RowCheckTest, ARowOfTheSumsOfTheRowsAboveIsATotalRow) {
  using Changes = std::vector<std::pair<std::string, std::string>>;
  // The gross pay is used for the insurable earnings too, so an employee's premiums must cover the
  // whole of it: 600 for 20000, 300 for 10000, 30 for 1000. With less, the row would get a finding
  // of its own.
  const auto amounts = [](const char* key, const char* gross, const char* tax, const char* uic,
                          const char* cpp) {
    return Changes{{"key", key},          {"gross_pay", gross}, {"tax", tax},
                   {"uic_premiums", uic}, {"uic_insurable", gross}, {"canada_pension", cpp}};
  };
  // Overrides the names and the SIN of the clean row; only the surname can hold a text. The
  // changes come in by value, so the caller's list stays as it was.
  const auto named = [](Changes changes, const char* surname) {
    changes.insert(changes.end(), {{"surname", surname}, {"first_name", ""}, {"sin", ""}});
    return changes;
  };
  const std::string total =
      "row: no employee on this row (a total row: its amounts are the sums of the rows above it) "
      "(serious)";
  // The first total adds E1 to E3: 20000 + 20000 + 10000 = 50000, with tax 7000, premiums 1500 and
  // pension 1250. S2 adds only E4 and E5, 1000 + 2000 = 3000, and is a total although it keeps the
  // clean row's names. T adds all five employees, 50000 + 3000 = 53000, so the total rows
  // themselves are not added in. E6 agrees with the sums in gross pay and tax but not in premiums
  // and pension, and is checked as an employee.
  const struct {
    const char* what;
    Changes changes;
    std::vector<std::string> findings;
  } rows[] = {
      {"an employee", amounts("E1", "20000", "3000", "600", "500"), {}},
      {"one row above: the same amounts are another employee's",
       amounts("E2", "20000", "3000", "600", "500"),
       {}},
      {"an employee", amounts("E3", "10000", "1000", "300", "250"), {}},
      {"the total, named Total in the surname",
       named(amounts("T1", "50000.00", "7000", "1500", "1250"), "Total"),
       {total}},
      {"an employee after the total", amounts("E4", "1000", "100", "30", "25"), {}},
      {"an employee", amounts("E5", "2000", "200", "60", "50"), {}},
      {"a subtotal of the rows since the total", amounts("S2", "3000", "300", "90", "75"), {total}},
      {"the grand total, without names",
       named(amounts("T", "53000", "7300", "1590", "1325"), ""),
       {total}},
      {"the sums but for one amount: an employee, checked as one",
       amounts("E6", "53000", "7300", "1000", "600"),
       {"uic_insurable: more than the 33333.33 that the UIC premiums cover (minor)"}},
  };
  // The rows must run in this order through the one checker, since each result depends on the rows
  // taken before it.
  for (const auto& row : rows) {
    const RowOutcome outcome = check(row.changes);
    EXPECT_EQ(linesOf(outcome), row.findings) << row.what;
    EXPECT_EQ(outcome.rejected, row.findings == std::vector<std::string>{total}) << row.what;
  }
}

// A row has a field for every column of the header; after them, spreadsheets leave empty
// fields, which do not count, but a text there belongs to no column.
TEST_F(RowCheckTest, ARowWithFewerFieldsOrTextBeyondTheHeaderIsRejected) {
  const std::pair<std::size_t, std::string> cases[] = {
      {Columns.size() - 1, "row: the row has 16 fields, the header 17 (rejected)"},
      {Columns.size() + 1,
       "row: field 18 holds text, but the header names 17 columns: x (rejected)"},
  };
  for (const auto& [count, line] : cases) {
    std::vector<std::string> fields = cleanRow();
    // The resize cuts the last field off for the first case and appends one field "x" for the
    // second, so the "x" appears only in the row that is too long.
    fields.resize(count, "x");
    const RowOutcome outcome = checker.check(rowOf(fields));
    EXPECT_TRUE(outcome.rejected);
    // The KEY is given even for a row refused for its number of fields.
    EXPECT_EQ(outcome.key, "E1");
    EXPECT_EQ(linesOf(outcome), std::vector<std::string>{line});
  }
  // Four extra fields holding one space each: spaces count as empty, so the row is taken without a
  // finding.
  std::vector<std::string> trailing = cleanRow();
  trailing.resize(Columns.size() + 4, " ");
  const RowOutcome taken = checker.check(rowOf(trailing));
  EXPECT_FALSE(taken.rejected);
  EXPECT_EQ(linesOf(taken), std::vector<std::string>{});
  // A row with the right number of fields, all spaces, is reported as blank and not as a row
  // without an employee.
  EXPECT_TRUE(checker.check(rowOf(std::vector<std::string>(Columns.size(), "  "))).blank);
}

// The record made is the one the entry screen stores for the same typing: the add action's new
// record (KEY left-justified, zeros in the eighteen amounts, spaces in the rest), each text cut
// to its record field, each amount as the normaliser gives it, the flags' first character.
TEST_F(RowCheckTest, TheRecordIsTheOneTheEntryScreenStores) {
  // The inputs exercise the typing rules: a KEY with leading spaces, an amount with spaces around
  // it and one decimal, and exclamation marks in cpp_exempt and rpp_number, which must leave
  // spaces in the record.
  const RowOutcome outcome = check({{"key", "  E1"},
                                    {"uic_exempt", "Y"},
                                    {"cpp_exempt", "!"},
                                    {"gross_pay", " 1234.5 "},
                                    {"rpp_number", "!!!!!!!!!!!!"},
                                    {"cpp_pensionable", "0"},
                                    {"initials", ""}});
  // The message is evaluated only when the assertion fails, so front() is not called on the empty
  // list of a row without findings.
  ASSERT_FALSE(outcome.rejected) << linesOf(outcome).front();
  EXPECT_EQ(outcome.storedKey, "E1   ");
  // Starts from spaces alone, so every position that no put below covers is checked to be a space:
  // the rest of short texts, the cleared initials and the fields typed as exclamation marks.
  std::string expected(T4RecordLength, ' ');
  // Replaces as many characters as the text has, which keeps the record's length and the offsets
  // of everything after it.
  auto put = [&](std::size_t offset, std::string_view text) {
    expected.replace(offset, text.size(), text);
  };
  put(0, "E1");
  put(5, "Abernathy");
  put(24, "Claire");
  put(40, "046454286");
  put(51, "14 Birchwood Cres");
  put(126, "N0B 2K0");
  put(133, "Y");
  // Amounts are stored in cents without a point, filled with zeros on the left: 1234.50 becomes
  // 123450 in nine digits.
  put(137, "000123450");  // gross pay 1234.50
  put(146, "000300000");  // tax
  // The premiums and the two pension amounts have seven digits instead of nine, so 600.00 is
  // 0060000 and the next field starts at 162.
  put(155, "0060000");    // UIC premiums
  put(162, "002000000");  // UIC insurable
  put(171, "0050000");    // Canada pension
  // CppPensionable (178) stays spaces; QuebecPension, then ReservedAmount2 (194) spaces
  put(187, "0000000");
  // Twelve amounts of nine digits, from offset 203 to 310. With the six put above they make the
  // eighteen that a new record holds as digits; the blank rpp_contributions leaves no spaces among
  // them.
  for (std::size_t offset = 203; offset < 311; offset += 9) put(offset, "000000000");
  EXPECT_EQ(std::string(checks.workingCopy().view()), expected);
}

}  // namespace
}  // namespace t4::csv
