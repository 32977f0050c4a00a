// t4slips-return, the real binary, on temporary drives: the T4 Summary of a table of drives
// byte for byte against figures worked out by hand, the employer's details kept and shown,
// details missing or wrong, the T4 file in use, the copies of the sample, a T4 with serious
// errors, the copies' folder and what may not be trusted in it, an interrupt, a kill at each
// stage of the copies, and bad usage.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/print_line.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"
#include "support/pdf_check.h"
#include "support/printed_bytes.h"
#include "support/return_samples.h"
#include "support/shell_command.h"
#include "support/t4_records.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

// POSIX leaves it to the program to declare this variable. The two tests that start the tool with
// posix_spawn pass it on, so the child runs in the same environment as the test.
extern char** environ;

namespace t4::testing {
namespace {

namespace fs = std::filesystem;

// One printed line: its advance and its text (padded to 80 here).
struct Printed {
  // The control character that printedLineBytes turns into paper movement before the text: in the
  // tables below '1' stands at the top of the page, '0' opens a group of lines set apart, and a
  // blank goes to the next line.
  char advance;
  std::string text;
};

// Builds the expected printout from a table, in the same form as the file the tool writes. The
// resize pads a short text with blanks, but it would also cut one longer than PrintLineWidth, so
// the texts in the tables must fit the width.
std::string bytesOf(const std::vector<Printed>& lines) {
  std::string bytes;
  for (const Printed& line : lines) {
    std::string text = line.text;
    text.resize(PrintLineWidth, ' ');
    bytes += printedLineBytes(line.advance, text);
  }
  return bytes;
}

// Gives the permission bits alone: the mask drops the file type, so a private file compares equal
// to 0600. The call follows symbolic links, so for a link it would be the mode of the target.
unsigned modeOf(const fs::path& path) {
  // Zeroed first, so that a path that does not exist gives mode 0. That never equals the 0600 or
  // 0700 the tests expect, and the comparison fails instead of reading an unset value.
  struct stat status {};
  ::stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// The employer of every drive below, kept with `employer` before the summary.
const std::string EmployerOptions =
    "--name 'Pinecrest Hardware Ltd.' --address '12 Main Street' "
    "--address 'Pinecrest ON  N0B 2K0' --province on --account 123456789";

// The title lines open each expected summary. The warning of serious errors, when there is one,
// goes after them and before the employer.
const std::vector<Printed> PageTop = {
    {'1', "                        T4 SUMMARY OF REMUNERATION PAID"},
    {' ', "                                 Tax year 1992"},
};
// Worded for exactly one T4. The test with twelve such T4s builds its own warning, because the
// number, the plural and the list of KEYs differ.
const std::vector<Printed> SeriousWarning = {
    {'0', " *** Not ready to be filed: 1 T4 has serious errors."},
    {' ', "     Correct the T4s marked * on the error check report, then print"},
    {' ', "     the summary again. The totals hold their amounts as stored."},
};
// These lines show what EmployerOptions keeps, so the two must change together. The province is
// given there as "on" and is printed as its code, ON.
const std::vector<Printed> EmployerLines = {
    {'0', " Employer        Pinecrest Hardware Ltd."},
    {' ', "                 12 Main Street"},
    {' ', "                 Pinecrest ON  N0B 2K0"},
    {' ', " Province        ON"},
    {' ', " Account number  123456789"},
};
// Matches the --contact and --phone values in the options of the row TheSample. Only a row with
// contact set to true adds these lines, directly after the account number.
const std::vector<Printed> ContactLines = {
    {' ', " Contact         Jane Doe"},
    {' ', " Telephone       519-555-0100"},
};
const std::vector<Printed> Heading = {
    {'0', " Line                                                                   Amount"},
};

// Each test gets a temporary folder of its own, so nothing carries over from one test to another.
// The drives folder inside it is only a path at first: it comes into being when a test stores,
// imports or keeps something, and some tests check that a command did not create it.
class ReturnTool : public ::testing::Test {
 protected:
  // Runs t4slips-return with `args` (shell words) on this test's drives, in its folder.
  ToolRun tool(const std::string& args) {
    // The arguments pass through a shell, so values with blanks need quotes. Each run also leaves
    // a file named stderr in the test's folder, which is why the tests that list that folder
    // expect it there.
    return runTool(T4SLIPS_RETURN, dir.path(), drives, args);
  }
  // Fills a drive through the real import program, so the stored records are the ones a user would
  // get. The assertion in here returns from this helper only: after a failed import the calling
  // test is marked as failed but goes on.
  void importSample(char drive = 'A') {
    const Command import =
        run(std::string(T4SLIPS_CSV) + " --drives " + quoted(drives.string()) + " import --drive " +
            std::string(1, drive) + " " + quoted(T4_SAMPLE_CSV) + " >/dev/null");
    ASSERT_EQ(import.status, 0);
  }
  // Adds records to a drive's T4 file without going through a program, and makes the file when
  // there is none. An empty list therefore leaves a T4 file that holds no T4. A second call for
  // the same drive adds to the first, which the test of the T4 without a surname relies on for
  // drive B.
  void store(const std::vector<T4InformationRecord>& records, char drive = 'A') {
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate(std::string(1, drive) + ":T4INFMTN.IND");
    for (const T4InformationRecord& r : records) ASSERT_TRUE(file.write(r.all()).ok());
    // The file must be closed before the tool runs: while it is open for update the tool reports
    // it as in use and ends with status 2.
    file.close();
  }
  // Gives no --drive, so the details go to drive A. Tests that use drive B run the employer
  // command themselves with the same EmployerOptions.
  void keepEmployer(const std::string& more = "") {
    const ToolRun kept = tool("employer " + EmployerOptions + " " + more);
    ASSERT_EQ(kept.status, 0) << kept.err;
  }
  // LST.PRN is where the summary goes when no --printer is given, so that is the default name
  // here.
  std::string printed(const std::string& name = "LST.PRN") { return fileBytes(dir.path() / name); }

  TempDir dir;
  // Declared after dir, because members are initialised in the order of their declaration and this
  // path is built from dir.
  fs::path drives = dir.path() / "drives";
};

// A T4 whose UIC insurable earnings are stored with more integer digits (1234567.00) than the
// entry screen takes for them (6): the check pass marks them "S", a serious error.
T4InformationRecord tooLargeInsurable() {
  // Amounts are digits with the last two as cents: "000100000" is 1000.00, "0003000" is 30.00, and
  // "123456700" is the 1234567.00 that is too large. The first three amounts and the pension
  // contribution are part of the figures in the row ASeriousError, so changing them here means
  // working out that page again.
  return t4Record({{t4_record::Key, "E0002"},
                   {t4_record::Surname, "Bouchard"},
                   {t4_record::FirstName, "Luc"},
                   {t4_record::Sin, "074267204"},
                   {t4_record::Address1, "207 Quarry Rd"},
                   {t4_record::PostCode, "N0B 2K0"},
                   {t4_record::GrossPay, "000100000"},
                   {t4_record::Tax, "000005000"},
                   {t4_record::UicPremiums, "0003000"},
                   {t4_record::UicInsurable, "123456700"},
                   {t4_record::CanadaPension, "0002000"}});
}

// One summary to print: what the drive holds, the options, and the page wanted. The parts that
// repeat from page to page are not in the row; the test puts them together from the shared tables
// according to the two flags.
struct SummaryCase {
  const char* name;
  enum class Drive { Empty, OneT4, Sample, Serious } drive;
  // Leaving out --remitted is a case of its own: the remittances are taken as 0.00 and the page
  // gains a line that says so, as in the row EmptyDrive. The amount may be written short:
  // "10570.7" is printed as 10570.70.
  std::string options;        // of the summary command
  bool serious;               // the page begins with the warning
  bool contact;               // the employer's contact and telephone are given
  std::vector<Printed> body;  // the lines of the return, worked out by hand
};

// ReturnTool already derives from the GoogleTest base class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring that base in a second time.
class SummaryOfADrive : public ReturnTool, public ::testing::WithParamInterface<SummaryCase> {};

TEST_P(SummaryOfADrive, IsPrintedByteForByte) {
  const SummaryCase& c = GetParam();
  switch (c.drive) {
    case SummaryCase::Drive::Empty:
      // Still needed for the empty drive: it makes a proper T4 file without any T4 in it. A file
      // of 0 bytes is a different case, which the tool refuses.
      store({});
      break;
    case SummaryCase::Drive::OneT4:
      store({abernathy()});
      break;
    case SummaryCase::Drive::Sample:
      importSample();
      break;
    case SummaryCase::Drive::Serious:
      store({abernathy(), tooLargeInsurable()});
      break;
  }
  keepEmployer();
  const ToolRun summary = tool("summary " + c.options);
  // Serious errors do not make the summary fail. It is printed with its warning and ends with
  // status 0, while the copies end with 65 when a T4 gets none.
  EXPECT_EQ(summary.status, 0) << summary.err;
  // The page is put together in the order it is printed: titles, warning, employer, contact,
  // heading, body. The comparison covers the whole file, so a block in the wrong place fails as
  // surely as a wrong amount.
  std::vector<Printed> page = PageTop;
  if (c.serious) page.insert(page.end(), SeriousWarning.begin(), SeriousWarning.end());
  page.insert(page.end(), EmployerLines.begin(), EmployerLines.end());
  if (c.contact) page.insert(page.end(), ContactLines.begin(), ContactLines.end());
  page.insert(page.end(), Heading.begin(), Heading.end());
  page.insert(page.end(), c.body.begin(), c.body.end());
  EXPECT_TRUE(samePrintout(bytesOf(page), printed()));
  // The page carries the employer's account number and totals, so the printer file must be
  // readable by its owner alone.
  EXPECT_EQ(modeOf(dir.path() / "LST.PRN"), 0600u);
  // The warning is also said on standard error, where it is seen without opening the page. A
  // summary without serious errors must print nothing there.
  EXPECT_EQ(summary.err, c.serious ? "t4slips-return: 1 T4 has serious errors: the summary says "
                                     "that it is not ready to be filed\n"
                                   : "");
}

// The figures, worked out by hand from the T4s stored:
// - one T4, Abernathy: 696.00 + 696.00 + 1107.60 + 1107.60 x 1.4 (1550.64) + 6962.00 = 11012.24;
// - the sample (examples/employees-1992.csv, summed column by column): gross pay 816241.50,
//   CPP 14699.90, UIC 21943.55 (x 1.4 = 30720.97), tax 136233.00, RPP 12036.00, union dues
//   2159.40, charitable donations 695.00; 4 T4s with minor errors;
// - Abernathy and a T4 of 1000.00 gross pay, 50.00 tax, 30.00 UIC and 20.00 CPP with a serious
//   error (its amounts in the totals all the same): 716.00 + 716.00 + 1137.60 + 1592.64 + 7012.00
//   = 11174.24;
// - at the employer rate 1.0 line 19 is line 18: 696.00 + 696.00 + 1107.60 + 1107.60 + 6962.00 =
//   10569.20.
const SummaryCase SummaryCases[] = {
    {"EmptyDrive",
     SummaryCase::Drive::Empty,
     "",
     false,
     false,
     {
         {'0', "   88   Number of T4 slips                                                   0"},
         {'0', "   14   Employment income (gross pay)                                     0.00"},
         {'0', "   16   Employees' CPP contributions                                      0.00"},
         {' ', "   27   Employer's CPP contributions                                      0.00"},
         {' ', "   18   Employees' UIC premiums                                           0.00"},
         {' ', "   19   Employer's UIC premiums (1.4 x line 18)                           0.00"},
         {' ', "   22   Income tax deducted                                               0.00"},
         {'0', "   80   Total deductions (16 + 27 + 18 + 19 + 22)                         0.00"},
         {' ', "   82   Remittances                                                       0.00"},
         {' ', "        None given (--remitted AMOUNT), so taken as 0.00"},
         {'0', "        Difference (line 80 minus line 82)                                0.00"},
         {' ', "   84   Overpayment"},
         {' ', "   86   Balance due"},
         {'0', " For information"},
         {' ', "        Quebec pension plan contributions                                 0.00"},
         {' ', "        RPP contributions                                                 0.00"},
         {' ', "        Union dues                                                        0.00"},
         {' ', "        Charitable donations                                              0.00"},
         {' ', "        T4s with serious errors                                              0"},
         {' ', "        T4s with minor errors                                                0"},
     }},
    {"OneT4",
     SummaryCase::Drive::OneT4,
     "--remitted 11000",
     false,
     false,
     {
         {'0', "   88   Number of T4 slips                                                   1"},
         {'0', "   14   Employment income (gross pay)                                 38450.00"},
         {'0', "   16   Employees' CPP contributions                                    696.00"},
         {' ', "   27   Employer's CPP contributions                                    696.00"},
         {' ', "   18   Employees' UIC premiums                                        1107.60"},
         {' ', "   19   Employer's UIC premiums (1.4 x line 18)                        1550.64"},
         {' ', "   22   Income tax deducted                                            6962.00"},
         {'0', "   80   Total deductions (16 + 27 + 18 + 19 + 22)                     11012.24"},
         {' ', "   82   Remittances                                                   11000.00"},
         {'0', "        Difference (line 80 minus line 82)                               12.24"},
         {' ', "   84   Overpayment"},
         {' ', "   86   Balance due                                                      12.24"},
         {'0', " For information"},
         {' ', "        Quebec pension plan contributions                                 0.00"},
         {' ', "        RPP contributions                                                 0.00"},
         {' ', "        Union dues                                                        0.00"},
         {' ', "        Charitable donations                                              0.00"},
         {' ', "        T4s with serious errors                                              0"},
         {' ', "        T4s with minor errors                                                0"},
     }},
    {"TheSample",
     SummaryCase::Drive::Sample,
     "--remitted 200000.00 --contact 'Jane Doe' --phone 519-555-0100",
     false,
     true,
     {
         {'0', "   88   Number of T4 slips                                                  25"},
         {'0', "   14   Employment income (gross pay)                                816241.50"},
         {'0', "   16   Employees' CPP contributions                                  14699.90"},
         {' ', "   27   Employer's CPP contributions                                  14699.90"},
         {' ', "   18   Employees' UIC premiums                                       21943.55"},
         {' ', "   19   Employer's UIC premiums (1.4 x line 18)                       30720.97"},
         {' ', "   22   Income tax deducted                                          136233.00"},
         {'0', "   80   Total deductions (16 + 27 + 18 + 19 + 22)                    218297.32"},
         {' ', "   82   Remittances                                                  200000.00"},
         {'0', "        Difference (line 80 minus line 82)                            18297.32"},
         {' ', "   84   Overpayment"},
         {' ', "   86   Balance due                                                   18297.32"},
         {'0', " For information"},
         {' ', "        Quebec pension plan contributions                                 0.00"},
         {' ', "        RPP contributions                                             12036.00"},
         {' ', "        Union dues                                                     2159.40"},
         {' ', "        Charitable donations                                            695.00"},
         {' ', "        T4s with serious errors                                              0"},
         {' ', "        T4s with minor errors                                                4"},
     }},
    {"ASeriousError",
     SummaryCase::Drive::Serious,
     "--remitted 11174.24",
     true,
     false,
     {
         {'0', "   88   Number of T4 slips                                                   2"},
         {'0', "   14   Employment income (gross pay)                                 39450.00"},
         {'0', "   16   Employees' CPP contributions                                    716.00"},
         {' ', "   27   Employer's CPP contributions                                    716.00"},
         {' ', "   18   Employees' UIC premiums                                        1137.60"},
         {' ', "   19   Employer's UIC premiums (1.4 x line 18)                        1592.64"},
         {' ', "   22   Income tax deducted                                            7012.00"},
         {'0', "   80   Total deductions (16 + 27 + 18 + 19 + 22)                     11174.24"},
         {' ', "   82   Remittances                                                   11174.24"},
         {'0', "        Difference (line 80 minus line 82)                                0.00"},
         {' ', "   84   Overpayment"},
         {' ', "   86   Balance due"},
         {'0', " For information"},
         {' ', "        Quebec pension plan contributions                                 0.00"},
         {' ', "        RPP contributions                                                 0.00"},
         {' ', "        Union dues                                                        0.00"},
         {' ', "        Charitable donations                                              0.00"},
         {' ', "        T4s with serious errors                                              1"},
         {' ', "        T4s with minor errors                                                0"},
     }},
    {"BalanceOfExactly2",
     SummaryCase::Drive::OneT4,
     "--remitted 11010.24",
     false,
     false,
     {
         {'0', "   88   Number of T4 slips                                                   1"},
         {'0', "   14   Employment income (gross pay)                                 38450.00"},
         {'0', "   16   Employees' CPP contributions                                    696.00"},
         {' ', "   27   Employer's CPP contributions                                    696.00"},
         {' ', "   18   Employees' UIC premiums                                        1107.60"},
         {' ', "   19   Employer's UIC premiums (1.4 x line 18)                        1550.64"},
         {' ', "   22   Income tax deducted                                            6962.00"},
         {'0', "   80   Total deductions (16 + 27 + 18 + 19 + 22)                     11012.24"},
         {' ', "   82   Remittances                                                   11010.24"},
         {'0', "        Difference (line 80 minus line 82)                                2.00"},
         {' ', "   84   Overpayment"},
         {' ', "   86   Balance due (2.00 or less: not charged)                           2.00"},
         {'0', " For information"},
         {' ', "        Quebec pension plan contributions                                 0.00"},
         {' ', "        RPP contributions                                                 0.00"},
         {' ', "        Union dues                                                        0.00"},
         {' ', "        Charitable donations                                              0.00"},
         {' ', "        T4s with serious errors                                              0"},
         {' ', "        T4s with minor errors                                                0"},
     }},
    {"OverpaymentOf2Point01",
     SummaryCase::Drive::OneT4,
     "--remitted=11014.25",
     false,
     false,
     {
         {'0', "   88   Number of T4 slips                                                   1"},
         {'0', "   14   Employment income (gross pay)                                 38450.00"},
         {'0', "   16   Employees' CPP contributions                                    696.00"},
         {' ', "   27   Employer's CPP contributions                                    696.00"},
         {' ', "   18   Employees' UIC premiums                                        1107.60"},
         {' ', "   19   Employer's UIC premiums (1.4 x line 18)                        1550.64"},
         {' ', "   22   Income tax deducted                                            6962.00"},
         {'0', "   80   Total deductions (16 + 27 + 18 + 19 + 22)                     11012.24"},
         {' ', "   82   Remittances                                                   11014.25"},
         {'0', "        Difference (line 80 minus line 82)                               -2.01"},
         {' ', "   84   Overpayment                                                       2.01"},
         {' ', "   86   Balance due"},
         {'0', " For information"},
         {' ', "        Quebec pension plan contributions                                 0.00"},
         {' ', "        RPP contributions                                                 0.00"},
         {' ', "        Union dues                                                        0.00"},
         {' ', "        Charitable donations                                              0.00"},
         {' ', "        T4s with serious errors                                              0"},
         {' ', "        T4s with minor errors                                                0"},
     }},
    {"EmployerRate1",
     SummaryCase::Drive::OneT4,
     "--uic-rate 1.0 --remitted 10570.7",
     false,
     false,
     {
         {'0', "   88   Number of T4 slips                                                   1"},
         {'0', "   14   Employment income (gross pay)                                 38450.00"},
         {'0', "   16   Employees' CPP contributions                                    696.00"},
         {' ', "   27   Employer's CPP contributions                                    696.00"},
         {' ', "   18   Employees' UIC premiums                                        1107.60"},
         {' ', "   19   Employer's UIC premiums (1.0 x line 18)                        1107.60"},
         {' ', "   22   Income tax deducted                                            6962.00"},
         {'0', "   80   Total deductions (16 + 27 + 18 + 19 + 22)                     10569.20"},
         {' ', "   82   Remittances                                                   10570.70"},
         {'0', "        Difference (line 80 minus line 82)                               -1.50"},
         {' ', "   84   Overpayment (2.00 or less: not refunded)                          1.50"},
         {' ', "   86   Balance due"},
         {'0', " For information"},
         {' ', "        Quebec pension plan contributions                                 0.00"},
         {' ', "        RPP contributions                                                 0.00"},
         {' ', "        Union dues                                                        0.00"},
         {' ', "        Charitable donations                                              0.00"},
         {' ', "        T4s with serious errors                                              0"},
         {' ', "        T4s with minor errors                                                0"},
     }},
};
// The last argument names each test after its row instead of its position, so a failure tells
// which drive it was and rows can be added without renaming the others.
INSTANTIATE_TEST_SUITE_P(Drives, SummaryOfADrive, ::testing::ValuesIn(SummaryCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A T4 that names no employee, as a spreadsheet's total row becomes one: Abernathy's amounts
// under the KEY `key`, without a surname, first name or SIN.
T4InformationRecord withoutSurname(const std::string& key) {
  // The amounts stay in the record on purpose. If the summary counted such a T4, every total would
  // grow by Abernathy's figures and the comparison of the page would show it.
  T4InformationRecord record = abernathy();
  record.set(t4_record::Key, key);
  // Filled with blanks because the fields have a fixed width: a field of blanks is one that was
  // not given.
  for (const Field& f : {t4_record::Surname, t4_record::FirstName, t4_record::SecondInitial,
                         t4_record::Sin})
    record.fill(f, ' ');
  return record;
}

// A T4 without a surname is a serious error of the return that is never counted: the summary of
// Abernathy and twelve such T4s is Abernathy's alone, flagged as not ready to be filed, with the
// KEYs of the twelve (as many to a line as fit) on the page and each named on standard error;
// the copies make none for them and end with status 65.
TEST_F(ReturnTool, AT4WithoutASurnameIsNamedAndNeverCounted) {
  // Abernathy is the only T4 here that may be counted, so the totals expected further down are
  // those of the row OneT4.
  std::vector<T4InformationRecord> records = {abernathy()};
  std::string named;
  // The number is padded so that each KEY has 5 characters, the most a KEY may have: 9 gives
  // "Tot09" and 10 gives "Tot10". It also makes the order of the KEYs the order of the numbers,
  // which is the order expected in the messages and on the page.
  for (int k = 1; k <= 12; ++k) {
    const std::string key = (k < 10 ? "Tot0" : "Tot") + std::to_string(k);
    records.push_back(withoutSurname(key));
    named += "t4slips-return: " + key +
             ": no surname (a total or a note?): not counted in the summary; give it a surname "
             "or delete it in stage 1\n";
  }
  store(records);
  keepEmployer();
  const ToolRun summary = tool("summary --remitted 11000");
  EXPECT_EQ(summary.status, 0) << summary.err;
  // The messages come one for each uncounted T4, in KEY order, and then the line with the count.
  // The count is 12 and not 13, as Abernathy is without serious errors.
  EXPECT_EQ(summary.err, named +
                             "t4slips-return: 12 T4s have serious errors: the summary says that "
                             "it is not ready to be filed\n");
  std::vector<Printed> page = PageTop;
  // The list of KEYs breaks after the tenth: 5 blanks, ten KEYs with their commas and the 9 blanks
  // between them make 74 columns, and " Tot11," would need 7 more, one past the 80 of a line.
  const std::vector<Printed> warning = {
      {'0', " *** Not ready to be filed: 12 T4s have serious errors."},
      {' ', "     Correct the T4s marked * on the error check report, then print"},
      {' ', "     the summary again. The totals hold their amounts as stored."},
      {' ', "     Not counted, as they have no surname (a total or a note?), the T4s:"},
      {' ', "     Tot01, Tot02, Tot03, Tot04, Tot05, Tot06, Tot07, Tot08, Tot09, Tot10,"},
      {' ', "     Tot11, Tot12."},
  };
  page.insert(page.end(), warning.begin(), warning.end());
  page.insert(page.end(), EmployerLines.begin(), EmployerLines.end());
  page.insert(page.end(), Heading.begin(), Heading.end());
  // The page of Abernathy alone, with the twelve among the serious errors.
  const SummaryCase& alone = SummaryCases[1];
  // The row is taken by its position in the table, so this stops the test if someone inserts or
  // moves a row and position 1 is no longer Abernathy alone.
  ASSERT_STREQ(alone.name, "OneT4");
  // Each line is copied so that one can be altered without touching the shared table. Only the
  // count of serious errors differs from the page of Abernathy alone, which is what shows that
  // none of the twelve reached the totals.
  for (Printed line : alone.body) {
    if (line.text.starts_with("        T4s with serious errors"))
      line.text = "        T4s with serious errors                                             12";
    page.push_back(line);
  }
  EXPECT_TRUE(samePrintout(bytesOf(page), printed()));

  // Drive B is filled in two steps with the T4 without a surname first, so the copies are tried on
  // a drive that holds one T4 of each kind.
  store({withoutSurname("Total")}, 'B');
  ASSERT_EQ(tool("employer --drive B " + EmployerOptions).status, 0);
  store({abernathy()}, 'B');
  const ToolRun copies = tool("copies --drive B --out copies");
  // One copy was made and one T4 got none. The status reports the second, so that a script notices
  // the missing copy even though the run did useful work.
  EXPECT_EQ(copies.status, 65);
  EXPECT_EQ(copies.err,
            "t4slips-return: Total: no surname (a total or a note?): no copy made; give it a "
            "surname or delete it in stage 1\n");
  EXPECT_EQ(copies.out, "made 1 employee copy in copies; 1 T4 has serious errors and no copy\n");
  // Besides the copy the folder holds .t4slips-copies, the list in which the program keeps the
  // names of the files it made. Later runs use it to tell their own files from the user's.
  EXPECT_EQ(namesIn(dir.path() / "copies"),
            (std::set<std::string>{".t4slips-copies", "E0001-Abernathy.pdf"}));
  // Asking for that T4 alone leaves nothing to make. The folder must then not be created either,
  // as an empty one would look like a finished run.
  EXPECT_EQ(tool("copies --drive B --out one --key Total").status, 65);
  EXPECT_FALSE(fs::exists(dir.path() / "one"));
}

TEST_F(ReturnTool, TheSummaryGoesToEveryPrinterTarget) {
  importSample();
  keepEmployer();
  ASSERT_EQ(tool("summary").status, 0);
  // The page in LST.PRN serves as the model for the other targets. That it is right in itself is
  // checked by the row TheSample and not here.
  const std::string page = printed();
  // Without this check an empty file would compare equal to another empty file, and the test would
  // pass with nothing printed.
  ASSERT_FALSE(page.empty());
  // A command gets the same bytes on its standard input; a PDF file one page of them.
  const ToolRun piped = tool("summary --printer '|cat >piped.prn'");
  // The command runs in the test's folder, so piped.prn appears beside LST.PRN. The single quotes
  // keep the bar and the redirection from the shell that starts the tool; the tool itself must run
  // them.
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(printed("piped.prn"), page);
  const ToolRun pdf = tool("summary --printer pdf:summary.pdf");
  EXPECT_EQ(pdf.status, 0) << pdf.err;
  EXPECT_EQ(pdf.out,
            "printed the T4 Summary of drive A (25 T4s, difference 218297.32) to "
            "pdf:summary.pdf\n");
  expectSoundPdf(dir.path() / "summary.pdf");
  const Command info = run("pdfinfo " + quoted((dir.path() / "summary.pdf").string()));
  // The run of blanks is how pdfinfo lines up its output, and it must match exactly. The line
  // break after the 1 keeps 10 or 15 pages from passing as one.
  EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << info.output;
  const Command text =
      run("pdftotext -layout " + quoted((dir.path() / "summary.pdf").string()) + " -");
  // The label and the amount must stand on the same line of the extracted text, so each line is
  // tested for both. The amount is 21943.55 x 1.4 = 30720.97 to the cent, and the blank ahead of
  // it in the search makes sure it is the whole number and not the end of a longer one.
  bool lineNineteen = false;
  for (const std::string& line : linesOf(text.output))
    lineNineteen = lineNineteen || (line.find("19   Employer's UIC premiums (1.4 x line 18)") !=
                                        std::string::npos &&
                                    line.ends_with(" 30720.97"));
  EXPECT_TRUE(lineNineteen) << text.output;
}

TEST_F(ReturnTool, DetailsGivenOnTheCommandLineWinAndAreNotKept) {
  store({abernathy()});
  keepEmployer();
  // The bytes are saved before the run and compared at the end: details given to the summary hold
  // for that page only and must not find their way into the kept file.
  const std::string kept = fileBytes(drives / "A" / "T4EMPLYR.TXT");
  const ToolRun summary = tool(
      "summary --name 'Pinecrest Hardware (1992) Ltd.' --address 'PO Box 7' "
      "--uic-rate 1.25 --printer summary.prn");
  ASSERT_EQ(summary.status, 0) << summary.err;
  const std::string page = printed("summary.prn");
  EXPECT_NE(page.find(" Employer        Pinecrest Hardware (1992) Ltd."), std::string::npos);
  // The break and the 17 blanks before the text tie it to the start of an address line, and the
  // blanks after it show that the line goes on as padding and not as the rest of an old address.
  EXPECT_NE(page.find("\n                 PO Box 7  "), std::string::npos);
  EXPECT_EQ(page.find("12 Main Street"), std::string::npos);  // --address replaces every line
  EXPECT_NE(page.find("   19   Employer's UIC premiums (1.25 x line 18)                       "
                      "1384.50"),
            std::string::npos);  // 1107.60 x 1.25
  EXPECT_EQ(fileBytes(drives / "A" / "T4EMPLYR.TXT"), kept);
}

TEST_F(ReturnTool, TheEmployerIsKeptBesideTheT4FileAndShown) {
  // The drive letter is given in lower case and answered in upper case, in the message and in the
  // folder name. To have no details yet is not an error, hence status 0.
  const ToolRun none = tool("employer --drive b");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "Drive B has no employer's details yet (" + (drives / "B").string() +
                          "/T4EMPLYR.TXT keeps them): give them with `t4slips-return employer "
                          "--drive B --name TEXT --address TEXT --account TEXT`, and --province, "
                          "--contact, --phone or --uic-rate R as needed.\n");
  // Merely asking must leave no trace: neither the drive's folder nor the drives folder is made.
  EXPECT_FALSE(fs::exists(drives));

  // Details may be kept bit by bit. The account number is missing here, and the command succeeds
  // all the same and says at the end what the summary and the copies still need.
  const ToolRun partial = tool(
      "employer --drive b --name 'Boulangerie Bélanger' "
      "--address '3 rue Principale' --address 'Hull QC  J8X 1A1'");
  EXPECT_EQ(partial.status, 0) << partial.err;
  const fs::path file = drives / "B" / "T4EMPLYR.TXT";
  // The tool made both the file and the folder of the drive, and both are closed to other users
  // from the start.
  EXPECT_EQ(modeOf(file), 0600u);
  EXPECT_EQ(modeOf(drives / "B"), 0700u);
  // The rate is shown though it was not given, with a remark that it is the full one. The kept
  // file has a uic-rate line only once a rate is given.
  EXPECT_EQ(linesOf(partial.out),
            (std::vector<std::string>{
                "The employer's details of drive B, kept in " + file.string() + ":",
                "  name       Boulangerie Bélanger", "  address-1  3 rue Principale",
                "  address-2  Hull QC  J8X 1A1", "  uic-rate   1.4 (the full rate: none given)",
                "The summary and the copies still need --account."}));

  // More details later: the ones given change, the others stay.
  ASSERT_EQ(tool("employer --drive B --account 987654321 --uic-rate 1.2 --province qc").status, 0);
  // The details were given as account, rate, province and come back as province, account, rate:
  // the order is the program's own. The closing line about missing details is gone, as nothing
  // needed is missing any more.
  const ToolRun shown = tool("employer --drive B");
  EXPECT_EQ(
      linesOf(shown.out),
      (std::vector<std::string>{"The employer's details of drive B, kept in " + file.string() + ":",
                                "  name       Boulangerie Bélanger",
                                "  address-1  3 rue Principale", "  address-2  Hull QC  J8X 1A1",
                                "  province   QC", "  account    987654321", "  uic-rate   1.2"}));
  EXPECT_EQ(fileBytes(file),
            "# The employer's details of drive B, for the T4 Summary and the employee copies of "
            "t4slips-return.\n"
            "# One \"name = value\" a line; `t4slips-return employer --drive B` shows and changes "
            "them.\n"
            "name = Boulangerie Bélanger\n"
            "address-1 = 3 rue Principale\n"
            "address-2 = Hull QC  J8X 1A1\n"
            "province = QC\n"
            "account = 987654321\n"
            "uic-rate = 1.2\n");
  std::set<std::string> expected{"T4EMPLYR.TXT"};
  EXPECT_EQ(namesIn(drives / "B"), expected);  // no temporary file left, no T4 file made
}

TEST_F(ReturnTool, MissingDetailsAreNamedInOneMessage) {
  store({abernathy()});
  ASSERT_EQ(tool("employer --name 'Pinecrest Hardware Ltd.'").status, 0);
  // Both commands need the same details and give the same message but for its subject. The first
  // letter of the command is enough to choose between the two wordings.
  for (const char* command : {"summary", "copies --out copies"}) {
    const ToolRun missing = tool(command);
    // Missing details count as wrong usage, status 64, and are found before any output is opened,
    // which the checks after the loop confirm.
    EXPECT_EQ(missing.status, 64) << command;
    const std::string what = command[0] == 's' ? "The summary needs" : "The copies need";
    EXPECT_EQ(missing.err, "t4slips-return: " + what +
                               " the employer's address and the account number, which the "
                               "employer's details of drive A do not hold: give --address and "
                               "--account, or keep them with `t4slips-return employer --drive A "
                               "--address TEXT --account TEXT`\n");
  }
  EXPECT_FALSE(fs::exists(dir.path() / "LST.PRN"));
  EXPECT_FALSE(fs::exists(dir.path() / "copies"));
  // One detail missing is "it".
  const ToolRun one = tool("summary --address '12 Main Street'");
  // The name is kept and the address is given on the command line, so only the account number is
  // left: what is kept and what is given are put together before anything is called missing.
  EXPECT_EQ(one.status, 64);
  EXPECT_EQ(one.err,
            "t4slips-return: The summary needs the account number, which the employer's details "
            "of drive A do not hold: give --account, or keep it with `t4slips-return employer "
            "--drive A --account TEXT`\n");
  // Given on the command line, they are enough.
  EXPECT_EQ(tool("summary --address '12 Main Street' --account 123456789").status, 0);
}

TEST_F(ReturnTool, ADetailsFileThatCannotBeTakenIsNamedLineByLine) {
  store({abernathy()});
  keepEmployer();
  const fs::path file = drives / "A" / "T4EMPLYR.TXT";
  writeFile(file, fileBytes(file) + "acount = 42\r\nuic-rate = 1,4\r\nname = Again\r\n");
  const std::string before = fileBytes(file);
  // The last command would change a detail, yet it must be refused like the others. Writing the
  // file again from what could be read would lose the lines that could not be taken.
  for (const char* command :
       {"summary", "copies --out copies", "employer", "employer --phone 905-555-0100"}) {
    const ToolRun rejected = tool(command);
    // Status 65 stands for data that cannot be taken, as against 64 for a wrong command line: the
    // commands themselves are correct here.
    EXPECT_EQ(rejected.status, 65) << command;
    EXPECT_EQ(rejected.err,
              "t4slips-return: the employer's details cannot be taken:\n"
              "  " +
                  file.string() +
                  ":8: unknown name \"acount\" (the names are name, address-1, "
                  "address-2, address-3, province, account, contact, phone, uic-rate, bn, "
                  "transmitter-bn, extension, email, language)\n"
                  "  " +
                  file.string() +
                  ":9: uic-rate \"1,4\" is not a decimal number such as 1.4 "
                  "(at most 4 decimals)\n"
                  "  " +
                  file.string() + ":10: name is given twice (first on line 3)\n" +
                  "(mend those lines, or remove the file and keep the details again with "
                  "`t4slips-return employer`)\n")
        << command;
  }
  // None of the four runs may mend or shorten the file. The user is told which lines to correct,
  // and they must still be there.
  EXPECT_EQ(fileBytes(file), before);
  EXPECT_FALSE(fs::exists(dir.path() / "LST.PRN"));
}

// A T4 file of 0 bytes (left by a run that stopped as it made the file) is named as such by the
// summary and the copies, with what to do, and nothing is written; an import then makes it a
// whole T4 file, and both run.
TEST_F(ReturnTool, AnEmptyT4FileIsNamedAndAnImportMakesItWhole) {
  // Comes first for a second reason: it creates the folder of drive A, in which the next step
  // writes the empty T4 file.
  keepEmployer();
  const fs::path t4 = drives / "A" / "T4INFMTN.IND";
  writeFile(t4, "");
  const std::string message = "t4slips-return: T4 information file " + t4.string() +
                              " is empty (0 bytes, left by a run that stopped as it made the "
                              "file): it holds no T4; an import or stage 1 on the drive makes it "
                              "a T4 information file, or remove it\n";
  for (const std::string command : {"summary", "copies --out copies"}) {
    const ToolRun result = tool(command);
    // Trouble with the T4 file itself, empty here or in use in the next test, gives status 2,
    // apart from the 64 of usage and the 65 of data.
    EXPECT_EQ(result.status, 2) << command;
    EXPECT_EQ(result.err, message) << command;
  }
  // Neither LST.PRN nor a copies folder may appear: the T4 file is examined before any output is
  // begun.
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"drives", "stderr"}));
  importSample();  // which keeps the drive as it was (no T4) in T4INFMTN.BAK
  EXPECT_EQ(namesIn(drives / "A"),
            (std::set<std::string>{"T4EMPLYR.TXT", "T4INFMTN.BAK", "T4INFMTN.IND"}));
  // The employer's details were kept before the T4 file became whole and must have survived the
  // import, or the summary would stop here for want of them.
  EXPECT_EQ(tool("summary").status, 0);
  EXPECT_EQ(linesOf(tool("copies --out copies").out).front(),  // then those with minor errors
            "made 25 employee copies in copies");
}

TEST_F(ReturnTool, AStageOneRunHoldingTheDriveIsSaidClearly) {
  store({abernathy()});
  keepEmployer();
  // The test itself plays the part of stage 1: it opens the file for update through the same class
  // as store does and keeps it open while the tool runs as a separate process.
  SqliteIndexedFile stage1{DriveMap(drives)};
  stage1.openForUpdate("A:T4INFMTN.IND");
  const std::string held = "t4slips-return: T4 information file " +
                           (drives / "A" / "T4INFMTN.IND").string() +
                           " is in use by another run: a stage-1 run of t4slips holds drive A "
                           "open for changes; leave stage 1 (Q at its menu) and run this again\n";
  for (const char* command : {"summary", "copies --out copies"}) {
    const ToolRun busy = tool(command);
    EXPECT_EQ(busy.status, 2) << command;
    EXPECT_EQ(busy.err, held) << command;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "LST.PRN"));
  EXPECT_FALSE(fs::exists(dir.path() / "copies"));
  // Closing ends the hold, and the same command must then work at once. This shows that the
  // refusals came from the open file and from nothing else on the drive.
  stage1.close();
  EXPECT_EQ(tool("summary").status, 0);
}

