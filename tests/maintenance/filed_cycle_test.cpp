// The cycle after a return is filed, on the real programs: the sample imported by t4slips-csv
// and recorded as filed by t4slips-return, with its original copies made, then changed in
// stage 1 through the scripted terminal on the same drive; `changes` lists what stage 1 did, the
// copies of the amended and of the additional return are made beside the originals with their
// marks, the amended summary is printed with the totals of the return as it now stands,
// `filed --amended` records the new state, and `changes` then finds nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/maintenance_fixture.h"
#include "support/pdf_check.h"
#include "support/return_samples.h"
#include "support/tool_run.h"

namespace t4::testing {
namespace {

namespace fs = std::filesystem;

// A new T4 that passes every check, as typed on the entry screen.
const Typing NewT4 = {
    {"Surname", "MACDONALD"}, {"Address1", "12 ELM STREET"}, {"FirstName", "ANNE"},
    {"Address2", "TORONTO ONT"}, {"SecondInitial", "M"},      {"Sin", "987654321"},
    {"PostCode", "M5V2T6"},      {"GrossPay", "1234.5"},      {"Tax", "100"},
    {"CanadaPension", "20.5"},   {"UicPremiums", "30"},       {"UicInsurable", "1000"},
};

enum class Act { Change, Delete, Add };
struct Action {
  Act act;
  std::string key;
  Typing typing;  // change and add
};

// A copy made after filing: its file in the copies' folder, the mark at the top of its page,
// and what the text of the page holds and does not.
struct MarkedCopy {
  std::string file;
  std::string mark;
  std::vector<std::string> shows;
  std::vector<std::string> lacks;
};

struct CycleCase {
  std::string name;
  bool filed;  // the sample is recorded as filed before stage 1
  std::vector<Action> actions;
  std::vector<std::string> changes;     // what `changes` says, its last line the counts
  std::vector<MarkedCopy> amended;      // what `copies --amended` makes (none: it refuses)
  std::vector<MarkedCopy> additional;   // what `copies --additional` makes
  std::vector<std::string> summary;     // the amended summary's lines of the return
  friend void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }
};

const std::string Since = "since the return filed on ";

// The amended summary of the sample, as printed with --remitted 200000 (the figures of the
// return's lines after the page's top, the employer and the heading), worked out by hand from
// the sample's column sums (gross pay 816241.50, CPP 14699.90, UIC 21943.55, tax 136233.00):
// - E0001's gross pay made 39000.00 and E0002 (29875.50 gross, 640.21 CPP, 896.27 UIC, 3967.00
//   tax) deleted; the added E0030 is not in it: 24 T4s, gross 816241.50 + 550.00 - 29875.50 =
//   786916.00, CPP 14059.69, UIC 21047.28 (x 1.4 = 29466.192, 29466.19), tax 132266.00; line 80
//   14059.69 x 2 + 21047.28 + 29466.19 + 132266.00 = 210898.85, 10898.85 above the remittances;
// - E0003's tax made 7000.00 (815.00 less): 25 T4s, tax 135418.00, line 80 29399.80 + 21943.55
//   + 30720.97 + 135418.00 = 217482.32, 17482.32 above the remittances.
std::vector<std::string> summaryLines(const std::string& slips, const std::string& gross,
                                      const std::string& cpp, const std::string& uic,
                                      const std::string& employerUic, const std::string& tax,
                                      const std::string& deductions, const std::string& due) {
  const auto line = [](std::string label, const std::string& amount) {
    label.resize(78 - amount.size(), ' ');
    return label + amount;
  };
  return {line("   88   Number of T4 slips", slips),
          line("   14   Employment income (gross pay)", gross),
          line("   16   Employees' CPP contributions", cpp),
          line("   27   Employer's CPP contributions", cpp),
          line("   18   Employees' UIC premiums", uic),
          line("   19   Employer's UIC premiums (1.4 x line 18)", employerUic),
          line("   22   Income tax deducted", tax),
          line("   80   Total deductions (16 + 27 + 18 + 19 + 22)", deductions),
          line("   82   Remittances", "200000.00"),
          line("        Difference (line 80 minus line 82)", due),
          "   84   Overpayment",
          line("   86   Balance due", due),
          " For information",
          line("        Quebec pension plan contributions", "0.00"),
          line("        RPP contributions", "12036.00"),
          line("        Union dues", "2159.40"),
          line("        Charitable donations", "695.00"),
          line("        T4s with serious errors", "0"),
          line("        T4s with minor errors", "4")};
}

const MarkedCopy AmendedAbernathy = {"E0001-Abernathy.amended.pdf",
                                     "AMENDED",
                                     {"Abernathy, Claire M", "39000.00", "KEY E0001"},
                                     {"38450.00"}};
const MarkedCopy CancelledBouchard = {"E0002-Bouchard.cancelled.pdf",
                                      "CANCELLED",
                                      {"Bouchard, Luc", "29875.50", "3967.00", "KEY E0002"},
                                      {}};
const MarkedCopy AdditionalMacdonald = {"E0030-MACDONALD.additional.pdf",
                                        "ADDITIONAL",
                                        {"MACDONALD, ANNE M", "1234.50", "KEY E0030"},
                                        {}};

const CycleCase Cycles[] = {
    {"ChangeDeleteAndAdd",
     true,
     {{Act::Change, "E0001", {{"GrossPay", "39000"}}},
      {Act::Delete, "E0002", {}},
      {Act::Add, "E0030", NewT4}},
     {"changed E0001 Abernathy", "  GrossPay: filed \"38450.00\", now \"39000.00\"",
      "deleted E0002 Bouchard", "added E0030 MACDONALD",
      ": 1 added, 1 deleted, 1 changed, of 25 T4s filed"},
     {AmendedAbernathy, CancelledBouchard},
     {AdditionalMacdonald},
     summaryLines("24", "786916.00", "14059.69", "21047.28", "29466.19", "132266.00", "210898.85",
                  "10898.85")},
    {"TwoFieldsOfOneT4",
     true,
     {{Act::Change, "E0003", {{"Surname", "Chen-Whitby"}, {"Tax", "7000"}}}},
     {"changed E0003 Chen-Whitby", "  Surname: filed \"Chen\", now \"Chen-Whitby\"",
      "  Tax: filed \"7815.00\", now \"7000.00\"", ": 0 added, 0 deleted, 1 changed, of 25 T4s filed"},
     {{"E0003-Chen-Whitby.amended.pdf", "AMENDED", {"Chen-Whitby, Wei", "7000.00"}, {"7815.00"}}},
     {},
     summaryLines("25", "816241.50", "14699.90", "21943.55", "30720.97", "135418.00", "217482.32",
                  "17482.32")},
    // E0002 deleted and another employee's T4 added under its KEY: the slip filed is cancelled
    // and the new one is an original of the additional return, not an amendment of Bouchard's
    // (the summary as in the first row: E0001's gross pay is not in the tax lines).
    {"AnotherEmployeeUnderADeletedKey",
     true,
     {{Act::Delete, "E0002", {}}, {Act::Add, "E0002", NewT4}},
     {"deleted E0002 Bouchard", "added E0002 MACDONALD",
      ": 1 added, 1 deleted, 0 changed, of 25 T4s filed"},
     {CancelledBouchard},
     {{"E0002-MACDONALD.additional.pdf",
       "ADDITIONAL",
       {"MACDONALD, ANNE M", "1234.50", "KEY E0002"},
       {"Bouchard", "29875.50"}}},
     summaryLines("24", "786366.00", "14059.69", "21047.28", "29466.19", "132266.00", "210898.85",
                  "10898.85")},
    {"AddedOnly",
     true,
     {{Act::Add, "E0030", NewT4}},
     {"added E0030 MACDONALD", ": 1 added, 0 deleted, 0 changed, of 25 T4s filed"},
     {},
     {AdditionalMacdonald},
     {}},
    {"ChangedAndChangedBack",
     true,
     {{Act::Change, "E0001", {{"GrossPay", "1"}}}, {Act::Change, "E0001", {{"GrossPay", "38450"}}}},
     {},
     {},
     {},
     {}},
    {"NeverFiled", false, {{Act::Change, "E0001", {{"GrossPay", "39000"}}}}, {}, {}, {}, {}},
};

class FiledCycle : public MaintenanceTest, public ::testing::WithParamInterface<CycleCase> {
 protected:
  ToolRun returnTool(const std::string& args) {
    return runTool(T4SLIPS_RETURN, temp.path(), drives, args);
  }
  // The files of the copies' folder and their bytes.
  std::map<std::string, std::string> copiesMade() {
    std::map<std::string, std::string> files;
    if (fs::exists(copies))
      for (const std::string& name : namesIn(copies)) files[name] = fileBytes(copies / name);
    return files;
  }

