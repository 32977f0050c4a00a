// End to end: the real program in tmux. Two records are added in stage 1 and printed in
// stage 2; the printer file then holds exactly the run's bytes. Stage 2 on a T4 file with a row
// out of key order, and without a T4 file.
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "common/records.h"
#include "printer_bytes.h"
#include "support/t4_file.h"
#include "support/tmux_session.h"

namespace t4::testing {
namespace {

using e2e::TmuxSession;

// Adds a record from the maintenance menu: "A" and the KEY, the surname, the gross pay, and
// Y to keep it with its minor errors (the other required items are missing).
void addRecord(TmuxSession& s, std::string_view key, std::string_view surname,
               std::string_view grossPay) {
  s.type("A");
  s.type(key);
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("Please complete the information on the screen -")) << s.screenText();
  s.type(surname);
  s.press("Tab", 8);  // address, first name, address, initial, address, S.I.N, post code
  s.type(grossPay);
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("O.K. - Minor errors,Y to keep")) << s.screenText();
  s.type("Y");
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("Enter the LETTER, & the KEY if required")) << s.screenText();
}

// Starts the run and goes straight to stage 2: the settings as offered, one lineup, then Y.
void printWithTheSettingsAsOffered(TmuxSession& s) {
  s.start({.arguments = {"e2e"}, .environment = {}});
  ASSERT_TRUE(s.waitFor("Press the Enter (or Return) key to continue")) << s.screenText();
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("Enter 1 or 2 or Q")) << s.screenText();
  s.type("2");
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("PRESS ENTER OR RETURN WHEN FINISHED")) << s.screenText();
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("PUT T4S IN PRINTER, HIT ENTER TO PRINT LINEUP")) << s.screenText();
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("ENTER Y TO START T4S, Q TO QUIT")) << s.screenText();
  s.type("Y");
  s.press("Enter");
}

TEST(PrintEndToEnd, RecordsAddedInStageOnePrintInKeyOrderInStageTwo) {
  TmuxSession s(T4SLIPS_BIN);
  s.start({.arguments = {"e2e"}, .environment = {}});
  ASSERT_TRUE(s.waitFor("Press the Enter (or Return) key to continue")) << s.screenText();
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("Enter 1 or 2 or Q")) << s.screenText();
  s.type("1");
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("Type the disk drive")) << s.screenText();
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("Enter the LETTER, & the KEY if required")) << s.screenText();
  addRecord(s, "K0002", "BAKER", "500.00");
  addRecord(s, "K0001", "ADAMS", "1234.56");
  s.type("Q");
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("Enter 1 or 2 or Q")) << s.screenText();

  s.type("2");
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("PRESS ENTER OR RETURN WHEN FINISHED")) << s.screenText();
  s.press("Tab");  // the drive as offered
  s.type("Que.");
  s.type("NORTHERN WIDGETS");
  s.press("Tab");
  s.type("AB1234567");
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("PUT T4S IN PRINTER, HIT ENTER TO PRINT LINEUP")) << s.screenText();
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("ENTER Y TO START T4S, Q TO QUIT")) << s.screenText();
  s.type("y");
  s.press("Enter");
  ASSERT_TRUE(s.waitFor("Enter 1 or 2 or Q")) << s.screenText();
  s.type("Q");
  s.press("Enter");
  ASSERT_EQ(s.waitForExit(), 0) << s.screenText();

  const auto slip = [](std::string_view gross, std::string_view surname, std::string_view key) {
    return expectedSlip({{1, 1, std::string(gross)},
                         {3, 47, "Que."},
                         {5, 2, std::string(surname)},
                         {6, 43, "NORTHERN WIDGETS"},
                         {8, 43, "AB1234567"},
                         {8, 59, std::string(key)}});
  };
  EXPECT_EQ(
      readable(fileBytes(s.printerFile())),
      readable(setupBytes() + expectedSlip(lineupSlip("Que.", "NORTHERN WIDGETS", "AB1234567")) +
               slip("   123456", "ADAMS", "K0001") + slip("    50000", "BAKER", "K0002") +
               resetBytes("0000000000") +
               summaryBytes("RCDS IN0002 T4LNS0032 GROSS    1734.56"
                            " TAX       .00 UIC     .00 CPP     .00")));
}

// A T4 file with a row out of key order (the row of K0003 made a second K0001 in place, which
// SQLite's quick check does not look at), or with a record that no T4 holds (an amount that is
// not zoned digits): the walk refuses it where it reaches it, as damage. The run ends with
// status 2 and says why, after the slips of the records before it; the printing is abandoned
// there, without the totals.
TEST(PrintEndToEnd, DamageWhereTheWalkReachesItEndsTheRunWithStatus2) {
  const struct {
    const char* what;
    const char* thirdGross;
    bool outOfOrder;
    const char* cause;
  } cases[] = {
      {"a row out of key order", "000001000", true,
       "is damaged (its records are not in key order: key \"K0001\" is read after key "
       "\"K0002\")"},
      {"a gross pay that is not zoned digits", "003A45000", false,
       "is damaged (the record under key \"K0003\" holds \"003A45000\" in its field GrossPay, "
       "which is not an amount)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TmuxSession s(T4SLIPS_BIN);
    {
      SqliteIndexedFile file{DriveMap(s.drives())};
      file.openForUpdate("A:T4INFMTN.IND");
      for (const auto& [key, surname, gross] :
           {std::tuple{"K0001", "ADAMS", "000123456"}, std::tuple{"K0002", "BAKER", "000050000"},
            std::tuple{"K0003", "CLARK", c.thirdGross}}) {
        T4InformationRecord record;
        record.set(t4_record::Key, key);
        record.set(t4_record::Surname, surname);
        record.set(t4_record::GrossPay, gross);
        ASSERT_TRUE(file.write(record.all()).ok());
      }
      file.close();
    }
    const std::filesystem::path t4 = s.drives() / "A" / "T4INFMTN.IND";
    if (c.outOfOrder) moveRowOutOfOrder(t4, "K0003", "K0001");
    printWithTheSettingsAsOffered(s);
    ASSERT_EQ(s.waitForExit(), 2) << s.screenText();
    EXPECT_NE(
        s.screenJoined().find("t4slips: T4 information file " + t4.string() + " " + c.cause),
        std::string::npos)
        << s.screenText();
    const auto slip = [](std::string_view gross, std::string_view surname, std::string_view key) {
      return expectedSlip({{1, 1, std::string(gross)},
                           {3, 47, "Ont."},
                           {5, 2, std::string(surname)},
                           {8, 59, std::string(key)}});
    };
    EXPECT_EQ(readable(fileBytes(s.printerFile())),
              readable(setupBytes() + expectedSlip(lineupSlip("Ont.", "", "")) +
                       slip("   123456", "ADAMS", "K0001") + slip("    50000", "BAKER", "K0002")));
  }
}

// Stage 2 without a T4 file ends the run with a file service failure after the lineup.
TEST(PrintEndToEnd, StageTwoWithoutAT4File) {
  TmuxSession s(T4SLIPS_BIN);
  printWithTheSettingsAsOffered(s);
  ASSERT_EQ(s.waitForExit(), 2) << s.screenText();
  EXPECT_NE(s.screenText().find("T4INFMTN.IND"), std::string::npos) << s.screenText();
  EXPECT_EQ(readable(fileBytes(s.printerFile())),
            readable(setupBytes() + expectedSlip(lineupSlip("Ont.", "", ""))));
}

}  // namespace
}  // namespace t4::testing