// The sample's T4s, as the CSV file gives them: KEY, surname, first name, initial, SIN, gross
// pay, tax.
struct SampleT4 {
  // All are kept as the text of the CSV cells, amounts included, so they can be searched for in
  // the text of a PDF without being converted.
  std::string key, surname, first, initial, sin, gross, tax;
};
// Reads the sample independently of the import program, so the copies are checked against the
// source and not against what was stored. It splits at each comma and knows nothing of quotes, and
// it takes the cells 11 and 12 without a check: the sample's rows must have at least 13 plain
// cells.
std::vector<SampleT4> sampleT4s() {
  std::ifstream in(T4_SAMPLE_CSV);
  std::vector<SampleT4> t4s;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream row(line);
    // An empty cell between two commas is kept as an empty string, so the cells after it do not
    // shift: an employee without an initial still has the SIN in cell 4.
    for (std::string field; std::getline(row, field, ',');) fields.push_back(field);
    t4s.push_back({fields[0], fields[1], fields[2], fields[3], fields[4], fields[11], fields[12]});
  }
  return t4s;
}

TEST_F(ReturnTool, CopiesOfTheSampleOnePagePerEmployee) {
  importSample();
  keepEmployer();
  const ToolRun copies = tool("copies --out copies");
  ASSERT_EQ(copies.status, 0) << copies.err;
  // The copies of the four T4s with minor errors are named with what their checks found.
  EXPECT_EQ(copies.out,
            "made 25 employee copies in copies\n"
            "4 of the copies are of T4s with minor errors:\n"
            "  E0010-Jardine.pdf: no RPP registration number\n"
            "  E0014-Nakamura.pdf: no post code\n"
            "  E0019-Santos.pdf: more UIC insurable earnings than the premiums cover\n"
            "  E0020-Thibodeau.pdf: no address\n");
  EXPECT_EQ(copies.err, "");
  const fs::path folder = dir.path() / "copies";
  // The copies show SINs, so the folder is made open to its owner alone, and further down each
  // file is checked for 0600.
  EXPECT_EQ(modeOf(folder), 0700u);
  const std::set<std::string> names = {
      ".t4slips-copies",       "E0001-Abernathy.pdf", "E0002-Bouchard.pdf",   "E0003-Chen.pdf",
      "E0004-Delorme.pdf",     "E0005-Eriksen.pdf",   "E0006-Fitzgerald.pdf", "E0007-Gagnon.pdf",
      "E0008-Haddad.pdf",      "E0009-Ivanova.pdf",   "E0010-Jardine.pdf",    "E0011-Kowalski.pdf",
      "E0012-Lachance.pdf",    "E0013-MacLeod.pdf",   "E0014-Nakamura.pdf",   "E0015-O-Donnell.pdf",
      "E0016-Pelletier.pdf",   "E0017-Quinlan.pdf",   "E0018-Rasmussen.pdf",  "E0019-Santos.pdf",
      "E0020-Thibodeau.pdf",   "E0021-Underhill.pdf", "E0022-Vasquez.pdf",    "E0023-Whitcombe.pdf",
      "E0024-Yellowhorse.pdf", "E0025-Zelinski.pdf"};
  EXPECT_EQ(namesIn(folder), names);
  const std::vector<SampleT4> t4s = sampleT4s();
  // Makes sure that the loop below really runs for each employee. A sample that could not be
  // opened would give an empty list, and the loop would pass without checking a single copy.
  ASSERT_EQ(t4s.size(), 25u);
  for (const SampleT4& t4 : t4s) {
    // A file name is the KEY, a dash and the surname. E0015 is written out because its surname
    // does not go into the file name as it stands; the other names in the sample do.
    const std::string name = t4.key + "-" + (t4.key == "E0015" ? "O-Donnell" : t4.surname);
    const fs::path pdf = folder / (name + ".pdf");
    EXPECT_EQ(modeOf(pdf), 0600u) << name;
    expectSoundPdf(pdf);
    const Command info = run("pdfinfo " + quoted(pdf.string()));
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << name;
    const std::string text = run("pdftotext " + quoted(pdf.string()) + " -").output;
    // The name is expected as surname, comma, first name, and the initial only where there is one,
    // so that no stray blank is looked for after the first name.
    const std::string person =
        t4.surname + ", " + t4.first + (t4.initial.empty() ? "" : " " + t4.initial);
    // The copy shows the SIN in groups of three: 074267204 would read 074 267 204.
    const std::string sin =
        t4.sin.substr(0, 3) + " " + t4.sin.substr(3, 3) + " " + t4.sin.substr(6);
    // The gross pay and the tax are searched for exactly as the CSV has them, so this also checks
    // that the amounts come through import, storage and printing without a change of cents.
    for (const std::string& wanted :
         {std::string("EMPLOYEE COPY"), std::string("T4 1992"),
          std::string("Pinecrest Hardware Ltd."), std::string("123456789"), person, sin,
          std::string("Employment income (gross pay)\n"), t4.gross, t4.tax, "KEY " + t4.key})
      EXPECT_NE(text.find(wanted), std::string::npos) << name << " lacks " << wanted << "\n"
                                                      << text;
  }
  // Every amount that is not zero is there with its label; zero ones are left out.
  const std::string chen =
      run("pdftotext -layout " + quoted((folder / "E0003-Chen.pdf").string()) + " -").output;
  for (const char* wanted : {"RPP contributions", "2260.00", "Charitable donations", "250.00",
                             "RPP registration number", "0995751", "UIC insurable earnings",
                             "36920.00", "CPP contributions", "696.00", "UIC premiums", "1107.60"})
    EXPECT_NE(chen.find(wanted), std::string::npos) << wanted << "\n" << chen;
  // The labels are searched for and not the amounts: a line whose amount is zero must be missing
  // as a whole, label included.
  for (const char* absent : {"Union dues", "QPP contributions", "Housing", "Commissions"})
    EXPECT_EQ(chen.find(absent), std::string::npos) << absent << "\n" << chen;
  // Goes word by word because a plain search would find "0.00" inside 250.00 and 2260.00, which
  // belong on this copy. Only a word that is exactly 0.00 is a zero amount that should have been
  // left out.
  std::istringstream words(chen);
  for (std::string word; words >> word;) EXPECT_NE(word, "0.00") << chen;
}

