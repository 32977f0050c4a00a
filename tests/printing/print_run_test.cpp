// PRINTT4S dialogues on a run's platform (the real screen handler on a scripted terminal, a real
// T4 information file in a temporary drives folder), with the real file printer device.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/printer/printer_device.h"
#include "printer_bytes.h"
#include "printing/printt4s.h"
#include "support/run_platform.h"
#include "support/screen_block.h"
#include "support/t4_records.h"

namespace t4::testing {
namespace {

namespace fs = std::filesystem;

class PrintRunTest : public RunPlatformTest {
 protected:
  // Fills in the settings form: each text typed into its field (Tab past an empty one or after
  // a short one), then Enter.
  void typeSettings(std::string_view drive, std::string_view province, std::string_view company,
                    std::string_view account) {
    const std::pair<std::string_view, std::size_t> fields[] = {
        {drive, 1}, {province, 4}, {company, 31}, {account, 9}};
    for (const auto& [text, width] : fields) {
      terminal.type(text);
      if (text.size() < width) terminal.press(KeyKind::Tab);
    }
    terminal.enter();
  }
  void store(std::string_view fileName, const std::vector<T4InformationRecord>& records) {
    std::vector<std::string> bytes;
    for (const auto& r : records) bytes.emplace_back(r.view());
    RunPlatform::store(bytes, fileName);
  }
  // The message lines shown, in order.
  std::vector<std::string> messagesShown() const {
    std::vector<std::string> out;
    for (const auto& s : terminal.stretches())
      if (s.row == 25 && s.column == 1) out.push_back(s.text);
    return out;
  }
  std::string printerBytes() const { return fileBytes(printerPath); }
  // The screen handler's work as the terminal saw it: "CS" a clear, "DS" a whole image, "DM"
  // the message line shown, "AM" the answer fields emptied for an accept, "bell" an accept.
  std::vector<std::string> screenSteps() const {
    std::vector<std::string> out;
    for (const auto& e : terminal.events()) {
      using K = FakeTerminal::EventKind;
      if (e.kind == K::Clear) out.push_back("CS");
      if (e.kind == K::Image) out.push_back("DS");
      if (e.kind == K::Bell) out.push_back("bell");
      if (e.kind == K::Stretch && e.row == 25 && e.column == 1) out.push_back("DM");
      if (e.kind == K::Stretch && e.row == 25 && e.column == 71 && e.text == "       ")
        out.push_back("AM");
    }
    return out;
  }

  fs::path printerPath = temp.path() / "LST.PRN";
  std::unique_ptr<LineDevice> device = makePrinterDevice(printerPath.string());
  Platform platform = platformWith(sqlite, *device);
  PRINTT4S unit{platform, screener};
};

std::string message(std::string_view text) {
  return padded(text, 79);
}

TEST_F(PrintRunTest, QAfterTheLineupPrintsTheSummaryAndNeverOpensTheT4File) {
  typeSettings("", "Que.", "ACME WIDGETS LTD", "AB1234567");
  terminal.enter();      // forms loaded
  terminal.answer("q");  // after the lineup slip
  unit.call();
  EXPECT_TRUE(terminal.scriptDone());

  // The run settings screen as shown, before anything is typed into it.
  constexpr std::string_view SettingsScreen = R"(
                              T4 SLIP PRINT PROGRAM               92/12/31-09:05



   This program prints T4 slips from T4 information in a file called T4INFMTN.

We need to know which disk drive the file is on: A  (Skip if this is o.k.).

           and the Province to put on the T4s: Ont. (Skip if this is o.k.).

We also need the following items to print on the T4 slips.



Company Name:

Source Deduction Account #:








)";
  ASSERT_FALSE(terminal.images().empty());
  EXPECT_EQ(screenSteps(), (std::vector<std::string>{"CS", "DS", "DM", "bell",  // settings
                                                     "DM", "bell", "AM",        // forms loaded
                                                     "DM", "bell", "AM"}));     // after lineup
  EXPECT_TRUE(sameScreen(screenOf(SettingsScreen), terminal.images().front()));
  EXPECT_EQ(terminal.images().size(), 1u);
  EXPECT_EQ(messagesShown(),
            (std::vector<std::string>{message(" PRESS ENTER OR RETURN WHEN FINISHED......"),
                                      message(" PUT T4S IN PRINTER, HIT ENTER TO PRINT LINEUP"),
                                      message("ENTER Y TO START T4S, Q TO QUIT, ANYTHING ELSE "
                                              "FOR MORE LINEUP")}));

