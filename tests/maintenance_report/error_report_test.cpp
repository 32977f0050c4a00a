// The error check report as the operator gets it: stage 1 started, E at the menu, then Q; the
// real screen handler, normaliser and SQLite T4 file, and a printer that keeps every byte.
// Printed output is compared whole, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "maintenance/prmaket4.h"
#include "platform/printer/printer_device.h"
#include "support/report_expected.h"
#include "support/run_platform.h"
#include "support/screen_block.h"
#include "support/t4_records.h"

namespace t4::testing {
namespace {

const std::string Date = "92/12/31";  // the fixed clock's date as the menu screen shows it

// The detail line of the clean record of the stage-1 tests under `key`.
ExpectedLine cleanDetail(std::string_view key) {
  return ExpectedLine()
      .at(1, key)
      .at(7, "SMITH   ")
      .at(15, "  20000.00")
      .at(25, "   3000.00")
      .at(35, "  600.00")
      .at(43, "  500.00")
      .at(51, "  20000.00")
      .at(61, "       .00");
}

// The whole report of the clean record under K0001 alone, dated `date`.
std::string oneCleanRecordReport(std::string_view date = Date) {
  return headingBytes(date, "  1") + printed('0', cleanDetail("K0001")) +
         printed('0', ExpectedLine()
                          .at(1, "TOTAL    1 T4s")
                          .at(15, "  20000.00")
                          .at(25, "   3000.00")
                          .at(35, "  600.00")
                          .at(43, "  500.00")) +
         closingReferenceBytes();
}

std::string keyOf(char letter, int n) {  // n below 10000
  const std::string digits = std::to_string(n);
  return letter + std::string(4 - digits.size(), '0') + digits;
}

class ErrorReportTest : public RunPlatformTest {
 protected:
  // Stage 1 with E chosen `reports` times, then Q.
  void runReports(int reports = 1) {
    terminal.enter();
    for (int i = 0; i < reports; ++i) terminal.type("E").enter();
    terminal.type("Q").enter();
    unit.call();
    EXPECT_TRUE(terminal.scriptDone()) << terminal.keysLeft() << " keys left";
    EXPECT_FALSE(printer.isOpen);
  }