TEST_F(ReturnTool, AT4WithSeriousErrorsGetsNoCopyAndTheOthersAreMade) {
  store({abernathy(), tooLargeInsurable()});
  keepEmployer();
  const ToolRun copies = tool("copies --out copies");
  // The good T4 gets its copy although the other is refused, and the status still tells that the
  // batch is not complete.
  EXPECT_EQ(copies.status, 65);
  EXPECT_EQ(
      copies.err,
      "t4slips-return: E0002 Bouchard: serious errors (UIC insurable earnings): no copy made; "
      "correct the T4 in stage 1\n");
  EXPECT_EQ(copies.out, "made 1 employee copy in copies; 1 T4 has serious errors and no copy\n");
  EXPECT_EQ(namesIn(dir.path() / "copies"),
            (std::set<std::string>{".t4slips-copies", "E0001-Abernathy.pdf"}));
  // Asked for alone, it is refused and nothing is made.
  const ToolRun one = tool("copies --out other --key E0002");
  // With --key the refused T4 is the only one asked for. The result is the same status 65, but no
  // folder is left behind.
  EXPECT_EQ(one.status, 65);
  EXPECT_FALSE(fs::exists(dir.path() / "other"));
}

// A T4 that lacks a SIN, an address and a post code, and whose tax is missing: minor errors
// only, so it gets its copy.
T4InformationRecord lackingMuch() {
  // The SIN, the address, the post code and the tax are left out on purpose: the message about
  // this copy names exactly these four. The surname must stay, since a T4 without one gets no copy
  // at all.
  return t4Record({{t4_record::Key, "E0003"},
                   {t4_record::Surname, "Chen"},
                   {t4_record::FirstName, "Wei"},
                   {t4_record::GrossPay, "000100000"},
                   {t4_record::UicPremiums, "0003000"},
                   {t4_record::UicInsurable, "000100000"},
                   {t4_record::CanadaPension, "0002000"}});
}

