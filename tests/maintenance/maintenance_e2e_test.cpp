// End to end: the real program in tmux. An operator adds a T4 field by field, keeps it after
// fixing a starred amount, leaves stage 1, comes back, lists it, changes it and deletes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace t4::testing {
namespace {

using e2e::TmuxTest;

const std::string MenuPrompt = "Enter the LETTER, & the KEY if required";
const std::string StagePrompt = "Enter 1 or 2 or Q";

class MaintenanceE2E : public TmuxTest {
 protected:
  MaintenanceE2E() : TmuxTest(T4SLIPS_BIN) {}

  // Characters `column` to `column + width - 1` of row `row` of the settled screen (rows
  // without box or block characters, so columns are bytes).
  std::string cells(int row, int column, std::size_t width) {
    std::string text = session.settled()[row - 1];
    text.resize(std::max(text.size(), static_cast<std::size_t>(column - 1) + width), ' ');
    return text.substr(column - 1, width);
  }
  void enterStageOne() {
    session.type("1");
    session.press("Enter");
    waitFor("Type the disk drive that the T4s are/should be on:");
    EXPECT_EQ(cells(9, 55, 1), "A");
    session.press("Enter");
    waitFor(MenuPrompt);
  }
  void menu(std::string_view letter, std::string_view key = "") {
    session.type(letter);
    session.type(key);
    session.press("Enter");
  }
};

TEST_F(MaintenanceE2E, AddListChangeAndDeleteAT4) {
  e2e::ProgramStart how;
  how.arguments = {"e2e"};
  session.start(how);
  waitFor("Press the Enter (or Return) key to continue");
  session.press("Enter");
  waitFor(StagePrompt);
  enterStageOne();

  menu("A", "K0001");
  waitFor("Please complete the information on the screen -");
  EXPECT_EQ(cells(5, 6, 10), "KEY: K0001");
  session.type("SMITH");
  session.press("Tab");
  session.type("1 MAIN ST");
  session.press("Tab");
  session.type("JOHN");
  session.press("Tab", 2);    // the second address line
  session.type("Q");          // the second initial: a full field moves on by itself
  session.press("Tab");       // the third address line
  session.type("123456789");  // S.I.N, full
  session.type("K1A0B1");
  session.press("Tab");
  session.type("20000");  // gross pay
  session.press("Tab");
  session.type("3000");     // tax
  session.press("Tab", 4);  // past commissions, Quebec pension and CPP exempt
  session.type("500");      // Canada pension
  session.press("Tab", 2);  // UIC exempt
  session.type("600");      // UIC premiums
  session.press("Tab");
  session.type("20000");  // UIC insurable
  session.press("Tab");
  session.type("12a");  // board: not a number
  session.press("Enter");
  waitFor("*s indicate errors - Enter X to cancel, other to fix");
  EXPECT_EQ(cells(11, 20, 11), "   20000.00");
  EXPECT_EQ(cells(11, 59, 11), "    3000.00");
  EXPECT_EQ(cells(13, 59, 11), "    500.00 ");
  EXPECT_EQ(cells(14, 59, 11), "    600.00 ");
  EXPECT_EQ(cells(15, 59, 11), "   20000.00");
  EXPECT_EQ(cells(16, 20, 11), "*12a       ");

  session.press("Enter");
  waitFor("Please change items indicated by *s");
  session.press("Tab", 17);  // to the board
  session.type("12        ");
  session.press("Enter");
  waitFor("O.K. - Enter Y to keep, X to cancel, other to change");
  EXPECT_EQ(cells(16, 20, 11), "      12.00");
  session.type("y");
  session.press("Enter");
  waitFor(MenuPrompt);

  // Out of stage 1 and back: the file is reopened.
  menu("Q");
  waitFor(StagePrompt);
  enterStageOne();

  menu("L");
  waitFor("Press enter to continue -");
  EXPECT_EQ(cells(3, 1, 48), "   -KEY- --------NAME & INITIALS------     -KEY-");
  EXPECT_EQ(cells(5, 1, 40), "   K0001 J Q SMITH                      ");
  session.press("Enter");
  waitFor(MenuPrompt);

  menu("c", "K0001");
  waitFor("Make any changes you like, then press enter -");
  EXPECT_EQ(cells(6, 10, 6), " SMITH");
  EXPECT_EQ(cells(16, 20, 11), "      12.00");
  session.press("Tab", 9);  // to the tax
  session.press("-");       // typed as a key: a literal text must not start with "-" for tmux
  session.type("5        ");
  session.press("Enter");
  waitFor("*s indicate errors - Enter X to cancel, other to fix");
  EXPECT_EQ(cells(11, 59, 11), "*-5        ");
  session.press("Enter");
  waitFor("Please change items indicated by *s");
  session.press("Tab", 9);
  session.type("2500.5    ");
  session.press("Enter");
  waitFor("O.K. - Enter Y to keep, X to cancel, other to change");
  EXPECT_EQ(cells(11, 59, 11), "    2500.50");
  session.type("Y");
  session.press("Enter");
  waitFor(MenuPrompt);

  menu("L", "K0001");  // one T4, as stored
  waitFor("Press enter to continue -");
  EXPECT_EQ(cells(11, 59, 11), "    2500.50");
  EXPECT_EQ(cells(5, 6, 10), "KEY: K0001");
  session.press("Enter");
  waitFor(MenuPrompt);

  menu("D", "K0001");
  waitFor("Enter D to confirm delete, anything else to keep it");
  session.type("d");
  session.press("Enter");
  waitFor(MenuPrompt);

  menu("L");
  waitFor("There are no T4s on the file to list");
  EXPECT_EQ(cells(6, 1, 40), " There are no T4s on the file to list   ");
  session.press("Enter");
  ASSERT_TRUE(session.waitForRow(10, "       A    Adds a new T4 slip  to the system              Yes"))
      << session.screenText();
  EXPECT_EQ(cells(25, 1, 25), "Press enter to continue -");

  menu("Q");
  waitFor(StagePrompt);
  session.type("Q");
  session.press("Enter");
  EXPECT_EQ(session.waitForExit(), 0);
  EXPECT_FALSE(std::filesystem::exists(session.abortFile()));
  EXPECT_TRUE(std::filesystem::exists(session.drives() / "A" / "T4INFMTN.IND"));
}

}  // namespace
}  // namespace t4::testing
