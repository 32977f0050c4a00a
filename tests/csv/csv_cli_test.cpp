// t4slips-csv, the real binary, on temporary drives: the sample file imported, the round trip
// through export and import, what check and a rejected import leave (nothing), the T4 file in
// use by another run, bad input and bad usage, and the exit statuses.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/records.h"
#include "platform/failures.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"
#include "support/shell_command.h"
#include "support/spawned_program.h"
#include "support/t4_file.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace t4::testing {
namespace {

namespace fs = std::filesystem;

class CsvTool : public ::testing::Test {
 protected:
  // Runs t4slips-csv with `args` (shell words) on this test's drives, in its folder, standard
  // input from `input`.
  ToolRun csv(const std::string& args, const fs::path& input = "/dev/null") {
    return runTool(T4SLIPS_CSV, dir.path(), drives, args, input);
  }

  fs::path file(const std::string& name, const std::string& bytes) {
    const fs::path path = dir.path() / name;
    writeFile(path, bytes);
    return path;
  }

  // Every record on drive `drive`, in key order; none when it has no T4 file.
  std::vector<std::string> recordsOn(char drive) {
    if (!fs::exists(drives / std::string(1, drive) / "T4INFMTN.IND")) return {};
    SqliteIndexedFile t4{DriveMap(drives)};
    t4.openForInput(std::string(1, drive) + ":T4INFMTN.IND");
    std::vector<std::string> records;
    std::string record(IndexedFile::RecordLength, ' ');
    while (t4.readNext(record).ok()) records.push_back(record);
    t4.close();
    return records;
  }

  TempDir dir;
  fs::path drives = dir.path() / "drives";
  const std::string sample = T4_SAMPLE_CSV;
};

const std::vector<std::string> SampleMinorErrors = {
    "SAMPLE:11: E0010: rpp_contributions: RPP contributions without an RPP number (minor)",
    "SAMPLE:11: E0010: rpp_number: missing, though there are RPP contributions (minor)",
    "SAMPLE:15: E0014: post_code: missing (minor)",
    "SAMPLE:20: E0019: uic_insurable: more than the 19999.66 that the UIC premiums cover (minor)",
    "SAMPLE:21: E0020: address_1: missing (minor)",
};

// The lines that are not notes.
std::vector<std::string> withoutNotes(std::vector<std::string> lines) {
  std::erase_if(lines,
                [](const std::string& line) { return line.find(": note: ") != std::string::npos; });
  return lines;
}

std::vector<std::string> withName(std::vector<std::string> lines, const std::string& name) {
  for (std::string& line : lines)
    if (line.starts_with("SAMPLE:")) line.replace(0, 6, name);
  return lines;
}

TEST_F(CsvTool, ImportsTheSampleWithItsMinorErrors) {
  const ToolRun check = csv("check " + quoted(sample));
  EXPECT_EQ(check.status, 0) << check.err;
  std::vector<std::string> expected = withName(SampleMinorErrors, sample);
  expected.push_back("checked 25 T4s: 0 rejected, 4 with minor errors, 0 with warnings");
  EXPECT_EQ(linesOf(check.out), expected);
  EXPECT_FALSE(fs::exists(drives)) << "check wrote to the drives folder";

  const ToolRun import = csv("import " + quoted(sample));
  EXPECT_EQ(import.status, 0) << import.err;
  expected.back() =
      "imported 25 T4s to drive A: 25 added, 0 changed (4 with minor errors, 0 with warnings)";
  EXPECT_EQ(linesOf(import.out), expected);
  EXPECT_EQ(import.err, "");
  const std::vector<std::string> records = recordsOn('A');
  ASSERT_EQ(records.size(), 25u);
  EXPECT_EQ(records.front().substr(0, 24), "E0001Abernathy          ");
  EXPECT_EQ(records.back().substr(0, 5), "E0025");
}

// Export, then import with --replace on another drive: the same records, byte for byte; and
// the export of the other drive is the same file.
TEST_F(CsvTool, ARoundTripKeepsEveryByte) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const ToolRun exported = csv("export");
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err, "");
  EXPECT_EQ(exported.out.substr(0, exported.out.find("\r\n")),
            "key,surname,first_name,initials,sin,address_1,address_2,address_3,post_code,"
            "uic_exempt,cpp_exempt,gross_pay,tax,uic_premiums,uic_insurable,canada_pension,"
            "cpp_pensionable,quebec_pension,reserved_amount_2,board,housing,auto,loan_interest,"
            "medical_travel,other_travel,other_benefits,commissions,dpsp_payments,"
            "charitable_donations,union_dues,rpp_contributions,rpp_number");
  EXPECT_NE(exported.out.find("\r\nE0007,Gagnon,R\xC3\xA9jean,P,"), std::string::npos)
      << "text converted to UTF-8";
  EXPECT_NE(exported.out.find(",27410.00,"), std::string::npos) << "plain decimal amounts";
  const fs::path backup = file("backup.csv", exported.out);

  // B holds an older T4 under one of the KEYs, which --replace replaces.
  ASSERT_EQ(csv("import --drive b " + quoted(file("old.csv", "key,surname\nE0003,Old\n").string()))
                .status,
            0);
  const ToolRun again = csv("import --drive B --replace " + quoted(backup.string()));
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(linesOf(again.out).back(),
            "imported 25 T4s to drive B: 24 added, 1 changed (4 with minor errors, 0 with "
            "warnings)");
  EXPECT_EQ(recordsOn('B'), recordsOn('A'));
  EXPECT_EQ(csv("export --drive B").out, exported.out);
}

// An export in a spreadsheet's own form (separator, decimal comma, encoding, byte order mark)
// imports back, with the options the file would be imported with, to the same records; the
// form is what a spreadsheet in those settings opens.
TEST_F(CsvTool, AnExportInEachFormImportsBackToTheSameRecords) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const std::vector<std::string> stored = recordsOn('A');
  const struct {
    std::string exportOptions, importOptions;
    std::string headerStart;  // the first bytes of the file
    std::string rowPart;      // bytes of E0007's row
  } forms[] = {
      {"--separator semicolon --decimal-comma --encoding windows-1252",
       "--encoding windows-1252", "key;surname;first_name;", "E0007;Gagnon;R\xE9jean;P;"},
      {"--separator tab --decimal-comma", "", "key\tsurname\t", "E0007\tGagnon\tR\xC3\xA9jean\t"},
      {"--decimal-comma", "", "key,surname,", ",\"27410,00\","},
      {"--separator semicolon", "", "key;surname;", ";27410.00;"},
      {"--encoding iso-8859-1 --separator tab", "--encoding iso-8859-1", "key\tsurname",
       "\tR\xE9jean\t"},
      {"--bom", "", "\xEF\xBB\xBFkey,surname,", "E0007,Gagnon,R\xC3\xA9jean,P,"},
  };
  char drive = 'B';
  for (const auto& form : forms) {
    SCOPED_TRACE(form.exportOptions);
    const fs::path out = dir.path() / "out.csv";
    const ToolRun exported = csv("export " + form.exportOptions + " " + quoted(out.string()));
    ASSERT_EQ(exported.status, 0) << exported.err;
    const std::string bytes = fileBytes(out);
    EXPECT_TRUE(bytes.starts_with(form.headerStart)) << bytes.substr(0, 40);
    EXPECT_NE(bytes.find(form.rowPart), std::string::npos);
    const ToolRun imported = csv("import --drive " + std::string(1, drive) + " " +
                                      form.importOptions + " " + quoted(out.string()));
    EXPECT_EQ(imported.status, 0) << imported.out;
    EXPECT_EQ(recordsOn(drive), stored);
    ++drive;
  }
  EXPECT_EQ(csv("export --separator comma").out, csv("export").out);
}

// A text that the export's encoding lacks stops the export with status 65: FILE is left as it
// was.
TEST_F(CsvTool, AnExportRefusesATextItsEncodingLacks) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  {
    SqliteIndexedFile t4{DriveMap(drives)};
    t4.openForUpdate("A:T4INFMTN.IND");
    std::string record(IndexedFile::RecordLength, ' ');
    ASSERT_TRUE(t4.read("E0004", record).ok());
    record.replace(t4_record::Surname.offset, 4, "Ab\xB1" "c");
    ASSERT_TRUE(t4.rewrite(record).ok());
    t4.close();
  }
  const fs::path out = file("out.csv", "earlier\n");
  for (const std::string encoding : {"windows-1252", "iso-8859-1"}) {
    const ToolRun result = csv("export --encoding " + encoding + " " + quoted(out.string()));
    EXPECT_EQ(result.status, 65);
    EXPECT_EQ(result.err, "t4slips-csv: the surname of the T4 E0004 holds \xE2\x96\x92 (U+2592), "
                          "which " + encoding +
                              " lacks: export in utf-8 (the default) to keep it; nothing exported\n");
    EXPECT_EQ(fileBytes(out), "earlier\n");
  }
  EXPECT_EQ(csv("export " + quoted(out.string())).status, 0);
}

