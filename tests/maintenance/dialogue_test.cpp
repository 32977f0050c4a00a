// The frame of stage 1: start screen, drive letter, menu letters and their messages, the add
// action's KEY rules.
#include "maintenance_fixture.h"

namespace t4::testing {
namespace {

const std::string Box = "\xC9" + std::string(78, '\xCD') + "\xBB";
const std::string BoxSide = "\xBA" + std::string(78, ' ') + "\xBA";
const std::string BoxEnd = "\xC8" + std::string(78, '\xCD') + "\xBC";

ExpectedScreen startScreen(char drive) {
  ExpectedScreen s;
  s.put(1, 25, "T4 INFORMATION MAINTENANCE").stamped();
  s.put(5, 6, "This program creates (or changes) a disk file of T4 slip information for");
  s.put(6, 1, "later printing.");
  s.put(9, 3, "Type the disk drive that the T4s are/should be on:");
  s.put(9, 55, std::string(1, drive));
  s.put(9, 57, "(or leave as is if o.k.)");
  s.put(11, 7, "*  Press the ENTER or RETURN key to continue........");
  s.put(13, 1, Box);
  for (int row = 14; row <= 21; ++row) s.put(row, 1, BoxSide);
  s.put(22, 1, BoxEnd);
  s.put(14, 2, "In this program, a * or a ! or S will appear beside information we think is in");
  s.put(15, 2, "error. * is serious (amount not numbers, required stuff missing); ! is a minor");
  s.put(16, 2, "error   (amount doesnt  agree with  Revenue Canada limits etc.);   S means the");
  s.put(17, 2, "number is bigger than we have room for.   We check the  UI and  CPP deductions");
  s.put(18, 2, "against the maximums,  and that the UI Insurable earnings are present, and not");
  s.put(19, 2, "over  the  amount  that  the deduction covers.  You get a choice to change the");
  s.put(20, 2, "information, or accept it with minor errors (to fix later?).");
  s.put(21, 2, "   Note: to erase (blank out) a field that isnt numbers, fill it with !s");
  return s;
}

ExpectedScreen menuScreen(std::string_view message) {
  ExpectedScreen s;
  s.put(1, 25, "T4 INFORMATION MAINTENANCE").stamped();
  s.put(5, 7, "Here are the things you can do - to do one, enter the LETTER for it,");
  s.put(6, 40, "and the T4 slip  KEY if required.");
  s.put(8, 5, "Letter         What it does                       KEY required");
  s.put(10, 8, "A    Adds a new T4 slip  to the system              Yes");
  s.put(12, 8, "C    Lets you change T4 slip  information           Yes");
  s.put(14, 8, "D    Deletes a  T4 slip  from the system            Yes");
  s.put(16, 8, "L    Displays: One T4 or List of T4 KEYS & names  Optional");
  s.put(18, 8, "E    Prints list of T4s, showing which have errors   No");
  s.put(20, 8, "Q    Stops the T4 slip  Data Maintenance program     No");
  s.put(25, 1, message);
  return s;
}

using DialogueTest = MaintenanceTest;

TEST_F(DialogueTest, StartScreenThenMenuThenQuit) {
  start();
  menu("Q");
  run();
  const auto shown = images();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(sameScreen(startScreen('A').text(), shown[0]));
  EXPECT_TRUE(sameScreen(menuScreen("Enter the LETTER, & the KEY if required").text(), shown[1]));
  EXPECT_EQ(unit.t4FileName().view(), "A:T4INFMTN.IND          ");
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "drives" / "A" / "T4INFMTN.IND"));
  EXPECT_EQ(t4File.closes, 1);
}

TEST_F(DialogueTest, DriveLetterIsKeptForTheNextCallOfTheRun) {
  start("b");
  menu("q");
  start();
  menu("Q");
  unit.call();
  EXPECT_EQ(unit.t4FileName().view(), "b:T4INFMTN.IND          ");
  unit.call();
  EXPECT_TRUE(terminal.scriptDone());
  const auto shown = images();
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(sameScreen(startScreen('b').text(), shown[2]));  // the second call's start screen
  EXPECT_EQ(unit.t4FileName().view(), "b:T4INFMTN.IND          ");
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "drives" / "B" / "T4INFMTN.IND"));
  EXPECT_EQ(t4File.closes, 2);
}

