// Listing: all KEYs and names 36 to a screen, the empty file, one T4 with its marks.
#include <cstdio>

#include "support/maintenance_fixture.h"

namespace t4::testing {
namespace {

const std::string Heading =
    "   -KEY- --------NAME & INITIALS------     -KEY- --------NAME & INITIALS------  ";
const std::string PressEnter = "Press enter to continue -";

// Record n of a listing test: KEY "Knnnn", names that show where it lands.
std::string listed(int n) {
  char key[16];
  std::snprintf(key, sizeof key, "K%04d", n);
  return newRecord(key, {{t4_record::Surname, "SURNAME-OF-" + std::string(key) + "XYZ"},  // 19 kept
                         {t4_record::FirstName, "FRED"},
                         {t4_record::SecondInitial, "Q"}});
}

// The body (rows 5 to 22) of a list screen holding records first..last in key order.
std::string listBody(int first, int last) {
  std::string body(18 * 80, ' ');
  for (int n = first; n <= last; ++n) {
    const int i = n - first;  // 0..35 on this page
    const int row = i < 18 ? i : i - 18;
    const int column = i < 18 ? 1 : 41;
    const std::string r = listed(n);
    std::string slot(40, ' ');
    slot.replace(3, 5, r.substr(0, 5));
    slot[9] = r[t4_record::FirstName.offset];
    slot[11] = r[t4_record::SecondInitial.offset];
    slot.replace(13, 19, r.substr(t4_record::Surname.offset, 19));
    body.replace(row * 80 + column - 1, 40, slot);
  }
  return body;
}

struct ListCase {
  int records;
  std::vector<std::pair<int, int>> pages;  // first and last record on each screen
  friend void PrintTo(const ListCase& c, std::ostream* os) { *os << c.records << " records"; }
};

using ListingTest = MaintenanceTest;

class ListTest : public MaintenanceTest, public ::testing::WithParamInterface<ListCase> {};

// The left column fills, then the right: thirty-six to a screen.
TEST_P(ListTest, ThirtySixToAScreen) {
  std::vector<std::string> records;
  for (int n = GetParam().records; n >= 1; --n)
    records.push_back(listed(n));  // stored out of order
  store(records);
  start();
  menu("L");
  for (std::size_t page = 0; page < GetParam().pages.size(); ++page) reply("");
  menu("Q");
  run();

  const auto screens = imagesWithMessage(PressEnter);
  ASSERT_EQ(screens.size(), GetParam().pages.size());
  for (std::size_t page = 0; page < screens.size(); ++page) {
    const auto [first, last] = GetParam().pages[page];
    EXPECT_EQ(rowOf(screens[page], 3), Heading);
    EXPECT_EQ(screens[page].substr(imagePos(5, 1), 18 * 80), listBody(first, last))
        << "screen " << page + 1;
    EXPECT_EQ(rowOf(screens[page], 23), std::string(80, ' '));
    EXPECT_EQ(rowOf(screens[page], 25), padded(PressEnter, 80));
  }
  // Every screen is filled behind the working message, shown on its own.
  int working = 0;
  for (const auto& s : terminal.stretches())
    working += s.row == 25 && s.column == 1 &&
               s.text == padded("  - - Please wait - Working on it now - -", 79);
  EXPECT_EQ(working, static_cast<int>(GetParam().pages.size()));
  // Back at the menu: heading gone, default prompt.
  const auto last = images().back();
  EXPECT_EQ(rowOf(last, 3), std::string(80, ' '));
  EXPECT_EQ(rowOf(last, 25), padded("Enter the LETTER, & the KEY if required", 80));
}

INSTANTIATE_TEST_SUITE_P(Counts, ListTest,
                         ::testing::Values(ListCase{1, {{1, 1}}}, ListCase{19, {{1, 19}}},
                                           ListCase{36, {{1, 36}, {37, 36}}},
                                           ListCase{37, {{1, 36}, {37, 37}}}),
                         [](const auto& info) {
                           return "Records" + std::to_string(info.param.records);
                         });

TEST_F(ListingTest, ListOfOneRecordIsTheWholeScreen) {
  store({listed(1)});
  start();
  menu("l");
  reply("");
  menu("Q");
  run();
  const auto screens = imagesWithMessage(PressEnter);
  ASSERT_EQ(screens.size(), 1u);
  constexpr std::string_view Listed = R"(
                        T4 INFORMATION MAINTENANCE                92/12/31-09:05

   -KEY- --------NAME & INITIALS------     -KEY- --------NAME & INITIALS------

   K0001 F Q SURNAME-OF-K0001XYZ



















Press enter to continue -
)";
  EXPECT_TRUE(sameScreen(screenOf(Listed), screens[0]));
}

TEST_F(ListingTest, EmptyFileListingLeavesHeadingAndMessageForTheMenu) {
  start();
  menu("L");
  reply("");
  menu("Q");
  run();
  const auto shown = images();
  ASSERT_EQ(shown.size(), 4u);  // start, menu, empty-file screen, menu
  constexpr std::string_view NothingListed = R"(
                        T4 INFORMATION MAINTENANCE                92/12/31-09:05

   -KEY- --------NAME & INITIALS------     -KEY- --------NAME & INITIALS------


 There are no T4s on the file to list


















Press enter to continue -
)";
  EXPECT_TRUE(sameScreen(screenOf(NothingListed), shown[2]));
  EXPECT_EQ(rowOf(shown[3], 3), Heading);
  EXPECT_EQ(rowOf(shown[3], 25), padded(PressEnter, 80));
  EXPECT_EQ(rowOf(shown[3], 10).substr(7, 1), "A");  // the menu itself
}