// Any character in an exemption flag marks the T4 exempt on the entry screen and the slip; an
// import reads only a yes as exempt. A flag stored as a yes, or blank, goes out and back as it
// is; any other character goes out as X, with a note, and comes back as X: still exempt.
TEST_F(CsvTool, AnExemptionFlagComesBackWithItsMeaning) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const struct {
    const char* key;
    char stored;
    const char* written;
    char back;
  } flags[] = {
      {"E0001", 'N', "X", 'X'},    {"E0002", '0', "X", 'X'}, {"E0003", '!', "X", 'X'},
      {"E0004", '\x82', "X", 'X'}, {"E0005", 'y', "y", 'y'}, {"E0006", '1', "1", '1'},
      {"E0007", 'X', "X", 'X'},    {"E0008", ' ', "", ' '},
  };
  {
    SqliteIndexedFile t4{DriveMap(drives)};
    t4.openForUpdate("A:T4INFMTN.IND");
    std::string record(IndexedFile::RecordLength, ' ');
    for (const auto& f : flags) {
      ASSERT_TRUE(t4.read(f.key, record).ok());
      record[t4_record::UicExempt.offset] = f.stored;
      ASSERT_TRUE(t4.rewrite(record).ok());
    }
    t4.close();
  }
  const std::vector<std::string> stored = recordsOn('A');
  const ToolRun exported = csv("export");
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.err,
            "t4slips-csv: note: 4 exemption flags are written as X, not as stored (the first: "
            "uic_exempt of E0001: \"N\"): the stored characters mark their T4s exempt, as any "
            "character does on the entry screen and the slip, but an import would not read them "
            "as a yes\n");
  const std::vector<std::string> rows = linesOf(exported.out);
  for (std::size_t n = 0; n < std::size(flags); ++n) {
    SCOPED_TRACE(flags[n].key);
    // uic_exempt is the tenth column; no field before it of these rows holds a comma.
    std::size_t at = 0;
    for (int comma = 0; comma < 9; ++comma) at = rows[n + 1].find(',', at) + 1;
    EXPECT_EQ(rows[n + 1].substr(at, rows[n + 1].find(',', at) - at), flags[n].written);
  }

  const ToolRun again =
      csv("import --drive B " + quoted(file("backup.csv", exported.out).string()));
  ASSERT_EQ(again.status, 0) << again.out;
  const std::vector<std::string> back = recordsOn('B');
  ASSERT_EQ(back.size(), stored.size());
  for (std::size_t n = 0; n < std::size(flags); ++n) {
    SCOPED_TRACE(flags[n].key);
    std::string expected = stored[n];
    expected[t4_record::UicExempt.offset] = flags[n].back;
    EXPECT_EQ(back[n], expected);
  }
  for (std::size_t n = std::size(flags); n < stored.size(); ++n) EXPECT_EQ(back[n], stored[n]);
  // Taken out again, every flag is written as stored: no note.
  const ToolRun second = csv("export --drive B");
  EXPECT_EQ(second.err, "");
  EXPECT_EQ(csv("import --drive C " + quoted(file("second.csv", second.out).string())).status, 0);
  EXPECT_EQ(recordsOn('C'), back);
}

TEST_F(CsvTool, ARejectedImportWritesNothing) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const std::vector<std::string> before = recordsOn('A');
  const fs::path input =
      file("more.csv",
           "key,surname,first_name,sin,address_1,post_code,gross_pay,tax,"
           "uic_premiums,uic_insurable,canada_pension\n"
           "N1,New,One,046454286,1 Main St,N0B 2K0,100.00,10.00,3.00,100.00,2.00\n"
           "N2,New,Two,046454286,1 Main St,N0B 2K0,100.00,2l45.00,3.00,100.00,"
           "2.00\n"
           "E0001,Again,Claire,046454286,1 Main St,N0B 2K0,100.00,10.00,3.00,"
           "100.00,2.00\n"
           "N1,Twice,One,046454286,1 Main St,N0B 2K0,100.00,10.00,3.00,100.00,"
           "2.00\n");
  const ToolRun result = csv("import " + quoted(input.string()));
  EXPECT_EQ(result.status, 65);
  const std::string name = input.string();
  const std::string sameSin = "sin: the same social insurance number as row 2 (warning)";
  EXPECT_EQ(
      linesOf(result.out),
      (std::vector<std::string>{
          name + ":1: note: the file has no column initials, address_2, address_3, "
                 "uic_exempt, cpp_exempt, quebec_pension, board, housing, auto, "
                 "loan_interest, medical_travel, other_travel, other_benefits, "
                 "commissions, dpsp_payments, charitable_donations, union_dues, "
                 "rpp_contributions, rpp_number: a T4 has them blank, as the entry screen "
                 "of a new T4 leaves them",
          name + ":3: N2: tax: not a number: 2l45.00 (serious)", name + ":3: N2: " + sameSin,
          name + ":4: E0001: key: already on drive A (--replace changes it) (rejected)",
          name + ":4: E0001: " + sameSin, name + ":5: N1: key: the same KEY as row 2 (rejected)",
          name + ":5: N1: " + sameSin, "nothing imported: 3 of 4 rows rejected"}));
  EXPECT_EQ(recordsOn('A'), before);
}

// A total row under the employees, or a note, is no T4: check and import refuse it, named by
// its row, and nothing is written.
TEST_F(CsvTool, ATotalRowOrANoteIsNoEmployee) {
  const fs::path input =
      file("totals.csv",
           "key,surname,first_name,sin,address_1,post_code,gross_pay,tax,uic_premiums,"
           "uic_insurable,canada_pension\r\n"
           "E1,Abernathy,Claire,046454286,1 Main St,N0B 2K0,20000.00,3000.00,600.00,20000.00,"
           "500.00\r\n"
           "E2,Bell,Tom,095742359,2 Main St,N0B 2K0,10000.00,1000.00,300.00,10000.00,250.00\r\n"
           "Total,,,,,,30000.00,4000.00,900.00,30000.00,750.00\r\n"
           ",,,,,,,,,,\r\n"
           "Note,,,,,,,,,,\r\n");
  const std::string name = input.string();
  const std::vector<std::string> findings = {
      name + ":4: Total: row: no employee on this row (a total row: its amounts are the sums of "
             "the rows above it) (serious)",
      name + ":6: Note: row: no employee on this row (a total or a note?) (serious)"};
  const ToolRun check = csv("check " + quoted(name));
  EXPECT_EQ(check.status, 65);
  std::vector<std::string> expected = findings;
  expected.push_back("checked 4 T4s: 2 rejected, 0 with minor errors, 0 with warnings");
  EXPECT_EQ(withoutNotes(linesOf(check.out)), expected);
  const ToolRun import = csv("import " + quoted(name));
  EXPECT_EQ(import.status, 65);
  expected.back() = "nothing imported: 2 of 4 rows rejected";
  EXPECT_EQ(withoutNotes(linesOf(import.out)), expected);
  EXPECT_FALSE(fs::exists(drives));
}

// A refused import, or one that has nothing to import, leaves the drive as it was, byte for
// byte: the rows are checked against the T4 file opened for input, and onto a drive without
// one no file is made.
TEST_F(CsvTool, ARefusedImportChangesNotAByteAndMakesNoFile) {
  const std::string header = "key,surname,gross_pay,tax\r\n";
  const std::pair<const char*, std::string> refused[] = {
      {"a rejected row", header + "N1,New,100.00,2l45.00\r\n"},
      {"a header and no rows", header},
      {"only blank rows", header + ",,,\r\n , ,,\r\n"},
      {"malformed CSV", header + "N1,\"open\r\n"},
      {"an empty file", ""},
  };
  for (const auto& [what, bytes] : refused) {
    const ToolRun result = csv("import " + quoted(file("refused.csv", bytes).string()));
    EXPECT_EQ(result.status, 65) << what;
    EXPECT_FALSE(fs::exists(drives)) << what << ": the drives folder was made";
  }
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const fs::path t4 = drives / "A" / "T4INFMTN.IND";
  const std::string before = fileBytes(t4);
  const auto modified = fs::last_write_time(t4);
  for (const auto& [what, bytes] : refused) {
    const ToolRun result =
        csv("import --replace " + quoted(file("refused.csv", bytes).string()));
    EXPECT_EQ(result.status, 65) << what;
    EXPECT_TRUE(fileBytes(t4) == before) << what << ": the T4 file changed";
    EXPECT_EQ(fs::last_write_time(t4), modified) << what;
    EXPECT_EQ(namesIn(drives / "A"), (std::set<std::string>{"T4INFMTN.BAK", "T4INFMTN.IND"}))
        << what << ": the T4 file and the copy that the import of the sample kept";
  }
}

// import --replace with a file of two columns: the T4 keeps its names, SIN and gross pay, and
// takes the tax given; check --replace says beforehand what the import does. A row that leaves
// the stored bytes as they are (an empty cell, or the stored tax typed another way) counts as
// unchanged, not changed; a file of only such rows writes nothing.
TEST_F(CsvTool, APartialReplaceChangesOnlyWhatTheRowGives) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const std::vector<std::string> before = recordsOn('A');
  const fs::path input = file("tax.csv", "key,tax\r\nE0001,7000.00\r\nE0002,\r\nE0003,7815\r\n");
  const ToolRun check = csv("check --replace " + quoted(input.string()));
  EXPECT_EQ(check.status, 0) << check.err;
  EXPECT_EQ(linesOf(check.out).back(),
            "checked 3 T4s: 0 rejected, 0 with minor errors, 0 with warnings; an import adds 0, "
            "changes 1 and leaves 2 unchanged");
  EXPECT_EQ(recordsOn('A'), before);
  const ToolRun import = csv("import --replace " + quoted(input.string()));
  EXPECT_EQ(import.status, 0) << import.err;
  EXPECT_EQ(linesOf(import.out).back(),
            "imported 3 T4s to drive A: 0 added, 1 changed, 2 unchanged (0 with minor errors, 0 "
            "with warnings)");
  std::vector<std::string> expected = before;
  expected[0].replace(t4_record::Tax.offset, t4_record::Tax.width, "000700000");
  EXPECT_EQ(recordsOn('A'), expected);
  EXPECT_EQ(expected[0].substr(0, 24), "E0001Abernathy          ");

  // The same file again: every row now gives what is stored.
  const fs::path t4 = drives / "A" / "T4INFMTN.IND";
  const std::string bytes = fileBytes(t4);
  const auto modified = fs::last_write_time(t4);
  const ToolRun same = csv("import --replace " + quoted(input.string()));
  EXPECT_EQ(same.status, 0) << same.err;
  EXPECT_EQ(linesOf(same.out).back(),
            "imported 3 T4s to drive A: 0 added, 0 changed, 3 unchanged (0 with minor errors, 0 "
            "with warnings)");
  EXPECT_TRUE(fileBytes(t4) == bytes) << "the T4 file changed";
  EXPECT_EQ(fs::last_write_time(t4), modified);
  EXPECT_EQ(linesOf(csv("check --replace " + quoted(input.string())).out).back(),
            "checked 3 T4s: 0 rejected, 0 with minor errors, 0 with warnings; an import adds 0, "
            "changes 0 and leaves 3 unchanged");
}