// --one-file: one PDF of the copies made, a page each in KEY order, mode 0600, with the copies
// of T4s with minor errors named by their page; a T4 with serious errors gets no page. Alone
// with --key, one page. A file of them goes only into a folder of the user's that no one else
// may write to, and none is written when no copy is made.
TEST_F(ReturnTool, OneFileHoldsEveryCopyAPageEachInKeyOrder) {
  // Stored in the order E0003, E0002, E0001, so that pages in KEY order can only come from reading
  // by KEY and not from the order of storing.
  store({lackingMuch(), tooLargeInsurable(), abernathy()});
  keepEmployer();
  const ToolRun copies = tool("copies --one-file all.pdf");
  EXPECT_EQ(copies.status, 65);
  EXPECT_EQ(copies.err,
            "t4slips-return: E0002 Bouchard: serious errors (UIC insurable earnings): no copy made; "
            "correct the T4 in stage 1\n");
  // Chen is E0003 but stands on page 2: E0002 got no page, and the number given must be the page
  // in the file so that the reader can find it.
  EXPECT_EQ(copies.out,
            "made 2 employee copies in all.pdf, one page each; 1 T4 has serious errors and no "
            "copy\n"
            "1 of the copies is of a T4 with minor errors:\n"
            "  page 2, E0003 Chen: no SIN, no address, no post code and no tax deducted\n");
  const fs::path pdf = dir.path() / "all.pdf";
  EXPECT_EQ(modeOf(pdf), 0600u);
  // qpdf reads through the structure of the file and returns a status other than 0 when it finds
  // damage, which would also show if pages had been joined wrongly.
  EXPECT_EQ(run("qpdf --check " + quoted(pdf.string()) + " >/dev/null").status, 0);
  EXPECT_NE(run("pdfinfo " + quoted(pdf.string())).output.find("Pages:           2\n"),
            std::string::npos);
  // Extracts the text of one page only, with the first and the last page set to the same number. A
  // name found this way is known to be on that page and not merely somewhere in the file.
  const auto page = [&](int n) {
    const std::string number = std::to_string(n);
    return run("pdftotext -f " + number + " -l " + number + " " + quoted(pdf.string()) + " -")
        .output;
  };
  EXPECT_NE(page(1).find("Abernathy, Claire M"), std::string::npos) << page(1);
  EXPECT_NE(page(1).find("KEY E0001"), std::string::npos) << page(1);
  EXPECT_NE(page(2).find("Chen, Wei"), std::string::npos) << page(2);
  EXPECT_NE(page(2).find("KEY E0003"), std::string::npos) << page(2);
  // Unlike the folder of copies, a single file has no .t4slips-copies list beside it, and no
  // temporary file may remain either.
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"all.pdf", "drives", "stderr"}));

  const ToolRun one = tool("copies --one-file one.pdf --key E0001");
  EXPECT_EQ(one.status, 0) << one.err;
  // With only E0001 asked for, the serious errors of E0002 play no part: no message, no remark in
  // the report, and status 0.
  EXPECT_EQ(one.out, "made 1 employee copy in one.pdf, one page each\n");
  EXPECT_NE(run("pdfinfo " + quoted((dir.path() / "one.pdf").string())).output.find(
                "Pages:           1\n"),
            std::string::npos);

  // To standard output (a pipe to a printer), the file alone goes there; what was done is said
  // on standard error.
  const ToolRun piped = tool("copies --one-file /dev/stdout --key E0001");
  EXPECT_EQ(piped.status, 0) << piped.err;
  // The first and the last bytes must belong to the PDF. A line of report before or after it would
  // end up in the document, which is why the report goes to standard error in this case.
  EXPECT_TRUE(piped.out.starts_with("%PDF-")) << piped.out.substr(0, 20);
  EXPECT_TRUE(piped.out.ends_with("%%EOF\n"));
  EXPECT_EQ(piped.err, "made 1 employee copy in /dev/stdout, one page each\n");

  // The permissions are set in a step of their own because the mode of a new folder is cut down by
  // the umask, and the message expected below names 0777.
  fs::create_directory(dir.path() / "shared");
  fs::permissions(dir.path() / "shared", fs::perms::all);
  const ToolRun open = tool("copies --one-file shared/all.pdf");
  // Both things are reported, first the T4 that gets no copy and then the folder. The status is
  // that of the refused folder, 64, and not the 65 of the T4.
  EXPECT_EQ(open.status, 64);
  EXPECT_EQ(open.err,
            "t4slips-return: E0002 Bouchard: serious errors (UIC insurable earnings): no copy "
            "made; correct the T4 in stage 1\n"
            "t4slips-return: shared may be written by others (mode 0777): the copies hold "
            "SINs, so they are made only in a folder of yours that no one else may write to; "
            "make it so with `chmod 700 shared`, or give a new folder\n");
  EXPECT_TRUE(fs::is_empty(dir.path() / "shared"));

  // Drive B holds nothing but a T4 with serious errors. This is the case in which there would be a
  // file without pages, and the tool must write none and say so.
  store({tooLargeInsurable()}, 'B');
  ASSERT_EQ(tool("employer --drive B " + EmployerOptions).status, 0);
  const ToolRun none = tool("copies --drive B --one-file none.pdf");
  EXPECT_EQ(none.status, 65);
  EXPECT_EQ(none.out,
            "made no employee copy, so none.pdf was not written; 1 T4 has serious errors and no "
            "copy\n");
  EXPECT_FALSE(fs::exists(dir.path() / "none.pdf"));
}