  EXPECT_EQ(
      readable(printerBytes()),
      readable(setupBytes() + expectedSlip(lineupSlip("Que.", "ACME WIDGETS LTD", "AB1234567")) +
               resetBytes("0000000000") +
               summaryBytes("RCDS IN0000 T4LNS0012 GROSS        .00"
                            " TAX       .00 UIC     .00 CPP     .00")));
  EXPECT_FALSE(fs::exists(drives));  // the T4 file was not opened
}

TEST_F(PrintRunTest, LineupRepeatsUntilYAndAnEmptyFilePrintsNoSlip) {
  store("A:T4INFMTN.IND", {});
  typeSettings("", "", "", "");
  terminal.answer("q");  // the answer to loading the forms is not looked at
  terminal.answer("N");
  terminal.enter();
  terminal.answer("Y");
  unit.call();
  EXPECT_TRUE(terminal.scriptDone());
  // Each reply dialogue shows its message with the reply emptied, whatever was typed before.
  const std::string again =
      message("ENTER Y TO START T4S, Q TO QUIT, ANYTHING ELSE FOR MORE LINEUP");
  EXPECT_EQ(messagesShown(),
            (std::vector<std::string>{message(" PRESS ENTER OR RETURN WHEN FINISHED......"),
                                      message(" PUT T4S IN PRINTER, HIT ENTER TO PRINT LINEUP"),
                                      again, again, again}));
  const std::string lineup = expectedSlip(lineupSlip("Ont.", "", ""));
  EXPECT_EQ(readable(printerBytes()),
            readable(setupBytes() + lineup + lineup + lineup + resetBytes("0000000000") +
                     summaryBytes("RCDS IN0000 T4LNS0032 GROSS        .00"
                                  " TAX       .00 UIC     .00 CPP     .00")));
}

// Two records stored out of key order, and what their run prints.
class TwoRecordsTest : public PrintRunTest {
 protected:
  void SetUp() override {
    store("A:T4INFMTN.IND", {t4Record({{t4_record::Key, "K0002"},
                                       {t4_record::Surname, "BAKER"},
                                       {t4_record::GrossPay, negative("000003456")},
                                       {t4_record::Tax, "000005000"},
                                       {t4_record::UicPremiums, "0001000"},
                                       {t4_record::CanadaPension, "0000500"},
                                       {t4_record::UicInsurable, "000050000"}}),
                             t4Record({{t4_record::Key, "K0001"},
                                       {t4_record::Surname, "ADAMS"},
                                       {t4_record::GrossPay, "000123456"},
                                       {t4_record::Tax, "000010000"},
                                       {t4_record::UicPremiums, "0003000"},
                                       {t4_record::CanadaPension, "0002000"},
                                       {t4_record::UicInsurable, "000100000"}})});
  }
  void scriptRun(std::string_view drive = "") {
    typeSettings(drive, "", "", "");
    terminal.enter();
    terminal.answer("y");
  }
  static std::string runBytes() {
    return setupBytes() + expectedSlip(lineupSlip("Ont.", "", "")) +
           expectedSlip({{1, 1, "   123456"},
                         {1, 11, "  20.00"},
                         {1, 25, "  30.00"},
                         {1, 41, "   100.00"},
                         {1, 51, "  100000"},
                         {3, 47, "Ont."},
                         {5, 2, "ADAMS"},
                         {8, 59, "K0001"}}) +
           expectedSlip({{1, 1, "     3456"},
                         {1, 11, "   5.00"},
                         {1, 25, "  10.00"},
                         {1, 41, "    50.00"},
                         {1, 51, "   50000"},
                         {3, 47, "Ont."},
                         {5, 2, "BAKER"},
                         {8, 59, "K0002"}}) +
           resetBytes("0000150000") +
           summaryBytes(
               "RCDS IN0002 T4LNS0032 GROSS    1200.00"
               " TAX    150.00 UIC   40.00 CPP   25.00");
  }
};

// The records print in key order, and a second run has its own counts and totals.
TEST_F(TwoRecordsTest, KeyOrderAndOwnTotalsEachRun) {
  scriptRun();
  scriptRun();
  unit.call();
  EXPECT_EQ(readable(printerBytes()), readable(runBytes()));
  unit.call();
  EXPECT_TRUE(terminal.scriptDone());
  EXPECT_EQ(readable(printerBytes()), readable(runBytes() + runBytes()));
}

TEST_F(PrintRunTest, ATypedDriveLetterIsUsedAndOfferedByTheNextRun) {
  store("B:T4INFMTN.IND", {t4Record({{t4_record::Key, "B0001"}})});
  typeSettings("B", "", "", "");
  terminal.enter().answer("Y");
  typeSettings(" ", "", "", "");  // a blank drive keeps the one offered
  terminal.enter().answer("Y");
  unit.call();
  unit.call();
  EXPECT_TRUE(terminal.scriptDone());
  const auto images = terminal.images();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0][imagePos(7, 50)], 'A');
  EXPECT_EQ(images[1][imagePos(7, 50)], 'B');
  const std::string run = setupBytes() + expectedSlip(lineupSlip("Ont.", "", "")) +
                          expectedSlip({{3, 47, "Ont."}, {8, 59, "B0001"}}) +
                          resetBytes("0000000000") +
                          summaryBytes(
                              "RCDS IN0001 T4LNS0022 GROSS        .00"
                              " TAX       .00 UIC     .00 CPP     .00");
  EXPECT_EQ(readable(printerBytes()), readable(run + run));
}

// A missing T4 file ends the run through the file service, before any slip.
TEST_F(PrintRunTest, MissingT4FileEndsTheRun) {
  typeSettings("", "", "", "");
  terminal.enter().answer("Y");
  EXPECT_THROW(unit.call(), FileServiceFailure);
  EXPECT_EQ(readable(printerBytes()),
            readable(setupBytes() + expectedSlip(lineupSlip("Ont.", "", ""))));
}

}  // namespace
}  // namespace t4::testing