// check --replace shows each field that an import would change, T4 by T4 in record order,
// the stored value and the new one, before its closing line; a T4 left as it is shows nothing.
// An import says only what it did.
TEST_F(CsvTool, CheckWithReplaceShowsEachChange) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const std::vector<std::string> before = recordsOn('A');
  const fs::path input = file("changes.csv",
                              "key,surname,tax,uic_exempt,address_2,rpp_number\r\n"
                              "E0001,Abernathy-Smith,7000.00,Y,Unit 4,\r\n"
                              "E0002,,8000,,,\r\n"
                              "E0003,,,,,\r\n"
                              "N1,New,1,,,\r\n");
  const std::string name = input.string();
  const ToolRun check = csv("check --replace " + quoted(name));
  EXPECT_EQ(check.status, 0) << check.err;
  std::vector<std::string> lines = linesOf(check.out);
  std::erase_if(lines, [](const std::string& line) {
    return line.find(": N1: ") != std::string::npos;  // the new T4's minor findings
  });
  EXPECT_EQ(withoutNotes(lines),
            (std::vector<std::string>{
                name + ":2: E0001: surname: stored \"Abernathy\", new \"Abernathy-Smith\" (change)",
                name + ":2: E0001: address_2: stored \"Pinecrest ON\", new \"Unit 4\" (change)",
                name + ":2: E0001: uic_exempt: stored \"\", new \"Y\" (change)",
                name + ":2: E0001: tax: stored 6962.00, new 7000.00 (change)",
                name + ":3: E0002: tax: stored 3967.00, new 8000.00 (change)",
                "checked 4 T4s: 0 rejected, 1 with minor errors, 0 with warnings; an import adds "
                "1, changes 2 and leaves 1 unchanged"}));
  EXPECT_EQ(recordsOn('A'), before);
  const ToolRun import = csv("import --replace " + quoted(name));
  EXPECT_EQ(import.status, 0) << import.err;
  EXPECT_EQ(import.out.find("(change)"), std::string::npos) << import.out;
  const std::vector<std::string> after = recordsOn('A');
  EXPECT_EQ(after[0].substr(t4_record::Tax.offset, t4_record::Tax.width), "000700000");
  EXPECT_EQ(after[1].substr(t4_record::Tax.offset, t4_record::Tax.width), "000800000");
  EXPECT_EQ(after[2], before[2]);
}

// import --replace with cells of "!" only: each erases its text field, as on the entry screen,
// and a SIN erased so is no SIN to check: a missing one (minor), without a warning.
TEST_F(CsvTool, CellsOfBangsEraseTheirFieldsUnderReplace) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const std::vector<std::string> before = recordsOn('A');
  const fs::path input =
      file("erase.csv", "key,sin,address_2,initials\r\nE0001,!,!,!\r\nE0002,!!, !!!! ,\r\n");
  const ToolRun import = csv("import --replace " + quoted(input.string()));
  EXPECT_EQ(import.status, 0) << import.err;
  EXPECT_EQ(import.out.find("(warning)"), std::string::npos) << import.out;
  EXPECT_NE(import.out.find(":2: E0001: sin: missing (minor)"), std::string::npos) << import.out;
  EXPECT_NE(import.out.find(":3: E0002: sin: missing (minor)"), std::string::npos) << import.out;
  std::vector<std::string> expected = before;
  for (std::size_t k : {0u, 1u})
    for (const Field& erased : {t4_record::Sin, t4_record::Address2})
      expected[k].replace(erased.offset, erased.width, erased.width, ' ');
  expected[0].replace(t4_record::SecondInitial.offset, 1, " ");
  EXPECT_NE(before[0].substr(t4_record::SecondInitial.offset, 1), " ");
  EXPECT_EQ(recordsOn('A'), expected);
}

// Before it writes, an import keeps the T4 file as it was in A:T4INFMTN.BAK (mode 0600), in
// place of the last copy once it is complete; undo says what it puts back and does it, while
// the T4 file holds what that import left.
TEST_F(CsvTool, UndoPutsBackTheT4sAsTheyWereBeforeTheLastImport) {
  const fs::path kept = drives / "A" / "T4INFMTN.BAK";
  const ToolRun none = csv("undo");
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "t4slips-csv: There is no T4 information file " +
                          (drives / "A" / "T4INFMTN.IND").string() + " on drive A\n");
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  struct stat status {};
  ASSERT_EQ(::stat(kept.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  const std::vector<std::string> sampled = recordsOn('A');
  const fs::path input = file("tax.csv", "key,tax\r\nE0001,7000.00\r\nE0002,8000.00\r\n");
  ASSERT_EQ(csv("import --replace " + quoted(input.string())).status, 0);
  ASSERT_NE(recordsOn('A'), sampled);
  EXPECT_EQ(namesIn(drives / "A"), (std::set<std::string>{"T4INFMTN.BAK", "T4INFMTN.IND"}));

  const ToolRun undone = csv("undo");
  EXPECT_EQ(undone.status, 0) << undone.err;
  const std::vector<std::string> lines = linesOf(undone.out);
  ASSERT_EQ(lines.size(), 2u) << undone.out;
  const std::string when = lines[0].substr(5, 30);  // "the import of YYYY-MM-DD HH:MM"
  EXPECT_TRUE(when.starts_with("the import of 20")) << lines[0];
  EXPECT_EQ(lines[0], "undo " + when + ": drive A goes back to the 25 T4s it held before it");
  EXPECT_EQ(lines[1], "undone: drive A holds the 25 T4s it held before " + when);
  EXPECT_EQ(recordsOn('A'), sampled);
  // Undone once: a second undo has nothing to do.
  const ToolRun again = csv("undo");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.out, "nothing to undo: drive A holds the 25 T4s it held before " + when + "\n");
  EXPECT_EQ(recordsOn('A'), sampled);

  // A refused import, or one that changes nothing, keeps the copy of the last one.
  const std::string copy = fileBytes(kept);
  EXPECT_EQ(csv("import " + quoted(file("bad.csv", "key,surname\r\nE0001,Again\r\n").string()))
                .status,
            65);
  EXPECT_TRUE(fileBytes(kept) == copy);
}

// A change by another run after the import (here through the file service, as stage 1 writes)
// makes undo refuse, with status 65, and leave the T4 file as it is.
TEST_F(CsvTool, UndoIsRefusedOnceTheT4FileChangedAfterTheImport) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  {
    SqliteIndexedFile t4{DriveMap(drives)};
    t4.openForUpdate("A:T4INFMTN.IND");
    ASSERT_TRUE(t4.remove("E0025").ok());
    t4.close();
  }
  const std::vector<std::string> changed = recordsOn('A');
  const ToolRun refused = csv("undo --drive a");
  EXPECT_EQ(refused.status, 65);
  EXPECT_TRUE(refused.out.starts_with("nothing undone: the T4 file of drive A was changed after "
                                      "the import of "))
      << refused.out;
  EXPECT_EQ(recordsOn('A'), changed);
  const ToolRun none = csv("undo --drive B");
  EXPECT_EQ(none.status, 2);
  ASSERT_EQ(csv("import --drive B " + quoted(file("one.csv", "key,surname\nK1,One\n").string()))
                .status,
            0);
  fs::remove(drives / "B" / "T4INFMTN.BAK");
  const ToolRun noCopy = csv("undo --drive B");
  EXPECT_EQ(noCopy.status, 65);
  EXPECT_EQ(noCopy.out, "nothing undone: drive B has no import to undo (no B:T4INFMTN.BAK)\n");
  EXPECT_EQ(recordsOn('B').size(), 1u);
}