TEST_F(ReturnTool, TheCopiesFolderKeepsToWhatTheProgramMade) {
  importSample();
  keepEmployer();
  const fs::path folder = dir.path() / "copies";
  fs::create_directory(folder);
  // The letter stands for something of the user's own. Its contents are compared later, as it must
  // survive each of the runs below unchanged.
  writeFile(folder / "letter.txt", "my own");
  const ToolRun refused = tool("copies --out copies");
  EXPECT_EQ(refused.status, 64);
  EXPECT_EQ(refused.err,
            "t4slips-return: copies holds 1 file that t4slips-return did not make "
            "(letter.txt): give a new or empty folder, or --replace to make the "
            "copies beside them\n");
  // The refusal comes before any writing: neither a copy nor the list has been added to the
  // folder.
  EXPECT_EQ(namesIn(folder), std::set<std::string>{"letter.txt"});

  ASSERT_EQ(tool("copies --out copies --replace").status, 0);
  // With --replace the copies are made beside the foreign file. The option gives no leave to
  // remove it.
  EXPECT_EQ(namesIn(folder).size(), 27u);  // 25 copies, the list and the letter
  EXPECT_EQ(fileBytes(folder / "letter.txt"), "my own");

  // One copy again, alone: the others stay; and a run of all of them after a T4 is gone
  // removes its copy. The letter stays, and with it the need for --replace.
  EXPECT_EQ(tool("copies --out copies --key E0003").status, 64);
  const ToolRun one = tool("copies --out copies --key e0003 --replace");
  EXPECT_EQ(one.status, 65);  // KEYs are not upper-cased: there is no e0003
  EXPECT_EQ(one.err, "t4slips-return: there is no T4 with KEY e0003 on drive A\n");
  // Chen's copy exists already and is made anew, so it is not reported as removed. The copies of
  // the other employees are not touched, although this run made none of them.
  const ToolRun chen = tool("copies --out copies --key E0003 --replace");
  EXPECT_EQ(chen.status, 0) << chen.err;
  EXPECT_EQ(chen.out, "made 1 employee copy in copies\n");
  {
    // Takes Chen's T4 out of the drive directly. The block closes the file again before the next
    // run, which could not read a drive held open for update.
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate("A:T4INFMTN.IND");
    ASSERT_TRUE(file.remove("E0003").ok());
    file.close();
  }
  const ToolRun again = tool("copies --replace --out copies");
  EXPECT_EQ(again.status, 0) << again.err;
  // A copy is removed when the program itself made it earlier and its T4 now gets none, so no
  // outdated slip stays among the new ones. The letter is not the program's, so it is neither
  // counted nor removed.
  EXPECT_EQ(linesOf(again.out).front(),  // then the copies with minor errors
            "made 24 employee copies in copies; removed 1 earlier copy of T4s that "
            "got none this time");
  EXPECT_FALSE(fs::exists(folder / "E0003-Chen.pdf"));
  EXPECT_TRUE(fs::exists(folder / "letter.txt"));
}

