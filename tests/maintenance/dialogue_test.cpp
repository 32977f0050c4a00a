// The frame of stage 1: start screen, drive letter, menu letters and their messages, the add
// action's KEY rules.
#include "support/maintenance_fixture.h"

namespace t4::testing {
namespace {

// The start screen, drive A offered.
constexpr std::string_view StartScreen = R"(
                        T4 INFORMATION MAINTENANCE                92/12/31-09:05



     This program creates (or changes) a disk file of T4 slip information for
later printing.


  Type the disk drive that the T4s are/should be on:  A (or leave as is if o.k.)

      *  Press the ENTER or RETURN key to continue........

╔══════════════════════════════════════════════════════════════════════════════╗
║In this program, a * or a ! or S will appear beside information we think is in║
║error. * is serious (amount not numbers, required stuff missing); ! is a minor║
║error   (amount doesnt  agree with  Revenue Canada limits etc.);   S means the║
║number is bigger than we have room for.   We check the  UI and  CPP deductions║
║against the maximums,  and that the UI Insurable earnings are present, and not║
║over  the  amount  that  the deduction covers.  You get a choice to change the║
║information, or accept it with minor errors (to fix later?).                  ║
║   Note: to erase (blank out) a field that isnt numbers, fill it with !s      ║
╚══════════════════════════════════════════════════════════════════════════════╝



)";

// The menu, with its default message.
constexpr std::string_view MenuScreen = R"(
                        T4 INFORMATION MAINTENANCE                92/12/31-09:05



      Here are the things you can do - to do one, enter the LETTER for it,
                                       and the T4 slip  KEY if required.

    Letter         What it does                       KEY required

       A    Adds a new T4 slip  to the system              Yes

       C    Lets you change T4 slip  information           Yes

       D    Deletes a  T4 slip  from the system            Yes

       L    Displays: One T4 or List of T4 KEYS & names  Optional

       E    Prints list of T4s, showing which have errors   No

       Q    Stops the T4 slip  Data Maintenance program     No




Enter the LETTER, & the KEY if required
)";

// The menu with another message in row 25.
std::string menuWith(std::string_view message) {
  // Row 25 alone is replaced, so the comparison still holds the other 24 rows to the plain menu.
  return screenOf(MenuScreen, {{25, message}});
}

using DialogueTest = MaintenanceTest;

// The script comes first and the run after it: start() and menu() queue what the operator types,
// and run() plays it. Two screens are expected, since Q ends the dialogue without showing the menu
// again.
TEST_F(DialogueTest, StartScreenThenMenuThenQuit) {
  start();
  menu("Q");
  run();
  const auto shown = images();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_TRUE(sameScreen(screenOf(StartScreen), shown[0]));
  EXPECT_TRUE(sameScreen(screenOf(MenuScreen), shown[1]));
  // The name keeps its trailing blanks: the view covers the whole fixed-width field, not just the
  // text in it.
  EXPECT_EQ(unit.t4FileName().view(), "A:T4INFMTN.IND          ");
  // No slip was added, yet the file must exist after the run.
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "drives" / "A" / "T4INFMTN.IND"));
  EXPECT_EQ(t4File.closes, 1);
}

// Both dialogues are queued before the first call, and each call plays its share up to its own
// quit letter. The second start() types no letter, so the drive it uses can only come from what
// the same unit object kept from the first call.
TEST_F(DialogueTest, DriveLetterIsKeptForTheNextCallOfTheRun) {
  start("b");
  menu("q");
  start();
  menu("Q");
  unit.call();
  EXPECT_EQ(unit.t4FileName().view(), "b:T4INFMTN.IND          ");
  unit.call();
  // Nothing may be left in the script: the second call has to take its own start screen and menu
  // rather than end early.
  EXPECT_TRUE(terminal.scriptDone());
  const auto shown = images();
  ASSERT_EQ(shown.size(), 4u);
  // The second call's start screen offers the drive typed in the first.
  EXPECT_TRUE(sameScreen(
      screenOf(
          StartScreen,
          {{9,
            "  Type the disk drive that the T4s are/should be on:  b (or leave as is if o.k.)"}}),
      shown[2]));
  EXPECT_EQ(unit.t4FileName().view(), "b:T4INFMTN.IND          ");
  // The letter stays lower case in the file name and on the screen, but the folder on disk is the
  // upper-case one.
  EXPECT_TRUE(std::filesystem::exists(temp.path() / "drives" / "B" / "T4INFMTN.IND"));
  EXPECT_EQ(t4File.closes, 2);
}