// A file saved by a spreadsheet with French-Canadian settings: semicolons, decimal commas,
// digit groups of spaces, a SIN in groups, a typographic apostrophe, a "no" flag, empty
// columns at the end. Each form is told once, on the first row that has it.
TEST_F(CsvTool, ASpreadsheetFileIsTakenWithEachFormToldOnce) {
  const fs::path input =
      file("fr.csv",
           "Key;Surname;First Name;SIN;Address 1;Post Code;Gross Pay;Tax;UIC Premiums;"
           "UIC Insurable;Canada Pension;CPP Exempt;Initials;Address 2;Address 3;Quebec Pension;"
           "UIC Exempt;Commissions;Board;Housing;Auto;Loan Interest;Medical Travel;Other Travel;"
           "Other Benefits;DPSP Payments;Charitable Donations;Union Dues;RPP Contributions;"
           "RPP Number;;\r\n"
           "E0001;O\xE2\x80\x99"
           "Brien;Ren\xC3\xA9"
           "e;046 454 286;12 Rue Principale;N0B 2K0;"
           "42 500,00;8 200,00;1 107,60;36 920,00;696,00;N;;;;;;;;;;;;;;;;;;;;\r\n"
           "E0002;L\xE2\x80\x99"
           "Heureux;Luc;046 454 286;1 Main St;N0B 2K0;30 000,00;5 000,00;"
           "900,00;30 000,00;600,00;NON;;;;;;;;;;;;;;;;;;;;\r\n");
  const ToolRun result = csv("import " + quoted(input.string()));
  const std::string name = input.string();
  EXPECT_EQ(result.status, 65) << result.err;
  EXPECT_EQ(
      linesOf(result.out),
      (std::vector<std::string>{
          name + ":1: note: the fields are separated by semicolons, as the header shows",
          name + ":1: note: the last 2 fields of the header have no name: those columns are "
                 "left out, and their cells must be empty",
          name + ":2: note: typographic punctuation is read as its plain form: surname "
                 "\"O\xE2\x80\x99"
                 "Brien\" is read as O'Brien",
          name + ":2: note: social insurance numbers are read without the spaces or dashes "
                 "between their digit groups: sin \"046 454 286\" is read as 046454286",
          name + ":2: note: uic_exempt and cpp_exempt are read as yes (Y, YES, X, 1, TRUE) or no "
                 "(N, NO, 0, FALSE or empty): cpp_exempt \"N\" is read as not exempt",
          name + ":2: note: amounts are read without the separators of their digit groups: "
                 "gross_pay \"42 500,00\" is read as 42500.00",
          name + ":2: note: amounts are read with a decimal comma, as in a file whose fields are "
                 "separated by semicolons: gross_pay \"42 500,00\" is read as 42500.00",
          name + ":3: E0002: cpp_exempt: neither yes (Y, YES, X, 1, TRUE) nor no (N, NO, 0, "
                 "FALSE or empty): NON (serious)",
          name + ":3: E0002: sin: the same social insurance number as row 2 (warning)",
          "nothing imported: 1 of 2 rows rejected"}));
  EXPECT_EQ(recordsOn('A'), std::vector<std::string>{});
}

// Headers as a payroll program writes them, the KEY and another column named by --column (as
// often as needed): every unknown name is told at once, then the file is taken.
TEST_F(CsvTool, HeadersAsPeopleWriteThemAndColumnsNamedOnTheCommandLine) {
  const fs::path input =
      file("payroll.csv",
           "Emp No,Last Name,Given,S.I.N.,Address,Postal Code,Salary,Income Tax,UI,"
           "Insurable Earnings,CPP\r\n"
           "7,Smith,John,046454286,1 Main St,K1A 0B1,30000.00,5000.00,900.00,30000.00,600.00\r\n");
  const std::string name = input.string();
  const ToolRun unknown = csv("check " + quoted(name));
  EXPECT_EQ(unknown.status, 65);
  EXPECT_EQ(unknown.out,
            name + ":1: the header names 2 columns that a T4 does not have: \"Emp No\" (the nearest "
                   "known name: Imp\xC3\xB4t, of tax), \"Given\" (the nearest known name: sin); "
                   "--column 'NAME=COLUMN' makes a name that of a column (the manual page lists the "
                   "names known)\n");
  const ToolRun import =
      csv("import --column 'emp no=key' --column 'Given=First Name' " + quoted(name));
  EXPECT_EQ(import.status, 0) << import.out;
  EXPECT_EQ(linesOf(import.out).back(),
            "imported 1 T4 to drive A: 1 added, 0 changed (0 with minor errors, 0 with warnings)");
  const std::vector<std::string> records = recordsOn('A');
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(0, 49), "7    Smith              John            046454286");
}

// A SIN on two rows, or on a row and a T4 stored under another KEY, is worth a look: a warning,
// counted in the closing line. A row that changes the stored T4 with its own SIN is no
// repetition.
TEST_F(CsvTool, ASinOnTwoRowsOrOnAStoredT4IsAWarning) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const std::string row = ",Surname,First,1 Main St,N0B 2K0,0,0\r\n";
  const fs::path input =
      file("sins.csv",
           "key,sin,surname,first_name,address_1,post_code,gross_pay,tax\r\n"
           "N1,095742359" +
               row + "N2,046454286" + row + "N3,046454286" + row + "E0003,095742359" + row);
  const ToolRun result = csv("check --replace " + quoted(input.string()));
  EXPECT_EQ(result.status, 0) << result.err;
  std::vector<std::string> warnings;
  for (const std::string& line : linesOf(result.out))
    if (line.find("(warning)") != std::string::npos) warnings.push_back(line);
  const std::string name = input.string();
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          name + ":2: N1: sin: the same social insurance number as the T4 E0003 "
                                 "on drive A (warning)",
                          name + ":4: N3: sin: the same social insurance number as row 3 "
                                 "(warning)"}));
  EXPECT_EQ(linesOf(result.out).back(),
            "checked 4 T4s: 0 rejected, 4 with minor errors, 2 with warnings; an import adds 3 "
            "and changes 1");
}

// What Excel saves as "CSV (Comma delimited)" on Windows is Windows-1252: read as UTF-8 it is
// refused with a word about --encoding, and read with --encoding windows-1252 it is taken.
TEST_F(CsvTool, AFileThatIsNotUtf8NamesTheEncodingToReadItWith) {
  const fs::path input = file("win.csv", "key,surname\r\nK1,C\xF4t\xE9\r\n");
  const ToolRun utf8 = csv("import " + quoted(input.string()));
  EXPECT_EQ(utf8.status, 65);
  EXPECT_EQ(withoutNotes(linesOf(utf8.out)).front(),
            input.string() +
                ":2: K1: surname: not UTF-8 text: the byte 0xF4 at byte 2 starts no character "
                "(rejected)");
  EXPECT_NE(utf8.out.find(":2: note: the file is not UTF-8 text; a file that a spreadsheet "
                          "saves as CSV on Windows is in Windows-1252, and is read with "
                          "--encoding windows-1252\n"),
            std::string::npos)
      << utf8.out;
  const ToolRun windows = csv("import --encoding windows-1252 " + quoted(input.string()));
  EXPECT_EQ(windows.status, 0) << windows.out;
  ASSERT_EQ(recordsOn('A').size(), 1u);
  EXPECT_EQ(recordsOn('A')[0].substr(0, 10), "K1   C\x93t\x82 ");
  const fs::path other = file("other.csv", "key,surname\r\nK2,A\x81\r\n");
  EXPECT_EQ(
      withoutNotes(linesOf(csv("check --encoding windows-1252 " + quoted(other.string())).out)),
      std::vector<std::string>{other.string() + ":2: the byte 0x81 at byte 18 is no character of "
                                                "windows-1252"});
}

// Text from the file that a message quotes shows its control characters as escapes: a KEY
// that would clear the screen and retitle the window, a C1 character in a field and in the
// header.
TEST_F(CsvTool, MessagesShowControlCharactersOfTheFileAsEscapes) {
  const fs::path input = file("escapes.csv",
                              "key,surname\r\n\x1B[2J\x1B]0;owned\x07,Smith\r\nK2,A\xC2\x9B"
                              "1m\r\n");
  const ToolRun result = csv("check " + quoted(input.string()));
  EXPECT_EQ(result.status, 65);
  const std::vector<std::string> lines = linesOf(result.out);
  const std::string name = input.string();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      name + ":2: \\x1B[2J\\x1B]0;owned\\x07: key: holds the control character "
                             "U+001B, which cannot be typed on the entry screen (rejected)"),
            lines.end())
      << result.out;
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      name + ":3: K2: surname: holds \\u009B (U+009B), which the 1992 character "
                             "set (code page 437) lacks (rejected)"),
            lines.end())
      << result.out;
  const fs::path header = file("header.csv",
                               "key,\xC2\x9B"
                               "2J\r\nK1,x\r\n");
  const ToolRun named = csv("check " + quoted(header.string()));
  EXPECT_EQ(named.out, header.string() +
                           ":1: field 2 of the header: holds \\u009B (U+009B), which the 1992 "
                           "character set (code page 437) lacks\n");
  for (const std::string& out : {result.out, named.out})
    for (const char control : {'\x1B', '\x07', '\x9B'})
      EXPECT_EQ(out.find(control), std::string::npos) << out;
}

// A stage-1 run holds the T4 file for update: neither an import nor an export can have it.
TEST_F(CsvTool, TheFileInUseByAStageOneRunIsReported) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const std::vector<std::string> before = recordsOn('A');
  SqliteIndexedFile stage1{DriveMap(drives)};
  stage1.openForUpdate("A:T4INFMTN.IND");
  const std::string inUse = "t4slips-csv: T4 information file " +
                            (drives / "A" / "T4INFMTN.IND").string() +
                            " is in use by another run\n";
  const std::string other = file("other.csv", "key,surname\nZ1,Other\n").string();
  for (const std::string& args : {"import " + quoted(other), std::string("export")}) {
    const ToolRun result = csv(args);
    EXPECT_EQ(result.status, 2) << args;
    EXPECT_EQ(result.err, inUse) << args;
    EXPECT_EQ(result.out, "") << args;
  }
  stage1.close();
  EXPECT_EQ(recordsOn('A'), before);
}