// SIGINT while the copies are made: status 130, the copies made so far whole, nothing half
// written left behind.
TEST_F(ReturnTool, AnInterruptLeavesOnlyWholeCopies) {
  // The number is large so that the run is still busy when the signal arrives. With a few T4s it
  // could be over before the twentieth copy is noticed.
  const std::vector<T4InformationRecord> many = numberedAbernathies(2000);
  store(many);
  keepEmployer();
  // These strings are held in variables because argv below only points into them: they must live
  // until the child is started. The casts are needed as posix_spawn takes char pointers, though it
  // does not change the text.
  const std::string program = T4SLIPS_RETURN;
  const std::string drivesOption = "--drives=" + drives.string();
  const std::string out = "--out=" + (dir.path() / "copies").string();
  std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                             const_cast<char*>(drivesOption.c_str()), const_cast<char*>("copies"),
                             const_cast<char*>(out.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Sends the child's standard error to a file, so its one message can be compared after it has
  // ended. The helper tool cannot be used here: it hands back a finished run, and this test needs
  // the process while it is running.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (dir.path() / "err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Counts the finished copies. Temporary files have a further ending after .pdf, so their
  // extension differs and they are not counted.
  const auto madeSoFar = [&] {
    std::size_t count = 0;
    std::error_code error;
    // The folder may not exist yet when the counting begins, and files come and go during it. With
    // an error code both cases simply end the count instead of throwing an exception.
    for (fs::directory_iterator entry(dir.path() / "copies", error), end; !error && entry != end;
         entry.increment(error))
      count += entry->path().extension() == ".pdf";
    return count;
  };
  // Waits for 20 copies, at most 500 times 10 milliseconds, about 5 seconds. If they are not there
  // by then the signal is sent anyway, and the lower bound at the end of the test reports it.
  for (int wait = 0; wait < 500 && madeSoFar() < 20; ++wait)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ::kill(child, SIGINT);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The program must end by itself after cleaning up. Being ended by the signal would mean that
  // nothing was tidied, and the status would then not be an exit code at all.
  ASSERT_TRUE(WIFEXITED(status));
  // 130 is 128 plus 2, the number of SIGINT, as shells report an interrupted command.
  EXPECT_EQ(WEXITSTATUS(status), 130);
  EXPECT_EQ(fileBytes(dir.path() / "err"), "t4slips-return: interrupted (SIGINT)\n");
  std::size_t whole = 0;
  for (const std::string& name : namesIn(dir.path() / "copies")) {
    if (name == ".t4slips-copies") continue;
    // The list was skipped just above, so any other name that begins with a point is a temporary
    // file that the program should have removed before it ended.
    EXPECT_NE(name.front(), '.') << "left behind: " << name;
    expectSoundPdf(dir.path() / "copies" / name);
    const Command info =
        run("pdfinfo " + quoted((dir.path() / "copies" / name).string()) + " 2>&1");
    EXPECT_NE(info.output.find("Pages:           1\n"), std::string::npos) << name;
    ++whole;
  }
  // The lower bound shows that the copies finished before the signal were kept, the upper one that
  // the signal really cut the run short. Outside these bounds the checks above would prove little.
  EXPECT_GE(whole, 20u);
  EXPECT_LT(whole, 2000u);
  // What was made is the program's: the next run takes the folder without --replace.
  EXPECT_EQ(tool("copies --out copies --key K0000").status, 0);
}

// The copies hold SINs: their folder is used only when it is the user's and no one else may
// write to it, and an entry named as a copy or as the list must be a regular file of the
// user's; otherwise the run is refused (status 64) with what to do, before anything is
// written, and what was planted stays as it was: nothing is written through a FIFO or a link.
TEST_F(ReturnTool, TheCopiesGoOnlyIntoAFolderOfTheUsersThatNoOneElseMayWriteTo) {
  store({abernathy()});
  keepEmployer();
  // Any user other than the one running the test will do. The number appears again in the message
  // expected for the folder of another user.
  constexpr uid_t OtherUser = 65534;
  const fs::path folder = dir.path() / "copies";
  const fs::path victim = dir.path() / "victim.txt";
  const std::string copy = "E0001-Abernathy.pdf";
  const std::string why =
      ": the copies hold SINs, so they are made only in a folder of yours that no one else may "
      "write to; ";
  // Names the copy as one the program made. In a folder that cannot be relied on, such a list
  // would be a way to pass off a planted entry as the program's own, so most cases write it.
  const auto plantedList = [&] {
    writeFile(folder / ".t4slips-copies", copy + "\n");
  };
  const struct {
    const char* what;
    bool needsRoot;
    // A function and not a finished state, because each case starts from a newly made folder. An
    // assertion that fails in it leaves only the function; the rest of the case still runs.
    std::function<void()> plant;  // in the folder, made with mode 0700
    std::string options;
    std::string message;
  } cases[] = {
      {"another user's folder", true,
       [&] {
         plantedList();
         // Giving a folder or a file away takes root's rights, which is why this case is marked
         // and passed over for other users.
         ASSERT_EQ(::chown(folder.c_str(), OtherUser, OtherUser), 0);
       },
       "", "copies belongs to another user (uid 65534)" + why +
               "give a folder of your own, or a new one (made with mode 0700)"},
      {"a folder anyone may write to, with a FIFO named as a copy", false,
       [&] {
         plantedList();
         // Writing to a FIFO would block until someone reads it, or hand the SINs to whoever does.
         // The run must be refused without opening it.
         ASSERT_EQ(::mkfifo((folder / copy).c_str(), 0666), 0);
         fs::permissions(folder, fs::perms::all);
       },
       "", "copies may be written by others (mode 0777)" + why +
               "make it so with `chmod 700 copies`, or give a new folder"},
      {"a folder its group may write to", false, [&] { fs::permissions(folder, fs::perms(0770)); },
       "--replace", "copies may be written by others (mode 0770)" + why +
                        "make it so with `chmod 700 copies`, or give a new folder"},
      {"a FIFO named as a copy", false,
       [&] { ASSERT_EQ(::mkfifo((folder / copy).c_str(), 0600), 0); }, "--replace",
       "copies holds " + copy +
           ", which is a FIFO, not a file of yours: a copy is never written through it or in "
           "its place; remove it, or give a new folder"},
      {"a link named as a copy in a planted list", false,
       [&] {
         // The link leads to the victim file. A program that opened the name and wrote would
         // overwrite that file, which the comparison of its contents after the run would show.
         plantedList();
         fs::create_symlink(victim, folder / copy);
       },
       "", "copies holds " + copy +
               ", which is a symbolic link, not a file of yours: a copy is never written "
               "through it or in its place; remove it, or give a new folder"},
      {"another user's list", true,
       [&] {
         // Here the folder is the user's own and only the list belongs to someone else. Its
         // contents must then not be believed, although the folder itself is in order.
         plantedList();
         ASSERT_EQ(::chown((folder / ".t4slips-copies").c_str(), OtherUser, OtherUser), 0);
       },
       "", "copies holds .t4slips-copies, which is a file of another user, not a file of "
           "yours: a copy is never written through it or in its place; remove it, or give a "
           "new folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The effective user decides, since that is what chown checks. The case is reported as
    // skipped, so a run without root does not look as if it had covered everything.
    if (c.needsRoot && ::geteuid() != 0) {
      std::printf("skipped %s: needs root, to give a file to another user\n", c.what);
      continue;
    }
    writeFile(victim, "the user's own file");
    fs::create_directory(folder);
    // Set explicitly, as the mode a new folder gets depends on the umask. Each case must start
    // from 0700, so that only what it plants can be the cause of the refusal.
    fs::permissions(folder, fs::perms::owner_all);
    c.plant();
    // The names and the mode are noted after planting and before the run. The folder must show the
    // same ones afterwards: the tool neither removes what it refuses nor corrects the mode by
    // itself.
    const std::set<std::string> planted = namesIn(folder);
    const unsigned mode = modeOf(folder);
    const ToolRun copies = tool("copies --out copies " + c.options);
    EXPECT_EQ(copies.status, 64);
    EXPECT_EQ(copies.err, "t4slips-return: " + c.message + "\n");
    EXPECT_EQ(copies.out, "");
    EXPECT_EQ(namesIn(folder), planted);
    EXPECT_EQ(modeOf(folder), mode);
    EXPECT_EQ(fileBytes(victim), "the user's own file");
    // The status is taken of the entry itself and not of what a link leads to. Otherwise the link
    // to the victim would count as a regular file, and the check could not tell it from a copy
    // written in its place.
    if (planted.contains(copy)) {
      EXPECT_FALSE(fs::is_regular_file(fs::symlink_status(folder / copy)));
    }
    // Clears the folder for the next case. For the link only the link goes, not the file it leads
    // to.
    fs::remove_all(folder);
  }
  // A folder made private again is taken: a list of its owner's is believed there.
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::all);
  // The same list as in the refused cases is planted while the folder is open to all. After the
  // chmod it is accepted, so what the tool goes by is the state of the folder at the time of the
  // run.
  plantedList();
  ASSERT_EQ(tool("copies --out copies").status, 64);
  // Runs the very command that the refusal recommends, to show that following the advice is
  // enough.
  ASSERT_EQ(run("chmod 700 " + quoted(folder.string())).status, 0);
  const ToolRun mended = tool("copies --out copies");
  EXPECT_EQ(mended.status, 0) << mended.err;
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{".t4slips-copies", copy}));
}

