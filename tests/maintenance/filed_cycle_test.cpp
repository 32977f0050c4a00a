// The cycle after a return is filed, on the real programs: the sample imported by t4slips-csv
// and recorded as filed by t4slips-return, then changed in stage 1 through the scripted
// terminal on the same drive; `changes` lists what stage 1 did, `filed --amended` records the
// new state, and `changes` then finds nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "maintenance_fixture.h"
#include "support/tool_run.h"

namespace t4::testing {
namespace {

const std::string Employer =
    "--name 'Pinecrest Hardware Ltd.' --address '12 Main Street' "
    "--address 'Pinecrest, Ont.  N0B 2K0' --province Ont. --account 123456789 "
    "--contact 'Jane Doe' --phone '(519) 555-0100' --email payroll@pinecrest.ca "
    "--bn '123 456 782 RP 0001'";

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

struct CycleCase {
  std::string name;
  std::vector<Action> actions;
  std::vector<std::string> changes;  // what `changes` says, its last line the counts
  friend void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.name; }
};

const std::string Since = "since the return filed on ";

const CycleCase Cycles[] = {
    {"ChangeDeleteAndAdd",
     {{Act::Change, "E0001", {{"GrossPay", "39000"}}},
      {Act::Delete, "E0002", {}},
      {Act::Add, "E0030", NewT4}},
     {"changed E0001 Abernathy", "  GrossPay: filed \"38450.00\", now \"39000.00\"",
      "deleted E0002 Bouchard", "added E0030 MACDONALD",
      ": 1 added, 1 deleted, 1 changed, of 25 T4s filed"}},
    {"TwoFieldsOfOneT4",
     {{Act::Change, "E0003", {{"Surname", "Chen-Whitby"}, {"Tax", "7000"}}}},
     {"changed E0003 Chen-Whitby", "  Surname: filed \"Chen\", now \"Chen-Whitby\"",
      "  Tax: filed \"7815.00\", now \"7000.00\"", ": 0 added, 0 deleted, 1 changed, of 25 T4s filed"}},
    {"ChangedAndChangedBack",
     {{Act::Change, "E0001", {{"GrossPay", "1"}}}, {Act::Change, "E0001", {{"GrossPay", "38450"}}}},
     {}},
};

class FiledCycle : public MaintenanceTest, public ::testing::WithParamInterface<CycleCase> {
 protected:
  ToolRun returnTool(const std::string& args) {
    return runTool(T4SLIPS_RETURN, temp.path(), drives, args);
  }
};

TEST_P(FiledCycle, ChangesListsWhatStageOneDidAndAnAmendedRecordEndsThem) {
  const CycleCase& cycle = GetParam();
  ASSERT_EQ(
      runTool(T4SLIPS_CSV, temp.path(), drives, "import --drive A " + quoted(T4_SAMPLE_CSV)).status,
      0);
  ASSERT_EQ(returnTool("employer " + Employer).status, 0);
  const ToolRun filed = returnTool("filed --reference R1");
  ASSERT_EQ(filed.status, 0) << filed.err;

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

  // A second record is refused while it is not an amended one; the amended one ends the
  // changes, and names the record it replaces.
  const ToolRun again = returnTool("filed --reference R2");
  EXPECT_EQ(again.status, 64);
  EXPECT_NE(again.err.find("`t4slips-return filed --amended --drive A`"), std::string::npos)
      << again.err;
  const ToolRun amended = returnTool("filed --amended --reference R2");
  ASSERT_EQ(amended.status, 0) << amended.err;
  EXPECT_NE(amended.out.find("in place of the return filed on "), std::string::npos);
  const ToolRun after = returnTool("changes");
  EXPECT_EQ(after.status, 0) << after.err;
  EXPECT_EQ(after.lines().size(), 1u) << after.out;
  EXPECT_NE(after.out.find("since the amended return filed on "), std::string::npos);
  EXPECT_NE(after.out.find("(reference R2)"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cycles, FiledCycle, ::testing::ValuesIn(Cycles),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace t4::testing