TEST_F(CsvTool, BadInputGetsAClearMessageAndWritesNothing) {
  const std::string header = "key,surname,gross_pay,tax\n";
  std::string binary;
  for (int i = 0; i < 3000; ++i) binary += static_cast<char>((i * 7919 + 13) % 256);
  struct Case {
    const char* what;
    std::string bytes;
    int status;
    std::vector<std::string> lines;  // of standard output; FILE stands for the file's name
  };
  const Case cases[] = {
      {"an empty file",
       "",
       65,
       {"FILE: the file is empty: a header row naming the columns is needed", "nothing imported"}},
      {"a header only",
       header,
       65,
       {"FILE:1: a header and no T4 rows: there is nothing to take", "nothing imported"}},
      {"a binary file",
       binary,
       65,
       {"FILE:2: not CSV as RFC 4180 writes it: a quote inside a field that does not start "
        "with one, or something other than a comma or a line end after a closing quote",
        "nothing imported"}},
      {"a line of 1 MB",
       header + "K1," + std::string(1 << 20, 'x') + ",1,1\n",
       65,
       {"FILE:2: a field of more than 65536 bytes: this is no CSV file of T4s",
        "nothing imported"}},
      {"a row of 1 MB of commas, and a text at its end",
       header + "K1" + std::string(1 << 20, ',') + "x\n",
       65,
       {"FILE:2: K1: row: field 1048577 holds text, but the header names 4 columns (rejected)",
        "nothing imported: 1 of 1 row rejected"}},
      {"invalid UTF-8",
       "key,surname,first_name,sin,address_1,post_code,gross_pay,tax,uic_premiums,"
       "uic_insurable,canada_pension\n"
       "K1,C\xF4t\xE9,Ann,046454286,1 Main St,N0B 2K0,100.00,10.00,3.00,100.00,2.00\n",
       65,
       {"FILE:2: K1: surname: not UTF-8 text: the byte 0xF4 at byte 2 starts no character "
        "(rejected)",
        "nothing imported: 1 of 1 row rejected"}},
      {"an unknown column",
       "key,bonus\nK1,100\n",
       65,
       {"FILE:1: the header names a column \"bonus\" that a T4 does not have (the nearest "
        "known name: Dons, of charitable_donations); --column 'NAME=COLUMN' makes a name that of a column "
        "(the manual page lists the names known)",
        "nothing imported"}},
      {"too many and too few fields",
       header + "K1,A,100,10,extra\nK2,B,100\n",
       65,
       {"FILE:2: K1: row: field 5 holds text, but the header names 4 columns: extra (rejected)",
        "FILE:3: K2: row: the row has 3 fields, the header 4 (rejected)",
        "nothing imported: 2 of 2 rows rejected"}},
      {"a quote inside a field",
       header + "K1,O\"Brien,100,10\n",
       65,
       {"FILE:2: not CSV as RFC 4180 writes it: a quote inside a field that does not start "
        "with one, or something other than a comma or a line end after a closing quote",
        "nothing imported"}},
      {"a quote left open",
       header + "K1,\"Open,100,10\n",
       65,
       {"FILE:2: a quoted field is not closed: its closing quote is missing at the end of the "
        "file",
        "nothing imported"}},
  };
  for (const Case& c : cases) {
    const fs::path input = file("input.csv", c.bytes);
    const ToolRun result = csv("import " + quoted(input.string()));
    EXPECT_EQ(result.status, c.status) << c.what << "\n" << result.err;
    std::vector<std::string> expected = c.lines;
    for (std::string& line : expected)
      if (line.starts_with("FILE")) line.replace(0, 4, input.string());
    EXPECT_EQ(withoutNotes(linesOf(result.out)), expected) << c.what;
    EXPECT_EQ(recordsOn('A'), std::vector<std::string>{}) << c.what;
  }
}

// Quoted commas, quotes and line ends, a byte order mark, CRLF, columns in another order and
// a blank row, from standard input.
TEST_F(CsvTool, WhatRfc4180AllowsIsTakenIn) {
  const std::string bytes =
      "\xEF\xBB\xBF"
      "First Name,KEY,Surname,address_1,address_2\r\n"
      "\"Ann \"\"Nan\"\"\",K1,\"Smith, Jr.\",\"1 Main St\",\"Unit 4\"\r\n"
      ",,,,\r\n";
  const fs::path input = file("quoted.csv", bytes);
  const ToolRun result = csv("import --drive c -", input);
  EXPECT_EQ(result.status, 0) << result.err;
  const std::vector<std::string> lines = withoutNotes(linesOf(result.out));
  EXPECT_EQ(lines.back(),
            "imported 1 T4 to drive C: 1 added, 0 changed (1 with minor errors, 0 with warnings)");
  EXPECT_EQ(lines.front(), "stdin:2: K1: sin: missing (minor)");
  const std::vector<std::string> records = recordsOn('C');
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(0, 101), "K1   Smith, Jr.         Ann \"Nan\"      " +
                                           std::string(12, ' ') + "1 Main St" +
                                           std::string(16, ' ') + "Unit 4" + std::string(19, ' '));
}

TEST_F(CsvTool, BadUsageExits64WithAClearMessage) {
  const std::pair<std::string, std::string> cases[] = {
      {"", "no command: export, check, import or undo"},
      {"list", "unknown command list: export, check, import or undo"},
      {"--drive B export",
       "--drive is an option of the command: give it after export, check, import or undo"},
      {"export --drives x", "--drives goes before the command word"},
      {"import", "import needs a FILE, or - for standard input"},
      {"check a.csv b.csv", "check takes one FILE, not 2"},
      {"export --drive AB", "--drive takes one drive letter, not \"AB\""},
      {"export --drive 1", "--drive takes one drive letter, not \"1\""},
      {"export --replace", "--replace is an option of import and check, not of export"},
      {"export --encoding cp437",
       "--encoding of export takes utf-8, windows-1252 or iso-8859-1, not \"cp437\""},
      {"export --encoding windows-1252 --bom", "--bom goes with an export in utf-8"},
      {"check --decimal-comma a.csv", "--decimal-comma is an option of export"},
      {"import --bom a.csv", "--bom is an option of export"},
      {"check --encoding utf-16 a.csv",
       "--encoding takes utf-8, windows-1252, iso-8859-1 or cp437, not \"utf-16\""},
      {"check --separator pipe a.csv", "--separator takes comma, semicolon or tab, not \"pipe\""},
      {"import --force a.csv", "unknown option --force"},
      {"undo --replace", "--replace is not an option of undo"},
      {"undo a.csv", "undo takes no FILE"},
      {"check --column 'Emp No' a.csv",
       "--column takes NAME=COLUMN, such as 'Emp No=key', not \"Emp No\""},
      {"check --column '=key' a.csv", "--column takes NAME=COLUMN, such as 'Emp No=key', not \"=key\""},
      {"check --column 'Emp No=employee' a.csv",
       "--column Emp No=employee: \"employee\" is no column of a T4 nor a known name of one"},
      {"export --column 'Emp No=key'", "--column is an option of import and check, not of export"},
  };
  for (const auto& [args, message] : cases) {
    const ToolRun result = csv(args);
    EXPECT_EQ(result.status, 64) << args;
    EXPECT_EQ(result.err,
              "t4slips-csv: " + message + "\nTry 't4slips-csv --help' for more information.\n")
        << args;
    EXPECT_EQ(result.out, "") << args;
  }
  const ToolRun help = csv("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(linesOf(help.out).front(),
            "Usage: t4slips-csv [--drives DIR] export|check|import|undo [--drive X] [--replace] "
            "[--encoding NAME] [--separator SEP] [--column 'NAME=COLUMN']... [--decimal-comma] "
            "[--bom] [FILE|-]");
  EXPECT_EQ(csv("--version").out, "t4slips-csv 92.1\n");
}

TEST_F(CsvTool, AnExportReplacesItsFileOnlyWhenComplete) {
  const fs::path out = file("out.csv", "earlier\n");
  const ToolRun missing = csv("export " + quoted(out.string()));
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err, "t4slips-csv: There is no T4 information file " +
                             (drives / "A" / "T4INFMTN.IND").string() + " on drive A\n");
  EXPECT_EQ(fileBytes(out), "earlier\n");
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const ToolRun done = csv("export " + quoted(out.string()));
  EXPECT_EQ(done.status, 0) << done.err;
  EXPECT_EQ(done.out, "");
  EXPECT_EQ(fileBytes(out), csv("export -").out);
  EXPECT_EQ(linesOf(fileBytes(out)).size(), 26u);  // the header and 25 rows
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"drives", "out.csv", "stderr"}))
      << "no temporary file left";
}

// A damaged T4 file ends an export with status 2 and the message that names the damage, whether
// it is found as the walk reaches it or by SQLite's quick check at open: FILE keeps what it held,
// with no temporary file left, and standard output has had at most the rows before the damage.
struct DamagedExportCase {
  std::string name;
  int records;  // numbered T4s on drive A; 0: the sample imported
  std::function<void(const fs::path& t4)> damage;
  std::string cause;     // the message after "is damaged ("
  bool wholeMessage;     // else the start of the message (SQLite's own words follow)
  std::function<void(const std::string& given, const std::string& sound)> rowsGiven;  // export -
};

class DamagedExport : public CsvTool, public ::testing::WithParamInterface<DamagedExportCase> {};