// One menu accept, and the message line of the menu shown next.
struct MenuCase {
  std::string name;
  std::string letter;
  std::string key;
  std::string message;  // row 25 of the next menu display, columns 1 to 70
  friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }
};

class MenuMessageTest : public MaintenanceTest, public ::testing::WithParamInterface<MenuCase> {};

// The message comes with the next menu, and nothing on file changes.
TEST_P(MenuMessageTest, ShowsItsMessage) {
  const std::string onFile = cleanRecord("K1");
  store({onFile});
  start();
  menu(GetParam().letter, GetParam().key);
  menu("Q");
  run();
  const auto shown = images();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(sameScreen(menuScreen(GetParam().message).text(), shown[2]));
  EXPECT_EQ(stored(), std::vector<std::string>{onFile});
}

const std::string Unknown = "Dont know what this letter means- try another";
const std::string NeedKey = "You must enter a KEY with this LETTER -";
const std::string HaveKey = "We already have that KEY - try another";
const std::string NoSuchKey = "We dont have that employee KEY - try another";
const std::string Default = "Enter the LETTER, & the KEY if required";

INSTANTIATE_TEST_SUITE_P(Letters, MenuMessageTest,
                         ::testing::Values(MenuCase{"UnknownLetter", "Z", "", Unknown},
                                           MenuCase{"UnknownWithKey", "1", "K1", Unknown},
                                           MenuCase{"EnterAlone", "", "", Unknown},
                                           MenuCase{"AddWithoutKey", "A", "", NeedKey},
                                           MenuCase{"ChangeWithoutKey", "C", "", NeedKey},
                                           MenuCase{"DeleteWithoutKey", "d", "", NeedKey},
                                           MenuCase{"AddOnFile", "A", "K1", HaveKey},
                                           MenuCase{"AddOnFileLower", "a", "K1", HaveKey},
                                           MenuCase{"AddOnFileSpaced", "A", "   K1", HaveKey},
                                           MenuCase{"ChangeNotOnFile", "C", "K2", NoSuchKey},
                                           MenuCase{"ChangeNotOnFileLower", "c", "K2", NoSuchKey},
                                           MenuCase{"ChangeSpaced", "C", " K1", NoSuchKey},
                                           MenuCase{"DeleteNotOnFile", "D", "K2", NoSuchKey},
                                           MenuCase{"ListNotOnFile", "l", "K2", NoSuchKey},
                                           MenuCase{"ReportIgnoresKey", "e", "K2", Default}),
                         [](const auto& info) { return info.param.name; });

TEST_F(DialogueTest, AddStoresAKeyTypedWithLeadingSpacesLeftJustified) {
  start();
  menu("A", "   12");
  entry({{"Surname", "SMITH"}});
  reply("y");
  menu("C", "   12");  // looked up as typed: not found
  menu("C", "12");
  entry({});
  reply("X");
  menu("Q");
  run();
  const auto records = stored();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(0, 5), "12   ");
  // The entry screen of the add shows the KEY left-justified.
  const auto entryScreens = imagesWithMessage("Please complete the information on the screen -");
  ASSERT_EQ(entryScreens.size(), 1u);
  EXPECT_EQ(at(entryScreens[0], 5, 6, 10), "KEY: 12   ");
  // The first change finds nothing; the second shows the record.
  const auto afterFirstChange = imagesWithMessage(NoSuchKey);
  ASSERT_EQ(afterFirstChange.size(), 1u);
  const auto changeScreens = imagesWithMessage("Make any changes you like, then press enter -");
  ASSERT_EQ(changeScreens.size(), 1u);
  EXPECT_EQ(at(changeScreens[0], 6, 11, 25), padded("SMITH", 25));
}

TEST_F(DialogueTest, QuitInLowerCaseClosesTheFile) {
  start();
  menu("q");
  run();
  EXPECT_EQ(t4File.closes, 1);
  EXPECT_EQ(images().size(), 2u);
}

}  // namespace
}  // namespace t4::testing