  Platform platform = platformWith(sqlite);
  PRMAKET4 unit{platform, screener, abortprg};
};

// One record prints one page, with the totals, the legend and the reference values.
TEST_F(ErrorReportTest, OneRecordPrintsOnePage) {
  store({cleanRecord("K0001")});
  runReports();
  EXPECT_TRUE(samePrintout(oneCleanRecordReport(), printer.bytes));
  EXPECT_EQ(printer.opens, 1);
  EXPECT_EQ(printer.closes, 1);
}

// The report shows nothing while printing, and the next menu has the default prompt.
TEST_F(ErrorReportTest, ShowsNothingWhilePrinting) {
  store({cleanRecord("K0001")});
  runReports();
  const auto images = terminal.images();  // start screen, menu, menu
  ASSERT_EQ(images.size(), 3u);
  EXPECT_TRUE(sameScreen(images[1], images[2]));
  EXPECT_EQ(images[2].substr(imagePos(25, 1), 80),
            padded("Enter the LETTER, & the KEY if required", 80));
  EXPECT_EQ(abortLog(), "");
}

TEST_F(ErrorReportTest, TheHeadingDateIsTheOneTheMenuScreenShowed) {
  clock.set({1993, 1, 5, 23, 59, 0, 0});
  store({cleanRecord("K0001")});
  runReports();
  EXPECT_EQ(printer.bytes.substr(0, 1 + 80), "\f" + ExpectedLine()
                                                        .at(26, "T4  Error Check Report")
                                                        .at(61, "93/01/05")
                                                        .at(74, "Page")
                                                        .at(78, "  1")
                                                        .str());
}

// The date printed is the one in row 1 of the unit's screen image, where the last full display
// left it, not the clock's; and the report itself shows nothing at all.
TEST_F(ErrorReportTest, PrintsTheDateTheScreenImageHoldsAndShowsNothing) {
  store({cleanRecord("K0001")});
  sqlite.openForUpdate("A:T4INFMTN.IND");
  unit.screenImage().put(imagePos(1, 67), "91/07/01");  // the clock says 92/12/31
  unit.ErrorReport();
  sqlite.close();
  EXPECT_TRUE(samePrintout(oneCleanRecordReport("91/07/01"), printer.bytes));
  EXPECT_TRUE(terminal.events().empty()) << terminal.events().size() << " terminal events";
  EXPECT_EQ(printer.opens, 1);
  EXPECT_EQ(printer.closes, 1);
}

// A KEY typed beside the letter does not move the start: the report begins at the first T4.
TEST_F(ErrorReportTest, AKeyTypedWithTheLetterIsIgnored) {
  store({cleanRecord("K0001"), cleanRecord("K0002")});
  terminal.enter().type("EK0002").enter().type("Q").enter();
  unit.call();
  EXPECT_TRUE(terminal.scriptDone());
  const std::string expected = headingBytes(Date, "  1") + printed('0', cleanDetail("K0001")) +
                               printed(' ', cleanDetail("K0002")) +
                               printed('0', ExpectedLine()
                                                .at(1, "TOTAL    2 T4s")
                                                .at(15, "  40000.00")
                                                .at(25, "   6000.00")
                                                .at(35, " 1200.00")
                                                .at(43, " 1000.00")) +
                               closingReferenceBytes();
  EXPECT_TRUE(samePrintout(expected, printer.bytes));
}

// Each record differs from the clean one in one way; KEYs sort in table order.
struct MarkCase {
  std::string key;
  std::vector<std::pair<Field, std::string_view>> change;
  std::string_view marks;  // columns 72, 75, 78 and 80
};
const std::vector<MarkCase>& markCases() {
  // clang-format off
  static const std::vector<MarkCase> Cases = {
      {"A0001", {{t4_record::Address1, ""}, {t4_record::Address2, "12 MAIN ST"}, {t4_record::Address3, "OTTAWA"}}, "*  M"},
      {"A0002", {{t4_record::Address1, "."}, {t4_record::Address2, "12 MAIN ST"}}, "    "},
      {"A0003", {{t4_record::Address1, "."}}, "*   "},
      {"A0004", {{t4_record::Address2, "."}}, "*   "},
      {"A0005", {{t4_record::Address2, "12 MAIN ST"}, {t4_record::Address3, "."}}, "*   "},
      {"M0001", {{t4_record::Tax, "000000000"}}, "   M"},
      {"P0001", {{t4_record::PostCode, ""}}, " * M"},
      {"P0002", {{t4_record::PostCode, "."}}, " *  "},
      {"S0001", {{t4_record::Sin, ""}}, "  *M"},
      {"S0002", {{t4_record::Sin, "."}}, "  * "},
      {"X0001", {{t4_record::UicPremiums, "1234500"}}, "   *"},  // more digits than the screen takes
  };
  // clang-format on
  return Cases;
}

TEST_F(ErrorReportTest, MarksMissingAddressPostalCodeSinAndErrors) {
  std::vector<std::string> records;
  for (const auto& c : markCases()) {
    std::string r = cleanRecord(c.key);
    for (const auto& [field, text] : c.change)
      r.replace(field.offset, field.width, padded(text, field.width));
    records.push_back(r);
  }
  store(records);
  runReports();

  std::string expected = headingBytes(Date, "  1");
  char advance = '0';
  for (const auto& c : markCases()) {
    ExpectedLine line = cleanDetail(c.key);
    if (c.key == "M0001") line.at(25, "       .00");
    if (c.key == "X0001") line.at(35, "12345.00");
    line.at(72, c.marks.substr(0, 1)).at(75, c.marks.substr(1, 1));
    line.at(78, c.marks.substr(2, 1)).at(80, c.marks.substr(3, 1));
    expected += printed(advance, line);
    advance = ' ';
  }
  expected += printed('0', ExpectedLine()
                               .at(1, "TOTAL   11 T4s")
                               .at(15, " 220000.00")
                               .at(25, "  30000.00")
                               .at(35, "18345.00")
                               .at(43, " 5500.00")) +
              closingReferenceBytes();
  EXPECT_TRUE(samePrintout(expected, printer.bytes));

  // Nothing on file changed; the unit keeps the last record's check.
  EXPECT_EQ(stored(), records);
  EXPECT_EQ(unit.workingCopy().get(t4_record::Key), "X0001");
  EXPECT_EQ(unit.entryStatus(), "NO ");
}

// Zero amounts and a blank CPP pensionable print as .00.
TEST_F(ErrorReportTest, ZeroAmountsPrintAsPointZeroZero) {
  store({newRecord("Z0001"),  // as the add action makes it: zeros, and spaces at offset 178
         newRecord("Z0002", {{t4_record::Surname, "DUPONT-LAFONTAINE"},
                             {t4_record::CppPensionable, "000012345"}})});
  runReports();
  const std::string zeros = ExpectedLine()
                                .at(15, "       .00")
                                .at(25, "       .00")
                                .at(35, "     .00")
                                .at(43, "     .00")
                                .at(51, "       .00")
                                .at(61, "       .00")
                                .str();
  const std::string expected =
      headingBytes(Date, "  1") +
      printed('0',
              ExpectedLine(zeros).at(1, "Z0001").at(72, "*").at(75, "*").at(78, "*").at(80, "M")) +
      printed(' ', ExpectedLine(zeros)
                       .at(1, "Z0002")
                       .at(7, "DUPONT-L")
                       .at(61, "    123.45")
                       .at(72, "*")
                       .at(75, "*")
                       .at(78, "*")
                       .at(80, "M")) +
      printed(
          '0',
          ExpectedLine(zeros).at(1, "TOTAL    2 T4s").at(51, "          ").at(61, "          ")) +
      closingReferenceBytes();
  EXPECT_TRUE(samePrintout(expected, printer.bytes));
}

// 50 T4s fill page 1; the 51st starts page 2 after a form feed, numbered 2.
class PageTest : public ErrorReportTest, public ::testing::WithParamInterface<int> {};

TEST_P(PageTest, FiftyDetailLinesAPage) {
  const int count = GetParam();
  std::vector<std::string> records;
  for (int n = count; n >= 1; --n) records.push_back(cleanRecord(keyOf('R', n)));  // out of order
  store(records);
  runReports();

  std::string expected;
  for (int n = 1; n <= count; ++n) {
    const int onPage = (n - 1) % 50;
    if (onPage == 0) expected += headingBytes(Date, n == 1 ? "  1" : "  2");
    expected += printed(onPage == 0 ? '0' : ' ', cleanDetail(keyOf('R', n)));
  }
  const std::string totals = count == 50 ? ExpectedLine()
                                               .at(1, "TOTAL   50 T4s")
                                               .at(15, "1000000.00")
                                               .at(25, " 150000.00")
                                               .at(35, "30000.00")
                                               .at(43, "25000.00")
                                         : ExpectedLine()
                                               .at(1, "TOTAL   51 T4s")
                                               .at(15, "1020000.00")
                                               .at(25, " 153000.00")
                                               .at(35, "30600.00")
                                               .at(43, "25500.00");
  expected += printed('0', totals) + closingReferenceBytes();
  EXPECT_TRUE(samePrintout(expected, printer.bytes));
}
INSTANTIATE_TEST_SUITE_P(Pages, PageTest, ::testing::Values(50, 51),
                         [](const auto& info) { return "Records" + std::to_string(info.param); });

TEST_F(ErrorReportTest, TotalsBeyondTheirWidthLoseTheirHighDigits) {
  auto big = [](std::string_view key) {
    std::string r = cleanRecord(key);
    for (const auto& [field, digits] : std::vector<std::pair<Field, std::string_view>>{
             {t4_record::GrossPay, "999999999"},      // 9999999.99
             {t4_record::Tax, "600000000"},           // 6000000.00
             {t4_record::UicPremiums, "6000000"},     // 60000.00
             {t4_record::CanadaPension, "6000000"}})  // 60000.00
      r.replace(field.offset, field.width, digits);
    return r;
  };
  store({big("B0001"), big("B0002")});
  runReports();
  auto detail = [](std::string_view key, char advance) {
    return printed(advance,
                   ExpectedLine()
                       .at(1, key)
                       .at(7, "SMITH   ")
                       .at(15, "9999999.99")
                       .at(25, "6000000.00")
                       .at(35, "60000.00")
                       .at(43, "60000.00")
                       .at(51, "  20000.00")
                       .at(61, "       .00")
                       .at(80, "*"));  // five UIC and CPP digits are more than the screen takes
  };
  const std::string expected = headingBytes(Date, "  1") + detail("B0001", '0') +
                               detail("B0002", ' ') +
                               printed('0', ExpectedLine()
                                                .at(1, "TOTAL    2 T4s")
                                                .at(15, "9999999.98")
                                                .at(25, "2000000.00")
                                                .at(35, "20000.00")
                                                .at(43, "20000.00")) +
                               closingReferenceBytes();
  EXPECT_TRUE(samePrintout(expected, printer.bytes));
}

TEST_F(ErrorReportTest, EachReportStartsAfreshWithPageOneAndZeroTotals) {
  store({cleanRecord("K0001"), cleanRecord("K0002")});
  runReports(2);
  ASSERT_EQ(printer.opens, 2);
  ASSERT_EQ(printer.closes, 2);
  const std::string once = printer.bytes.substr(0, printer.bytes.size() / 2);
  EXPECT_EQ(printer.bytes, once + once);
  EXPECT_NE(once.find(ExpectedLine().at(1, "TOTAL    2 T4s").str().substr(0, 14)),
            std::string::npos);
}

TEST_F(ErrorReportTest, EmptyFileShowsItsScreenAndPrintsNothing) {
  terminal.enter().type("E").enter();
  terminal.enter();  // the empty-file screen
  terminal.type("Q").enter();
  unit.call();
  EXPECT_TRUE(terminal.scriptDone());

  EXPECT_EQ(printer.opens, 0);
  EXPECT_EQ(printer.bytes, "");
  const auto images = terminal.images();  // start screen, menu, empty-file screen, menu
  ASSERT_EQ(images.size(), 4u);
  std::string expected =
      images[1].substr(0, imagePos(5, 1));  // title and date as the menu had them
  expected += std::string(80, ' ') + padded(" There are no T4s on the file to list", 80);
  expected += std::string(18 * 80, ' ');  // rows 7 to 24
  expected += padded("Press enter to continue -", 80);
  EXPECT_TRUE(sameScreen(expected, images[2]));
  EXPECT_EQ(images[3].substr(imagePos(25, 1), 80), padded("Press enter to continue -", 80));
}

// The same report through the printer device of the platform: each report's opening appends to
// the printer file, so two reports leave both, one after the other.
class ErrorReportPrinterFile : public RunPlatformTest {
 protected:
  std::filesystem::path printerPath = temp.path() / "LST.PRN";
  std::unique_ptr<LineDevice> device = makePrinterDevice(printerPath.string());
  Platform platform = platformWith(sqlite, *device);
  PRMAKET4 unit{platform, screener, abortprg};
};

TEST_F(ErrorReportPrinterFile, EachReportIsAppendedToThePrinterFile) {
  store({cleanRecord("K0001")});

  terminal.enter().type("E").enter().type("e").enter().type("Q").enter();
  unit.call();
  EXPECT_TRUE(terminal.scriptDone());

  const std::string one = oneCleanRecordReport();
  EXPECT_TRUE(samePrintout(one + one, fileBytes(printerPath)));
}

}  // namespace
}  // namespace t4::testing