TEST_P(DamagedExport, EndsTheExportWithStatus2AndLeavesTheFileAsItWas) {
  const DamagedExportCase& c = GetParam();
  if (c.records == 0)
    ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  else
    testing::fileOfRecords(drives, c.records);
  const fs::path t4 = drives / "A" / "T4INFMTN.IND";
  const std::string sound = csv("export").out;
  c.damage(t4);
  const std::string message =
      "t4slips-csv: T4 information file " + t4.string() + " is damaged (" + c.cause;
  const auto expectRefused = [&](const ToolRun& refused) {
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(c.wholeMessage ? refused.err : refused.err.substr(0, message.size()), message);
  };

  const fs::path out = file("out.csv", "earlier\n");
  const ToolRun toFile = csv("export " + quoted(out.string()));
  expectRefused(toFile);
  EXPECT_EQ(fileBytes(out), "earlier\n");
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"drives", "out.csv", "stderr"}));

  const ToolRun toOutput = csv("export -");
  expectRefused(toOutput);
  c.rowsGiven(toOutput.out, sound);
}

// The rows given before the damage: a start of the export of the sound file.
void rowsBefore(const std::string& given, const std::string& sound) {
  EXPECT_TRUE(sound.starts_with(given));
}

const DamagedExportCase DamagedExportCases[] = {
    // A record after the last one, of the wrong length.
    {"ARecordOfTheWrongLength", 0,
     [](const fs::path& t4) {
       RawDatabase(t4).exec("INSERT INTO t4record VALUES (CAST('ZZZZZ' AS BLOB), zeroblob(354))");
     },
     "the record under key \"ZZZZZ\" is not 355 characters under a 5-character key)\n", true,
     rowsBefore},
    // A damaged record's KEY is shown with its control characters as escapes.
    {"AKeyWithControlCharacters", 0,
     [](const fs::path& t4) {
       RawDatabase(t4).exec(
           "INSERT INTO t4record VALUES (CAST(char(122,27,91,50,74) AS BLOB), zeroblob(354))");
     },
     "the record under key \"z\\x1B[2J\" is not 355 characters under a 5-character key)\n", true,
     rowsBefore},
    // A row out of key order (the row of 00900 made the row of 00100 in place): SQLite's quick
    // check does not look at key order, and the walk refuses the row where it reaches it; the
    // rows before it are given, each KEY once.
    {"ARowOutOfKeyOrder", 1000,
     [](const fs::path& t4) { testing::moveRowOutOfOrder(t4, "00900", "00100"); },
     "its records are not in key order: key \"00100\" is read after key \"00899\")\n", true,
     [](const std::string& given, const std::string&) {
       const std::size_t first = given.find("\r\n00100,");
       EXPECT_EQ(given.find("\r\n00100,", first + 1), std::string::npos) << "KEY 00100 twice";
       EXPECT_EQ(given.find("\r\n00900,"), std::string::npos);
     }},
    // A table that no longer reaches some of its records, every page well formed: only SQLite's
    // quick check finds it, at open, before the first row, and standard output is given nothing.
    {"RecordsTheTableNoLongerReaches", 3000,
     [](const fs::path& t4) { testing::dropLastChildOfRoot(t4); }, "*** in database main ***",
     false, [](const std::string& given, const std::string&) { EXPECT_EQ(given, ""); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, DamagedExport, ::testing::ValuesIn(DamagedExportCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(CsvTool, ACsvFileThatCannotBeReadIsAFailureAndLeavesTheDriveAlone) {
  const std::string missing = (dir.path() / "missing.csv").string();
  for (const std::string command : {"import", "check"}) {
    const ToolRun result = csv(command + " " + quoted(missing));
    EXPECT_EQ(result.status, 2) << command;
    EXPECT_EQ(result.err, "t4slips-csv: cannot read " + missing + ": No such file or directory\n")
        << command;
    EXPECT_EQ(result.out, "") << command;
  }
  EXPECT_FALSE(fs::exists(drives));
}

// File names in the findings and the failures, the CSV file's and the drives folder's, show a
// control character as an escape: a name that would retitle and clear the terminal does not.
TEST_F(CsvTool, FileNamesInMessagesShowControlCharactersAsEscapes) {
  const std::string name = "\x1B]0;owned\x07\x1B[2J.csv";
  const std::string shown = "\\x1B]0;owned\\x07\\x1B[2J.csv";
  file(name, "key,surname\nK1,Smith\n");
  const ToolRun findings = csv("check " + quoted(name));
  EXPECT_EQ(findings.status, 0) << findings.err;
  ASSERT_FALSE(linesOf(findings.out).empty());
  for (const std::string& line : linesOf(findings.out)) {
    EXPECT_EQ(line.find('\x1B'), std::string::npos) << line;
    if (!line.starts_with("checked ")) {
      EXPECT_TRUE(line.starts_with(shown + ":")) << line;
    }
  }
  const ToolRun missing = csv("import " + quoted("missing" + name));
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "t4slips-csv: cannot read missing" + shown + ": No such file or directory\n");

  // A drives folder of such a name, whose drive holds an empty T4 file.
  const fs::path folder = dir.path() / ("drives" + name);
  fs::create_directories(folder / "A");
  writeFile(folder / "A" / "T4INFMTN.IND", "");
  const Command exported = run(std::string(T4SLIPS_CSV) + " --drives " + quoted(folder.string()) +
                               " export 2>&1 >/dev/null");
  EXPECT_EQ(exported.status, 2);
  EXPECT_EQ(exported.output, "t4slips-csv: T4 information file " + dir.path().string() +
                                 "/drives" + shown +
                                 "/A/T4INFMTN.IND is empty (0 bytes, left by a run that stopped "
                                 "as it made the file): it holds no T4; an import or stage 1 on "
                                 "the drive makes it a T4 information file, or remove it\n");
}

// A T4 path that cannot be looked at is named, with the cause, in a failure of status 2 by check
// and import alike, and the drives are left as they were. A folder of mode 000 stops only a user
// other than root, so that case runs as another user where the test runs as root.
TEST_F(CsvTool, AT4PathThatCannotBeLookedAtIsNamedWithStatus2) {
  const fs::path input = file("in.csv", "key,surname\nK1,Smith\n");
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(input, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const std::string longFolder = (dir.path() / std::string(5000, 'd')).string();
  const fs::path looped = dir.path() / "looped";
  const fs::path closed = dir.path() / "closed";
  const bool root = ::geteuid() == 0;
  const struct {
    const char* what;
    std::string drives;
    std::function<void()> make;
    std::string user;  // the prefix that runs the program as another user
    std::string cause;
  } cases[] = {
      {"a T4 file that is a link loop", looped.string(),
       [&] {
         fs::create_directories(looped / "A");
         fs::create_symlink("T4INFMTN.IND", looped / "A" / "T4INFMTN.IND");
       },
       "", "Too many levels of symbolic links"},
      {"a drives folder of 5000 characters", longFolder, [] {}, "", "File name too long"},
      {"a drive folder of mode 000", closed.string(),
       [&] {
         fs::create_directories(closed / "A");
         fs::permissions(closed, fs::perms::owner_all | fs::perms::others_exec);
         fs::permissions(closed / "A", fs::perms::none);
       },
       root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "", "Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.make();
    const fs::path err = file("stderr", "");
    const std::set<std::string> before = namesBelow(dir.path());  // links not followed
    for (const std::string command : {"check", "import"}) {
      const Command result = run("cd " + quoted(dir.path().string()) + " && " + c.user +
                                 T4SLIPS_CSV + " --drives " + quoted(c.drives) + " " + command +
                                 " in.csv 2>" + quoted(err.string()));
      EXPECT_EQ(result.status, 2) << command;
      EXPECT_EQ(fileBytes(err), "t4slips-csv: T4 information file " + c.drives +
                                   "/A/T4INFMTN.IND cannot be looked at (" + c.cause + ")\n")
          << command;
      EXPECT_EQ(result.output, "") << command;
      EXPECT_EQ(namesBelow(dir.path()), before) << command;
    }
  }
}

// With standard error a terminal, a large input gets a progress line there, every 10,000 rows,
// each over the last, and wiped before the closing line.
TEST_F(CsvTool, ALargeInputShowsItsProgressOnATerminal) {
  std::string rows = "key,surname\n";
  for (int n = 0; n < 25000; ++n) rows += std::to_string(100000 + n).substr(1) + ",Surname\n";
  const fs::path input = file("large.csv", rows);
  const fs::path out = dir.path() / "out";
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Standard error stays the terminal; standard output goes to a file.
    const std::string command = std::string(T4SLIPS_CSV) + " --drives " + quoted(drives.string()) +
                                " check " + quoted(input.string()) + " >" + quoted(out.string());
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string shown;
  char buffer[4096];
  for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) shown.append(buffer, got);
  int status = 0;
  waitpid(child, &status, 0);
  ::close(terminal);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(shown, "\rt4slips-csv: 10000 rows read\rt4slips-csv: 20000 rows read\r" +
                       std::string(40, ' ') + "\r");
  EXPECT_EQ(linesOf(fileBytes(out)).back(),
            "checked 25000 T4s: 0 rejected, 25000 with minor errors, 0 with warnings");
}


// An export goes only where the output service lets it: what must not be written is refused
// before anything is (status 64, the T4 files as they were), a device is written straight
// through and its failure is a failure.
TEST_F(CsvTool, AnExportGoesOnlyWhereTheOutputServiceLetsIt) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  ASSERT_EQ(csv("import --drive B " + quoted(sample)).status, 0);
  const fs::path t4 = drives / "A" / "T4INFMTN.IND";
  const std::string before = fileBytes(t4);
  const fs::path copy = file("copy.ind", before);
  const std::string inDrives = (drives / "A" / "T4.CSV").string();
  const std::tuple<std::string, int, std::string> cases[] = {
      {t4.string(), 64, t4.string() + ": it is a T4 information file"},
      {copy.string(), 64, copy.string() + ": it is a T4 information file"},
      {inDrives, 64,
       inDrives + ": it is in the drives folder " + drives.string() +
           ", which holds the T4 information files"},
      {dir.path().string(), 64, dir.path().string() + ": it is a folder"},
      {"/dev/full", 2, "/dev/full: No space left on device"},
  };
  for (const auto& [target, status, reason] : cases) {
    const ToolRun result = csv("export --drive B " + quoted(target));
    EXPECT_EQ(result.status, status) << target;
    EXPECT_EQ(result.err, std::string("t4slips-csv: ") +
                              (status == 64 ? "will not write" : "cannot write") +
                              " the CSV file " + reason + "\n");
    EXPECT_EQ(result.out, "") << target;
  }
  EXPECT_EQ(fileBytes(t4), before);
  EXPECT_EQ(fileBytes(copy), before);
  EXPECT_EQ(recordsOn('A').size(), 25u);
  EXPECT_EQ(namesIn(drives / "A"), (std::set<std::string>{"T4INFMTN.BAK", "T4INFMTN.IND"}));
  const ToolRun straight = csv("export /dev/stdout");
  EXPECT_EQ(straight.status, 0) << straight.err;
  EXPECT_EQ(straight.out, csv("export -").out);
}

// A different 5-character KEY for each `n` below 260,000: a letter and four digits.
std::string lettered(int n) {
  return static_cast<char>('A' + n / 10000) + keyOf(n % 10000).substr(1);
}

// A T4 file of `count` numbered records on drive A, written in one batch.
fs::path manyRecords(const fs::path& drives, int count) {
  SqliteIndexedFile t4{DriveMap(drives)};
  t4.openForUpdate("A:T4INFMTN.IND");
  {
    SqliteIndexedFile::WriteBatch batch = t4.beginBatch();
    for (int n = 0; n < count; ++n) batch.write(recordOf(keyOf(n)), false);
    batch.commit();
  }
  t4.close();
  return drives / "A" / "T4INFMTN.IND";
}

// SIGTERM while 100,000 records are exported: the run ends at once with status 130 and its
// message, FILE as it was and nothing beside it.
TEST_F(CsvTool, SigtermDuringAnExportLeavesTheFileAsItWas) {
  manyRecords(drives, 100000);
  const fs::path out = file("out.csv", "earlier\n");
  SpawnedProgram exporting({T4SLIPS_CSV, "--drives", drives.string(), "export", out.string()},
                           dir.path(), dir.path() / "stdout", dir.path() / "stderr");
  exporting.closeInput();
  // The temporary file beside FILE shows that the export has begun.
  const auto begun = [&] {
    for (const std::string& name : namesIn(dir.path()))
      if (name.starts_with(".out.csv.")) return true;
    return false;
  };
  while (!begun()) std::this_thread::sleep_for(std::chrono::microseconds(200));
  exporting.signal(SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  EXPECT_EQ(exporting.waitForExit(), 130);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(1));
  EXPECT_EQ(fileBytes(dir.path() / "stderr"), "t4slips-csv: interrupted (SIGTERM)\n");
  EXPECT_EQ(fileBytes(out), "earlier\n");
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{"drives", "out.csv", "stderr", "stdout"}));
}

// An interrupt while an import reads its rows (here waiting for more on standard input) ends
// it with status 130: the batch is not committed, the drive keeps what it held.
TEST_F(CsvTool, AnInterruptedImportWritesNothing) {
  ASSERT_EQ(csv("import " + quoted(sample)).status, 0);
  const std::vector<std::string> before = recordsOn('A');
  SpawnedProgram importing({T4SLIPS_CSV, "--drives", drives.string(), "import", "--replace", "-"},
                           dir.path(), dir.path() / "stdout", dir.path() / "stderr");
  std::string rows = "key,surname\n";
  for (int n = 0; n < 20000; ++n) rows += lettered(n) + ",Newcomer\n";
  rows += fileBytes(sample).substr(fileBytes(sample).find('\n') + 1);  // the sample's rows again
  ASSERT_TRUE(importing.feed(rows));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  importing.signal(SIGINT);
  const auto signalled = std::chrono::steady_clock::now();
  EXPECT_EQ(importing.waitForExit(), 130);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(1));
  EXPECT_EQ(fileBytes(dir.path() / "stderr"), "t4slips-csv: interrupted (SIGINT)\n");
  EXPECT_EQ(recordsOn('A'), before);
  EXPECT_EQ(namesIn(drives / "A"), (std::set<std::string>{"T4INFMTN.BAK", "T4INFMTN.IND"}));
}