// A SIGKILL at each stage of the copies' batch: while the first copies are written under
// their temporary names, while they are flushed and renamed, in a later batch, and while the
// list is written after the last. Each leaves only whole copies under their names, each named
// in the list; the next run is not refused for what the kill left: it removes the temporary
// files and makes every copy.
TEST_F(ReturnTool, AKillAtEachStageOfTheCopiesLeavesWholeCopiesAndTheNextRunMakesThemAll) {
  // More than the 70 copies that the third stage waits for, so that its kill falls inside the work
  // and not after it.
  constexpr int T4s = 100;
  const std::vector<T4InformationRecord> many = numberedAbernathies(T4s);
  store(many);
  keepEmployer();
  const fs::path folder = dir.path() / "copies";
  // A temporary name is a point, the final name, then .t4slips- and a random part. The search
  // starts at position 1 so that the list, .t4slips-copies, which has the mark at position 0, is
  // not taken for one. The list's own temporary file, which begins with two points, is recognised.
  const auto isTemporary = [](const std::string& name) {
    return name.front() == '.' && name.find(".t4slips-", 1) != std::string::npos;
  };
  // Each row names a moment by what can be seen in the folder: a temporary file is noticed when it
  // is created, a finished copy when it is renamed to its final name. No cooperation from the
  // program is needed.
  const struct {
    const char* what;
    std::uint32_t event;
    std::function<bool(const std::string&)> named;
    // Tells apart moments that look the same. A copy renamed for the first time and for the 70th
    // time are two stages, and the list's temporary file is waited for twice, as the row wants the
    // one written after the last copy.
    int count;  // the event for the count-th name so
  } stages[] = {
      {"a copy written under its temporary name", IN_CREATE,
       [&](const std::string& name) { return isTemporary(name) && name.find(".pdf.") != std::string::npos; },
       1},
      {"the first copy flushed and renamed", IN_MOVED_TO,
       [](const std::string& name) { return name.ends_with(".pdf"); }, 1},
      {"a copy of a later batch renamed", IN_MOVED_TO,
       [](const std::string& name) { return name.ends_with(".pdf"); }, 70},
      {"the list written after the last copy", IN_CREATE,
       [](const std::string& name) { return name.starts_with("..t4slips-copies.t4slips-"); }, 2},
  };
  // Added up over the stages, because a kill may fall at a moment when no temporary file exists.
  // At least one must be seen in all, or the removal would not have been tested.
  std::size_t temporariesLeft = 0;
  for (const auto& stage : stages) {
    SCOPED_TRACE(stage.what);
    fs::create_directory(folder);
    fs::permissions(folder, fs::perms::owner_all);
    // The watch is set up before the program starts, on a folder made beforehand. Events that
    // happen earlier than the watch are not reported, and the count would be wrong.
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, folder.c_str(), IN_CREATE | IN_MOVED_TO), 0);
    const std::string program = T4SLIPS_RETURN;
    const std::string drivesOption = "--drives=" + drives.string();
    const std::string out = "--out=" + folder.string();
    std::vector<char*> argv = {const_cast<char*>(program.c_str()),
                               const_cast<char*>(drivesOption.c_str()),
                               const_cast<char*>("copies"), const_cast<char*>(out.c_str()),
                               nullptr};
    pid_t child = 0;
    // Started directly, as in the test of the interrupt, because the process number is needed for
    // the kill.
    ASSERT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    int seen = 0;
    // Aligned for the event structure, since the events are read in place from this buffer and not
    // copied out of it.
    alignas(inotify_event) char buffer[16384];
    while (seen < stage.count) {
      pollfd ready{watch, POLLIN, 0};
      // Waits at most 10 seconds for the next event. On a timeout the loop ends and the child is
      // still killed and waited for below; only then does the test fail for not having reached the
      // stage.
      if (::poll(&ready, 1, 10000) != 1) break;
      const ssize_t got = ::read(watch, buffer, sizeof buffer);
      // One read can bring several events of different lengths. The inner condition stops at the
      // wanted one, so that the kill follows without handling the rest.
      for (ssize_t at = 0; at < got && seen < stage.count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        // The order of the tests matters: the name may be looked at only when len is above 0, as
        // an event can come without one.
        if ((event->mask & stage.event) != 0 && event->len > 0 && stage.named(event->name))
          ++seen;
        // The name follows the fixed part and len includes its padding, so the two together lead
        // to the start of the next event.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting also makes sure that the process is gone before the folder is examined, so that no
    // file changes during the checks.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(watch);
    ASSERT_EQ(seen, stage.count) << "the stage was not reached";
    // If the program finished on its own before the kill arrived, the folder would hold a complete
    // run, and the checks below would say nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before the kill, status " << status;

    const std::string list = fileBytes(folder / ".t4slips-copies");
    for (const std::string& name : namesIn(folder)) {
      if (name == ".t4slips-copies") continue;
      // Temporary files are allowed at this point: a process that is killed cannot clean up. They
      // are only counted, and the next run has to deal with them.
      if (isTemporary(name)) {
        ++temporariesLeft;
        continue;
      }
      const std::string bytes = fileBytes(folder / name);
      // Looks for the end mark in the last 8 bytes, where "%%EOF" and a line break take 6. A copy
      // cut short would lack it. For a file of 8 bytes or fewer the search starts at 0, as the
      // subtraction would wrap around.
      EXPECT_NE(bytes.find("%%EOF", bytes.size() > 8 ? bytes.size() - 8 : 0), std::string::npos)
          << name << " is not whole";
      // The breaks on both sides make it a whole line of the list, so a name that is only part of
      // a longer one does not count. It also means that the list must have some line ahead of its
      // first name.
      EXPECT_NE(list.find("\n" + name + "\n"), std::string::npos) << name << " is not listed";
    }
    const ToolRun again = tool("copies --out copies");
    EXPECT_EQ(again.status, 0) << again.err;
    // Compared whole: there is no remark about earlier copies removed, because each T4 gets its
    // copy again, and --replace was not needed for what the kill left.
    EXPECT_EQ(again.out, "made 100 employee copies in copies\n");
    const std::set<std::string> names = namesIn(folder);
    // 101 names, the 100 copies and the list. A temporary file that was not removed would make the
    // number larger.
    EXPECT_EQ(names.size(), static_cast<std::size_t>(T4s) + 1);
    EXPECT_TRUE(names.contains(".t4slips-copies"));
    for (const std::string& name : names)
      EXPECT_TRUE(name == ".t4slips-copies" || (name.starts_with("K") && name.ends_with(".pdf")))
          << name;
    fs::remove_all(folder);
  }
  EXPECT_GE(temporariesLeft, 1u) << "no kill left a temporary file for the next run to remove";
}