// One menu accept, and the message line of the menu shown next.
struct MenuCase {
  // Also the suffix of the generated test's name, so it must be unique in the list and hold only
  // characters GoogleTest accepts there.
  std::string name;
  std::string letter;
  std::string key;
  std::string message;  // row 25 of the next menu display, columns 1 to 70
  // GoogleTest finds this by argument-dependent lookup and prints the case's name in its output
  // instead of the raw bytes of the struct.
  friend void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class MenuMessageTest : public MaintenanceTest, public ::testing::WithParamInterface<MenuCase> {};

// The message comes with the next menu, and nothing on file changes.
TEST_P(MenuMessageTest, ShowsItsMessage) {
  // K1 is the one KEY on file. It serves as the duplicate for an add, while K2 in the cases is the
  // KEY that is not there.
  const std::string onFile = cleanRecord("K1");
  store({onFile});
  start();
  menu(GetParam().letter, GetParam().key);
  menu("Q");
  run();
  const auto shown = images();
  // Start screen, first menu, second menu. An action that got as far as the entry screen would add
  // images and fail here.
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_TRUE(sameScreen(menuWith(GetParam().message), shown[2]));
  EXPECT_EQ(stored(), std::vector<std::string>{onFile});
}

// These texts are compared with the screen as they stand, so the missing apostrophes belong to
// them.
const std::string Unknown = "Dont know what this letter means- try another";
const std::string NeedKey = "You must enter a KEY with this LETTER -";
const std::string HaveKey = "We already have that KEY - try another";
const std::string NoSuchKey = "We dont have that employee KEY - try another";
const std::string Default = "Enter the LETTER, & the KEY if required";

// The letter is judged before the KEY: Z without a KEY is unknown, not short of a KEY. Leading
// spaces part the actions: an add of "   K1" meets K1 on file, but a change of " K1" finds nothing
// because it searches for the KEY as typed. E ignores even a KEY that is not on file and returns
// to the default message, whereas L refuses one.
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

// The KEY has five columns, and "   12" fills them all. The add shifts it to "12   " before
// storing, so a later change must be typed as "12" to find the record.
TEST_F(DialogueTest, AddStoresAKeyTypedWithLeadingSpacesLeftJustified) {
  start();
  menu("A", "   12");
  entry({{"Surname", "SMITH"}});
  reply("y");
  menu("C", "   12");  // looked up as typed: not found
  menu("C", "12");
  entry({});
  // X cancels the change, so the record examined below is the one the add wrote.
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
  // Exactly one such message shows that the first change failed and the second did not.
  ASSERT_EQ(afterFirstChange.size(), 1u);
  const auto changeScreens = imagesWithMessage("Make any changes you like, then press enter -");
  ASSERT_EQ(changeScreens.size(), 1u);
  // The screen field is 25 columns wide, more than the 19 the record keeps for a surname, hence
  // the padding to 25.
  EXPECT_EQ(at(changeScreens[0], 6, 11, 25), padded("SMITH", 25));
}

TEST_F(DialogueTest, QuitInLowerCaseClosesTheFile) {
  start();
  menu("q");
  run();
  EXPECT_EQ(t4File.closes, 1);
  // A third image would mean that q was taken for an unknown letter and the menu shown again.
  EXPECT_EQ(images().size(), 2u);
}

}  // namespace
}  // namespace t4::testing