// Whether child `pid` has ended (a zombie not yet waited for), or sleeps in a call that waits
// (state 'S' in /proc/PID/stat) with no signal left to take (SigPnd and ShdPnd of
// /proc/PID/status both 0).
bool endedOrWaitsWithNoSignalPending(pid_t pid) {
  const fs::path proc = "/proc/" + std::to_string(pid);
  const std::string stat = fileBytes(proc / "stat");
  const std::size_t name = stat.rfind(')');
  if (name == std::string::npos) return false;
  if (stat.compare(name, 3, ") Z") == 0) return true;
  if (stat.compare(name, 3, ") S") != 0) return false;
  for (const std::string& line : linesOf(fileBytes(proc / "status")))
    if ((line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) &&
        line.find_first_not_of("0", line.find_first_not_of(" \t", 7)) != std::string::npos)
      return false;
  return true;
}

// An interrupt that arrives once the import has committed (here while its summary line waits
// for room in a full pipe) does not undo what the line says: the line is written whole when
// the pipe is read, with status 0. A second interrupt then ends the run at once, and says that
// the import was written.
TEST_F(CsvTool, AnInterruptAfterTheCommitLetsTheImportSayWhatItImported) {
  const std::string summary =
      "imported 1 T4 to drive A: 1 added, 0 changed (0 with minor errors, 0 with warnings)\n";
  const struct {
    std::vector<int> signals;
    int status;
    std::string out;  // after the bytes that filled the pipe
    std::string err;
  } cases[] = {
      {{SIGTERM}, 0, summary, ""},
      {{SIGINT}, 0, summary, ""},
      {{SIGTERM, SIGINT}, 130, "", "t4slips-csv: interrupted after the import was written\n"},
  };
  const std::string sample = fileBytes(T4_SAMPLE_CSV);
  // The header and E0001, which has no finding: the summary line is all that the run writes.
  const fs::path input = file("one.csv", sample.substr(0, sample.find("\nE0002") + 1));
  int round = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err.empty() ? "one interrupt" : "two interrupts");
    drives = dir.path() / ("drives" + std::to_string(++round));
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
    std::size_t filled = 0;
    const std::string block(4096, 'x');
    for (const std::size_t size : {block.size(), std::size_t{1}})
      for (ssize_t done; (done = ::write(ends[1], block.data(), size)) > 0;)
        filled += static_cast<std::size_t>(done);
    ::fcntl(ends[1], F_SETFL, 0);
    SpawnedProgram importing({T4SLIPS_CSV, "--drives", drives.string(), "import", input.string()},
                             dir.path(), ends[1], dir.path() / "stderr");
    ::close(ends[1]);
    importing.closeInput();
    const auto waitForIt = [&] {
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!endedOrWaitsWithNoSignalPending(importing.pid()) &&
             std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    // Its one write is the summary line, which waits for room after the commit.
    waitForIt();
    ASSERT_EQ(recordsOn('A').size(), 1u) << "the import has not committed";
    for (const int signal : c.signals) {
      importing.signal(signal);
      waitForIt();  // the signal taken: the line waits again, or the run has ended
    }
    std::string out;
    char buffer[65536];
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, static_cast<std::size_t>(got));
    ::close(ends[0]);
    EXPECT_EQ(importing.waitForExit(), c.status);
    ASSERT_GE(out.size(), filled);
    EXPECT_EQ(out.substr(filled), c.out);
    EXPECT_EQ(fileBytes(dir.path() / "stderr"), c.err);
    EXPECT_EQ(recordsOn('A').size(), 1u);
  }
}

// A full temporary folder is named in the message of the check that needs it, with the list
// that did not fit there: the KEYs of the rows, or the social insurance numbers that the check
// reads first from the T4s on the drive.
TEST_F(CsvTool, AFullTemporaryFolderIsNamed) {
  const fs::path small = dir.path() / "tmp";
  fs::create_directory(small);
  if (run("mount -t tmpfs -o size=64k tmpfs " + quoted(small.string()) + " 2>/dev/null").status !=
      0)
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (not root)";
  struct Unmounted {
    const fs::path& folder;
    ~Unmounted() { run("umount " + quoted(folder.string())); }
  } unmounted{small};
  std::string rows = "key,surname\n";
  for (int n = 0; n < 60000; ++n) rows += lettered(n) + ",Name\n";
  const fs::path input = file("many.csv", rows);
  const auto storeSins = [&] {
    SqliteIndexedFile t4{DriveMap(drives)};
    t4.openForUpdate("A:T4INFMTN.IND");
    {
      SqliteIndexedFile::WriteBatch batch = t4.beginBatch();
      T4InformationRecord record;
      for (int n = 0; n < 60000; ++n) {
        record.set(t4_record::Key, lettered(n));
        record.set(t4_record::Sin, std::to_string(100000000 + n));
        batch.write(record.all(), false);
      }
      batch.commit();
    }
    t4.close();
  };
  const struct {
    const char* what;
    std::function<void()> drive;
    const char* list;
  } cases[] = {
      {"rows of KEYs onto an empty drive", [] {}, "KEYs"},
      {"a drive of T4s with social insurance numbers", storeSins, "social insurance numbers"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.drive();
    const Command result =
        run("TMPDIR=" + quoted(small.string()) + " " + T4SLIPS_CSV + " --drives " +
            quoted(drives.string()) + " check " + quoted(input.string()) + " 2>&1 >/dev/null");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.output, "t4slips-csv: the temporary folder " + small.string() +
                                 " is full: the list of " + c.list +
                                 " read so far cannot be kept there (TMPDIR names another "
                                 "folder)\n");
  }
}