  fs::path copies = temp.path() / "copies";
};

// The lines of a printout, without its paper movements, carriage returns and trailing blanks,
// its blank lines left out.
std::vector<std::string> printedLines(std::string bytes) {
  for (char& c : bytes)
    if (c == '\f' || c == '\r') c = '\n';
  std::vector<std::string> lines;
  for (std::string line : linesOf(bytes)) {
    line.erase(line.find_last_not_of(' ') + 1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// The top of the sample's summary, the employer and the heading, before the lines of the return.
const std::vector<std::string> SummaryTop = {
    "                        T4 SUMMARY OF REMUNERATION PAID",
    "                                 Tax year 1992",
    " Employer        Pinecrest Hardware Ltd.",
    "                 12 Main Street",
    "                 Pinecrest, Ont.  N0B 2K0",
    " Province        ON",
    " Account number  123456789",
    " Contact         Jane Doe",
    " Telephone       519-555-0100",
    " Line                                                                   Amount"};
const std::string AmendedTitle =
    "                        T4 SUMMARY OF REMUNERATION PAID                AMENDED";

TEST_P(FiledCycle, ChangesListsWhatStageOneDidAndAnAmendedRecordEndsThem) {
  const CycleCase& cycle = GetParam();
  ASSERT_EQ(
      runTool(T4SLIPS_CSV, temp.path(), drives, "import --drive A " + quoted(T4_SAMPLE_CSV)).status,
      0);
  ASSERT_EQ(returnTool("employer " + SampleEmployer).status, 0);
  if (cycle.filed) {
    const ToolRun filed = returnTool("filed --reference R1");
    ASSERT_EQ(filed.status, 0) << filed.err;
    ASSERT_EQ(returnTool("copies --out copies").status, 0);
  }
  const std::map<std::string, std::string> originals = copiesMade();

  start();
  for (const Action& action : cycle.actions) {
    if (action.act == Act::Delete) {
      menu("D", action.key);
      reply("D");
      continue;
    }
    menu(action.act == Act::Add ? "A" : "C", action.key);
    entry(action.typing);
    reply("Y");
  }
  menu("Q");
  MaintenanceTest::run();

  const fs::path amendedSummary = temp.path() / "amended.prn";
  const std::string summaryArgs = "--remitted 200000 --printer amended.prn";
  if (!cycle.filed) {
    // Without a record of filing, nothing of the changes since can be made.
    const std::pair<std::string, std::string> commands[] = {
        {"changes", ""},
        {"copies --amended", "--out copies"},
        {"copies --additional", "--one-file added.pdf"},
        {"summary --amended", summaryArgs}};
    for (const auto& [what, args] : commands) {
      SCOPED_TRACE(what);
      const ToolRun refused = returnTool(what + " " + args);
      EXPECT_EQ(refused.status, 64);
      EXPECT_EQ(refused.out, "");
      EXPECT_EQ(refused.err, "t4slips-return: " + what +
                                    ": drive A has no record of a filed return (A:T4FILED.IND): "
                                    "once the return is filed, record it with `t4slips-return "
                                    "filed --drive A`\n");
    }
    EXPECT_FALSE(fs::exists(copies));
    EXPECT_FALSE(fs::exists(temp.path() / "added.pdf"));
    EXPECT_FALSE(fs::exists(amendedSummary));
    return;
  }

  const ToolRun changes = returnTool("changes");
  std::vector<std::string> lines = changes.lines();
  ASSERT_FALSE(lines.empty());
  const std::string counts = lines.back();
  lines.pop_back();
  if (cycle.changes.empty()) {
    EXPECT_EQ(changes.status, 0);
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_TRUE(counts.starts_with("nothing changed on drive A since the return filed on "))
        << counts;
  } else {
    EXPECT_EQ(changes.status, 1);
    const std::vector<std::string> expected(cycle.changes.begin(), cycle.changes.end() - 1);
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(counts.starts_with(Since)) << counts;
    EXPECT_TRUE(counts.ends_with(" (reference R1)" + cycle.changes.back())) << counts;
  }
  const std::string shown = cycle.changes.empty()
                                ? ": 0 added, 0 deleted, 0 changed, of 25 T4s filed"
                                : cycle.changes.back();
  // A return of the changes that would carry nothing is refused as xml refuses it.
  const auto expectRefused = [&](const ToolRun& refused, const std::string& what,
                                 const std::string& kind, const std::string& notDone) {
    EXPECT_EQ(refused.status, 65) << refused.err;
    EXPECT_EQ(refused.out, "");
    EXPECT_TRUE(refused.err.starts_with("t4slips-return: " + what + ": no T4 " + kind +
                                        " since the return filed on "))
        << refused.err;
    EXPECT_TRUE(refused.err.ends_with(" (reference R1) (`t4slips-return changes` shows " +
                                      shown.substr(2) + "): " + notDone + "\n"))
        << refused.err;
  };

  // The copies of the amended and of the additional return, beside the originals: each marked
  // at the top of its page, the cancelled one with the data filed.
  std::map<std::string, std::string> made = originals;
  for (const bool additional : {false, true}) {
    const std::string what = additional ? "copies --additional" : "copies --amended";
    SCOPED_TRACE(what);
    const std::vector<MarkedCopy>& expected = additional ? cycle.additional : cycle.amended;
    const ToolRun marked = returnTool(what + " --out copies");
    if (expected.empty()) {
      expectRefused(marked, what, additional ? "added" : "changed or deleted",
                    "no employee copy made");
      continue;
    }
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.err, "");
    const std::string closing = "made " + std::to_string(expected.size()) + " employee cop" +
                                (expected.size() == 1 ? "y" : "ies") + " in copies, ";
    EXPECT_TRUE(marked.out.starts_with(closing)) << marked.out;
    EXPECT_TRUE(marked.out.ends_with(" (reference R1)\n")) << marked.out;
    for (const MarkedCopy& copy : expected) {
      SCOPED_TRACE(copy.file);
      const std::string text = pdfText(copies / copy.file);
      EXPECT_TRUE(text.starts_with(copy.mark + "\n")) << text;
      for (const std::string& wanted : copy.shows)
        EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
      for (const std::string& absent : copy.lacks)
        EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
      made[copy.file] = fileBytes(copies / copy.file);
    }
    // As the pages of one file, in KEY order.
    const ToolRun oneFile = returnTool(what + " --one-file marked.pdf");
    EXPECT_EQ(oneFile.status, 0) << oneFile.err;
    for (std::size_t page = 1; page <= expected.size(); ++page) {
      const std::string number = std::to_string(page);
      const std::string text =
          pdfText(temp.path() / "marked.pdf", "-f " + number + " -l " + number);
      EXPECT_TRUE(text.starts_with(expected[page - 1].mark + "\n")) << text;
      EXPECT_NE(text.find(expected[page - 1].shows.front()), std::string::npos) << text;
    }
    const std::string pages = "Pages:           " + std::to_string(expected.size()) + "\n";
    EXPECT_NE(pdfInfo(temp.path() / "marked.pdf").find(pages), std::string::npos);
  }
  // The originals are there as they were made, each file; the list names every copy.
  std::map<std::string, std::string> now = copiesMade();
  const std::string list = now[".t4slips-copies"];
  made.erase(".t4slips-copies");
  now.erase(".t4slips-copies");
  EXPECT_TRUE(now == made) << "the copies' folder is not the originals and the marked copies";
  for (const auto& [name, bytes] : now) EXPECT_NE(list.find("\n" + name + "\n"), std::string::npos);
  const std::string original = pdfText(copies / "E0004-Delorme.pdf");
  EXPECT_TRUE(original.starts_with("T4 1992\n\nEMPLOYEE COPY\n")) << original;
  for (const char* mark : {"AMENDED", "CANCELLED", "ADDITIONAL"})
    EXPECT_EQ(original.find(mark), std::string::npos) << mark;

  // The amended summary: the return as it now stands, without the T4s added, marked AMENDED;
  // the summary of the drive as it is has no mark, and is the same page when none was added.
  const ToolRun summary = returnTool("summary --amended " + summaryArgs);
  ASSERT_EQ(returnTool("summary --remitted 200000 --printer plain.prn").status, 0);
  const std::vector<std::string> plain = printedLines(fileBytes(temp.path() / "plain.prn"));
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(plain.front(), SummaryTop.front());
  if (cycle.summary.empty()) {
    expectRefused(summary, "summary --amended", "changed or deleted", "no summary printed");
    EXPECT_FALSE(fs::exists(amendedSummary));
  } else {
    EXPECT_EQ(summary.status, 0) << summary.err;
    const std::string& slips = cycle.summary.front();
    EXPECT_TRUE(summary.out.starts_with("printed the amended T4 Summary of drive A (" +
                                        slips.substr(slips.rfind(' ') + 1) + " T4s, difference "))
        << summary.out;
    std::vector<std::string> page = SummaryTop;
    page.front() = AmendedTitle;
    page.insert(page.end(), cycle.summary.begin(), cycle.summary.end());
    const std::vector<std::string> amended = printedLines(fileBytes(amendedSummary));
    EXPECT_EQ(amended, page);
    if (cycle.additional.empty()) {
      page.front() = SummaryTop.front();
      EXPECT_EQ(plain, page);
    }
  }

  // The originals made again after the changes: the marked copies (a "." in the name before
  // ".pdf") stay beside them as they were.
  const ToolRun again = returnTool("copies --out copies");
  EXPECT_EQ(again.status, 0) << again.err;
  for (const auto& [name, bytes] : made) {
    if (name.find('.') == name.rfind('.')) continue;
    EXPECT_EQ(fileBytes(copies / name), bytes) << name;
  }

  // A second record is refused while it is not an amended one; the amended one ends the
  // changes, and names the record it replaces.
  const ToolRun second = returnTool("filed --reference R2");
  EXPECT_EQ(second.status, 64);
  EXPECT_NE(second.err.find("`t4slips-return filed --amended --drive A`"), std::string::npos)
      << second.err;
  const ToolRun amended = returnTool("filed --amended --reference R2");
  ASSERT_EQ(amended.status, 0) << amended.err;
  EXPECT_NE(amended.out.find("in place of the return filed on "), std::string::npos);
  const ToolRun after = returnTool("changes");
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.lines().size(), 1u) << after.out;
  EXPECT_NE(after.out.find("since the amended return filed on "), std::string::npos);
  EXPECT_NE(after.out.find("(reference R2)"), std::string::npos);
  const ToolRun nothing = returnTool("copies --amended --out copies");
  EXPECT_EQ(nothing.status, 65);
  EXPECT_NE(nothing.err.find("since the amended return filed on "), std::string::npos)
      << nothing.err;
}

INSTANTIATE_TEST_SUITE_P(Cycles, FiledCycle, ::testing::ValuesIn(Cycles),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace t4::testing