// The temporary files that kills left of the employer's details and of the printings of a
// summary to a PDF file (the file, its numbered and its partial files) are removed by the
// next run of the command: only those of its own files, in the folder it writes to.
TEST_F(ReturnTool, TheTemporaryFilesThatAKillLeftAreRemovedByTheNextRun) {
  store({abernathy()});
  keepEmployer();
  // Each command is given leftovers of its own files and similar names that are not. The random
  // part has six characters in the names to be removed; ".summary.pdf.t4slips-short" has five and
  // must stay, as must the backup, which lacks the mark.
  const struct {
    const char* what;
    std::string command;
    fs::path folder;
    std::vector<std::string> left;  // by kills, removed
    std::vector<std::string> kept;  // of other files, kept
  } cases[] = {
      {"the employer's details", "employer --contact 'Jane Doe'", drives / "A",
       {".T4EMPLYR.TXT.t4slips-k1ll3d"},
       {".T4FILED.IND.t4slips-k1ll3d"}},
      {"a summary to a PDF file", "summary --printer pdf:summary.pdf", dir.path(),
       {".summary.pdf.t4slips-k1ll3d", ".summary-2.pdf.t4slips-k1ll3d",
        ".summary.partial.pdf.t4slips-k1ll3d", ".summary-3.partial.pdf.t4slips-Zz0042"},
       {".other.pdf.t4slips-k1ll3d", ".summary.pdf.t4slips-short", ".summary.pdf.backup"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : c.left) writeFile(c.folder / name, "part of a file");
    for (const std::string& name : c.kept) writeFile(c.folder / name, "another file");
    // Taken after both kinds are written, so the expected result is this set without the
    // leftovers. Anything else that disappears or appears is a failure.
    const std::set<std::string> before = namesIn(c.folder);
    const ToolRun result = tool(c.command);
    EXPECT_EQ(result.status, 0) << result.err;
    std::set<std::string> expected = before;
    for (const std::string& name : c.left) expected.erase(name);
    // The second command also makes its PDF, a new name in the folder. The first only writes the
    // details file again, which is there already.
    if (c.folder == dir.path()) expected.insert("summary.pdf");
    EXPECT_EQ(namesIn(c.folder), expected);
    // Being listed is not enough: the files that belong to others must also have kept their
    // contents.
    for (const std::string& name : c.kept) EXPECT_EQ(fileBytes(c.folder / name), "another file");
  }
}

// The output service writes nothing into the drives folder, which holds the T4 files: neither
// a printer file nor the copies' folder may be there. The employer's details are the drive's
// own, kept beside its T4 file.
TEST_F(ReturnTool, NoOutputGoesIntoTheDrivesFolder) {
  store({abernathy()});
  keepEmployer();
  const ToolRun printer = tool("summary --printer " + quoted((drives / "A" / "x.prn").string()));
  EXPECT_EQ(printer.status, 64);
  // Both messages name the file that would have been written and the reason, so the user can see
  // which option to change.
  EXPECT_EQ(printer.err, "t4slips-return: will not write the printer output " +
                             (drives / "A" / "x.prn").string() + ": it is in the drives folder " +
                             drives.string() + ", which holds the T4 information files\n");
  const ToolRun copies = tool("copies --out " + quoted((drives / "copies").string()));
  EXPECT_EQ(copies.status, 64);
  // For the copies it is the list that is named, not the folder: it is the file that the check is
  // made for.
  EXPECT_EQ(copies.err, "t4slips-return: will not write the list of the copies " +
                            (drives / "copies" / ".t4slips-copies").string() +
                            ": it is in the drives folder " + drives.string() +
                            ", which holds the T4 information files\n");
  EXPECT_EQ(namesIn(drives / "A"), (std::set<std::string>{"T4EMPLYR.TXT", "T4INFMTN.IND"}));
  // Only drive A is there, so the copies folder was not created and then left empty after the
  // refusal.
  EXPECT_EQ(namesIn(drives), (std::set<std::string>{"A"}));
}

TEST_F(ReturnTool, BadUsageIsRefusedBeforeAnythingIsDone) {
  const struct {
    // Shell words, as for tool. The row with printf uses this: the shell puts a real escape
    // character into the name, and the message must show it as \x1B and not send it to the
    // terminal.
    std::string args;
    std::string message;
  } cases[] = {
      {"", "no command: employer, summary, copies, xml, filed or changes"},
      {"return", "unknown command return: employer, summary, copies, xml, filed or changes"},
      {"--drive A summary",
       "--drive is an option of a command: give it after employer, "
       "summary, copies, xml, filed or changes"},
      {"changes --reference X1", "--reference is not an option of changes"},
      {"changes --name N", "--name is not an option of changes"},
      {"filed --out x", "--out is not an option of filed"},
      {"changes --amended", "--amended is not an option of changes"},
      {"filed --note N", "--note is not an option of filed"},
      {"filed --reference 'A B'",
       "--reference \"A B\" is not 1 to 8 letters and digits"},
      {"summary --drives x", "--drives goes before the command word"},
      {"employer --remitted 5", "--remitted is not an option of employer"},
      {"summary --out x", "--out is not an option of summary"},
      {"copies", "copies needs --out FOLDER, the folder the copies are made in, or --one-file FILE"},
      {"copies --out x --one-file y.pdf", "copies takes --out FOLDER or --one-file FILE, not both"},
      {"copies --one-file y.pdf --replace",
       "--replace is for the files of --out FOLDER; --one-file FILE is replaced whole as it is"},
      {"copies --out x --printer y", "--printer is not an option of copies"},
      {"summary extra", "summary takes options only, not \"extra\""},
      {"summary --drive AB", "--drive takes one drive letter, not \"AB\""},
      {"summary --drive 1", "--drive takes one drive letter, not \"1\""},
      {"summary --remitted 1,000.00",
       "--remitted takes an amount such as 41350.27 (digits, a "
       "point and 2 decimals at most, no sign or comma), not "
       "\"1,000.00\""},
      {"summary --remitted -5",
       "--remitted takes an amount such as 41350.27 (digits, a point "
       "and 2 decimals at most, no sign or comma), not \"-5\""},
      {"summary --printer pdf:", "the printer target pdf: names no PDF file after it"},
      {"summary --printer '| '", "the printer target |  names no command after |"},
      {"employer --uic-rate 14",
       "--uic-rate \"14\" is not a rate above 0 and at most 1.4 (the "
       "full rate of 1992; a reduced rate is lower)"},
      {"employer --province Ontari",
       "--province \"Ontari\" is not a province or territory of 1992: one of AB BC MB NB NF NS "
       "NT ON PE QC SK YT (Newfoundland is NF), a form such as Ont., B.C. or P.E.I., or the "
       "full name"},
      {"employer --phone 555-0100",
       "--phone \"555-0100\" is not a telephone number of an area code and 7 digits, such as "
       "905-555-0100"},
      {"employer --bn 123456789RP0001",
       "--bn \"123456789RP0001\" is not a business number: the check digit of its first 9 "
       "digits does not hold"},
      {"employer --email payroll", "--email \"payroll\" is not an e-mail address such as "
                                   "payroll@example.ca"},
      {"employer --language D", "--language \"D\" is not E (English) or F (French)"},
      {"xml", "xml needs --out FILE, the file the return is written to"},
      {"xml --out x --reference 2027-01", "--reference \"2027-01\" is not 1 to 8 letters and digits"},
      {"xml --out x --key E0001", "--key is not an option of xml"},
      {"employer --name \"$(printf 'A\\033[2J')\"",
       "--name \"A\\x1B[2J\" holds the control character \\x1B"},
      {"employer --address 1 --address 2 --address 3 --address 4",
       "--address is given 4 times: an address has at most 3 lines"},
      {"copies --out x --key ABCDEF",
       "--key takes a KEY of at most 5 characters, not "
       "\"ABCDEF\""},
      {"employer --name", "option --name needs a value"},
  };
  for (const auto& c : cases) {
    const ToolRun bad = tool(c.args);
    // The drives are empty in this test, so a command that looked for T4s or kept details first
    // would end differently. Status 64 with this message shows that the arguments are examined
    // before that.
    EXPECT_EQ(bad.status, 64) << c.args;
    EXPECT_EQ(bad.err, "t4slips-return: " + c.message +
                           "\nTry 't4slips-return --help' for more information.\n")
        << c.args;
    // Nothing may go to standard output, which a caller could be passing on to a printer or a
    // file.
    EXPECT_EQ(bad.out, "") << c.args;
  }
  // Several rows are employer commands, which would create the drives folder when they keep
  // something. One wrong value must stop the command before that.
  EXPECT_FALSE(fs::exists(drives));
  EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"stderr"});
}

}  // namespace
}  // namespace t4::testing
