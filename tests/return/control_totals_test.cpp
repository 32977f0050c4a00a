// The T4 Summary against the slip run's control totals of the same file: a generated drive of
// 10,000 T4s, printed by the real slip run (PRINTT4S on a scripted terminal) and summarised by
// the real t4slips-return, gives the same count and the same four totals.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "printing/printt4s.h"
#include "support/files.h"
#include "support/run_platform.h"
#include "support/shell_command.h"
#include "support/t4_records.h"

namespace t4::testing {
namespace {

constexpr int T4Count = 10000;

// Amounts that differ from T4 to T4, small enough that none of the control totals wraps:
// gross pay below 10,000.00 (the total keeps 8 integer digits), tax below 1,000.00 (7), UIC
// premiums and CPP contributions below 10.00 (5).
std::string zoned(long value, std::size_t width) {
  std::string digits = std::to_string(value);
  return std::string(width - digits.size(), '0') + digits;
}
T4InformationRecord generated(int n) {
  return t4Record({{t4_record::Key, "G" + zoned(n, 4)},
                   {t4_record::Surname, "Surname" + std::to_string(n)},
                   {t4_record::FirstName, "First"},
                   {t4_record::GrossPay, zoned(100000 + (n * 7919L) % 899999, 9)},
                   {t4_record::Tax, zoned((n * 104729L) % 99999, 9)},
                   {t4_record::UicPremiums, zoned((n * 31L) % 999, 7)},
                   {t4_record::CanadaPension, zoned((n * 17L) % 999, 7)},
                   {t4_record::UicInsurable, zoned((n * 13L) % 500000, 9)},
                   {t4_record::UnionDues, zoned(n % 5000, 9)}});
}

// The trimmed field of `line` from column `first` to `last` (from 1).
std::string columns(const std::string& line, std::size_t first, std::size_t last) {
  std::string text = line.substr(first - 1, last - first + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

class ControlTotals : public RunPlatformTest {};

TEST_F(ControlTotals, TheSummaryAgreesWithTheSlipRunOn10000T4s) {
  std::vector<std::string> records;
  for (int n = 0; n < T4Count; ++n) records.emplace_back(generated(n).view());
  store(records);

  // The slip run: settings as offered, Enter for the lineup, Y for the slips.
  terminal.enter();
  terminal.enter();
  terminal.answer("Y");
  Platform platform = platformWith(sqlite);
  PRINTT4S stage2(platform, screener);
  stage2.call();
  ASSERT_TRUE(terminal.scriptDone());
  const std::string& bytes = printer.bytes;
  // The summary line: RunTotalsLine and 4 spaces, the last line printed.
  const std::size_t summaryAt = bytes.rfind("RCDS IN");
  ASSERT_NE(summaryAt, std::string::npos);
  const std::string totals = bytes.substr(summaryAt, 80);
  ASSERT_EQ(totals.substr(0, 7), "RCDS IN");
  std::map<std::string, std::string> slipRun = {
      {"count", columns(totals, 8, 11)}, {"gross", columns(totals, 28, 38)},
      {"tax", columns(totals, 43, 52)},  {"uic", columns(totals, 57, 64)},
      {"cpp", columns(totals, 69, 76)},
  };

  // The summary of the same file, by the real program.
  const std::string details = "--name Generated --address 'One Street' --account 1";
  const Command summary =
      run(std::string(T4SLIPS_RETURN) + " --drives " + quoted(drives.string()) + " summary " +
          details + " --printer " + quoted((temp.path() / "summary.prn").string()));
  ASSERT_EQ(summary.status, 0);
  std::map<std::string, std::string> page;
  std::istringstream lines(fileBytes(temp.path() / "summary.prn"));
  for (std::string line; std::getline(lines, line, '\r');) {
    line.erase(0, line.find_first_not_of("\n\f"));
    if (line.size() != 80) continue;
    const std::string number = columns(line, 4, 5);
    const std::string amount = columns(line, 65, 78);
    if (number == "88") page["count"] = amount;
    if (number == "14") page["gross"] = amount;
    if (number == "22") page["tax"] = amount;
    if (number == "18") page["uic"] = amount;
    if (number == "16") page["cpp"] = amount;
  }
  // The slip run counts in 4 digits: 10,000 records read show as 0000.
  ASSERT_EQ(page["count"], std::to_string(T4Count));
  EXPECT_EQ(slipRun["count"], "0000");
  page["count"] = "0000";
  // A control total of .00 is a total of 0.00.
  for (auto& [name, total] : slipRun)
    if (total.starts_with('.')) total = "0" + total;
  EXPECT_EQ(page, slipRun);
  // And neither is a sum of nothing.
  EXPECT_NE(slipRun["gross"], "0.00");
  EXPECT_NE(slipRun["cpp"], "0.00");
}

}  // namespace
}  // namespace t4::testing