// --- a T4 file made whole by an import ---

// What an import leaves on drive A of `drives`: the names in the drive's folder (none when it
// has none), and the number of T4s of its T4 file when it holds one (-1 when it has none).
struct DriveAfter {
  std::set<std::string> names;
  long t4s = -1;
};

DriveAfter driveAfter(const fs::path& drives) {
  DriveAfter after;
  const fs::path folder = drives / "A";
  if (!fs::exists(folder)) return after;
  after.names = namesIn(folder);
  if (!after.names.contains("T4INFMTN.IND")) return after;
  SqliteIndexedFile t4{DriveMap(drives)};
  t4.openForInput("A:T4INFMTN.IND");
  std::string record(IndexedFile::RecordLength, ' ');
  for (after.t4s = 0; t4.readNext(record).ok();) ++after.t4s;
  t4.close();
  return after;
}

// The temporary names of new T4 files among `names`.
std::set<std::string> newFileNames(const std::set<std::string>& names) {
  std::set<std::string> found;
  for (const std::string& name : names)
    if (name.starts_with(".T4INFMTN.IND.new-") || name.starts_with(".T4INFMTN.BAK.new-"))
      found.insert(name);
  return found;
}

// rows of `count` new T4s after a header.
std::string newcomers(int count) {
  std::string rows = "key,surname\n";
  for (int n = 0; n < count; ++n) rows += lettered(n) + ",Newcomer\n";
  return rows;
}

// An import onto a drive without a T4 file, ended by SIGKILL or SIGINT at moments from its start
// to its end: the drive then has no T4 file or the whole one, never an empty one. After an
// interrupt, no temporary file either (status 130 when nothing was written); a killed run may
// leave one, which the next import removes.
TEST_F(CsvTool, AnImportEndedAtAnyMomentLeavesNoT4FileOrTheWholeOne) {
  const fs::path input = file("many.csv", newcomers(4000));
  // The moments spread over the time an import takes here, from its start to past its end.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(run(std::string(T4SLIPS_CSV) + " --drives " + quoted((dir.path() / "timed").string()) +
                " import " + quoted(input.string()) + " >/dev/null")
                .status,
            0);
  const auto whole = std::chrono::steady_clock::now() - started;
  bool sawNone = false, sawWhole = false;
  fs::path leftBehind;
  // Past the sixteenth moment the rounds go on, later each time, until one has seen the import
  // end (a machine that got slower since the import was timed).
  for (int round = 0; round < 16 || (!sawWhole && round < 48); ++round) {
    const int signal = round % 2 == 0 ? SIGKILL : SIGINT;
    SCOPED_TRACE("round " + std::to_string(round) + (signal == SIGKILL ? ", SIGKILL" : ", SIGINT"));
    const fs::path roundDrives = dir.path() / ("drives" + std::to_string(round));
    SpawnedProgram importing(
        {T4SLIPS_CSV, "--drives", roundDrives.string(), "import", input.string()}, dir.path(),
        dir.path() / "stdout", dir.path() / "stderr");
    importing.closeInput();
    std::this_thread::sleep_for(whole * round / 12);
    importing.signal(signal);
    const int status = importing.waitForExit();
    const DriveAfter after = driveAfter(roundDrives);
    std::set<std::string> names = after.names;
    const std::set<std::string> left = newFileNames(names);
    for (const std::string& name : left) names.erase(name);
    if (signal == SIGINT) {
      EXPECT_EQ(left, std::set<std::string>{}) << "an interrupt leaves none";
    }
    // A run killed once its import was written (before its copy was in place) leaves the T4
    // file: the import again would be refused, and writes nothing to clear it.
    if (!left.empty() && !names.contains("T4INFMTN.IND")) leftBehind = roundDrives;
    if (names.empty()) {
      sawNone = true;
      if (signal == SIGINT) {
        EXPECT_EQ(status, 130);
      }
    } else {
      names.erase("T4INFMTN.BAK");  // the drive as it was kept, once the import is written
      ASSERT_EQ(names, std::set<std::string>{"T4INFMTN.IND"});
      EXPECT_EQ(after.t4s, 4000) << "the T4 file is the whole import";
      sawWhole = true;
    }
  }
  EXPECT_TRUE(sawNone && sawWhole) << "the rounds end the import before and after its commit";
  if (leftBehind.empty()) return;
  const Command again = run(std::string(T4SLIPS_CSV) + " --drives " +
                            quoted(leftBehind.string()) + " import " + quoted(input.string()));
  EXPECT_EQ(again.status, 0);
  const DriveAfter after = driveAfter(leftBehind);
  EXPECT_EQ(after.names, (std::set<std::string>{"T4INFMTN.BAK", "T4INFMTN.IND"}))
      << "the left files removed";
  EXPECT_EQ(after.t4s, 4000);
}

// Two imports of the same rows at once onto a drive without a T4 file: one makes the file, the
// other finds it (its rows then on the drive), finds it in use, or finds it made meanwhile; the
// file holds each T4 once, and no other file is left.
TEST_F(CsvTool, TwoImportsAtOnceOntoANewDriveMakeOneFile) {
  const fs::path input = file("many.csv", newcomers(3000));
  for (int round = 0; round < 6; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const fs::path roundDrives = dir.path() / ("drives" + std::to_string(round));
    const std::vector<std::string> argv = {T4SLIPS_CSV, "--drives", roundDrives.string(),
                                           "import", input.string()};
    SpawnedProgram first(argv, dir.path(), dir.path() / "out1", dir.path() / "err1");
    SpawnedProgram second(argv, dir.path(), dir.path() / "out2", dir.path() / "err2");
    first.closeInput();
    second.closeInput();
    const int statuses[] = {first.waitForExit(), second.waitForExit()};
    const std::string errors[] = {fileBytes(dir.path() / "err1"), fileBytes(dir.path() / "err2")};
    const int winner = statuses[0] == 0 ? 0 : 1;
    EXPECT_EQ(statuses[winner], 0) << errors[winner];
    EXPECT_EQ(errors[winner], "");
    const int loser = 1 - winner;
    const std::string t4 = (roundDrives / "A" / "T4INFMTN.IND").string();
    const std::vector<std::string> losses = {
        "t4slips-csv: T4 information file " + t4 + " is in use by another run\n",
        "t4slips-csv: T4 information file " + t4 +
            " was made by another run meanwhile, and is kept as that run made it: nothing of this "
            "batch was written\n",
        "t4slips-csv: T4 information file A:T4INFMTN.IND changed while the rows were checked (the "
        "T4 A0000): nothing imported; run the import again\n",
        ""};  // rejected rows: each KEY already on the drive
    EXPECT_NE(std::find(losses.begin(), losses.end(), errors[loser]), losses.end())
        << errors[loser];
    EXPECT_EQ(statuses[loser], errors[loser].empty() ? 65 : 2) << errors[loser];
    const DriveAfter after = driveAfter(roundDrives);
    EXPECT_EQ(after.names, (std::set<std::string>{"T4INFMTN.BAK", "T4INFMTN.IND"}));
    EXPECT_EQ(after.t4s, 3000);
  }
}

// A disk that fills while an import makes a new T4 file: status 2, the disk named full, and no
// T4 file nor temporary file left; with room again, the same import makes the whole file.
TEST_F(CsvTool, AFullDiskLeavesNoT4FileBehind) {
  const fs::path small = dir.path() / "small";
  fs::create_directory(small);
  if (run("mount -t tmpfs -o size=256k tmpfs " + quoted(small.string()) + " 2>/dev/null")
          .status != 0)
    GTEST_SKIP() << "a small tmpfs cannot be mounted here (not root)";
  struct Unmounted {
    const fs::path& folder;
    ~Unmounted() { run("umount " + quoted(folder.string())); }
  } unmounted{small};
  const fs::path input = file("many.csv", newcomers(3000));
  const fs::path err = dir.path() / "err";
  const std::string import = std::string(T4SLIPS_CSV) + " --drives " + quoted(small.string()) +
                             " import " + quoted(input.string()) + " >/dev/null 2>" +
                             quoted(err.string());
  EXPECT_EQ(run(import).status, 2);
  EXPECT_EQ(fileBytes(err), "t4slips-csv: T4 information file " + (small / "A" / "T4INFMTN.IND").string() +
                               " cannot be written: the disk is full\n");
  DriveAfter after = driveAfter(small);
  EXPECT_EQ(after.names, std::set<std::string>{});
  ASSERT_EQ(run("mount -o remount,size=16m " + quoted(small.string())).status, 0);
  EXPECT_EQ(run(import).status, 0) << fileBytes(err);
  after = driveAfter(small);
  EXPECT_EQ(after.names, (std::set<std::string>{"T4INFMTN.BAK", "T4INFMTN.IND"}));
  EXPECT_EQ(after.t4s, 3000);
}

}  // namespace
}  // namespace t4::testing