TEST_F(ListingTest, HeadingLeftByAnEmptyListingGoesWithTheNextFullListing) {
  start();
  menu("L");
  reply("");
  menu("A", "K1");
  entry({});
  reply("Y");
  menu("L");
  reply("");
  menu("Q");
  run();
  const auto shown = images();
  const auto entryScreens = imagesWithMessage("Please complete the information on the screen -");
  ASSERT_EQ(entryScreens.size(), 1u);
  EXPECT_EQ(rowOf(entryScreens[0], 3), Heading);  // still there during the add
  EXPECT_EQ(rowOf(shown.back(), 3), std::string(80, ' '));
}

TEST_F(ListingTest, ListWithKeyShowsOneT4WithItsMarks) {
  store({newRecord("K1", {{t4_record::Surname, "SMITH"},
                          {t4_record::GrossPay, "000100000"},
                          {t4_record::Tax, "000010000"},
                          {t4_record::UicPremiums, "0003000"},
                          {t4_record::CanadaPension, "0001000"},
                          {t4_record::UicInsurable, "000200000"},
                          {t4_record::Board, "999999999"}})});
  start();
  menu("L", "K1");
  reply("");
  menu("Q");
  run();
  const auto screens = imagesWithMessage(PressEnter);
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(at(screens[0], 5, 6, 10), "KEY: K1   ");
  EXPECT_EQ(at(screens[0], 6, 10, 1), " ");
  EXPECT_EQ(at(screens[0], 7, 10, 1), "!");              // first name missing
  EXPECT_EQ(at(screens[0], 16, 20, 11), "S9999999.99");  // beyond the "06" format
  EXPECT_EQ(at(screens[0], 16, 59, 11), "!   1000.00");  // covered earnings below insurable
  EXPECT_EQ(rowOf(screens[0], 3), std::string(80, ' '));
  EXPECT_EQ(rowOf(screens[0], 25), padded(PressEnter, 80));  // the letter and KEY cleared
  EXPECT_EQ(rowOf(images().back(), 25), padded("Enter the LETTER, & the KEY if required", 80));
}

}  // namespace
}  // namespace t4::testing
