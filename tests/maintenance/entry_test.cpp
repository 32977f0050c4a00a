// The entry dialogue through the real screen handler: the new-record screen, the checked
// screen, the prompts and what the add action stores.
#include "support/maintenance_fixture.h"

namespace t4::testing {
namespace {

const Typing FullRecord = {
    {"Surname", "MACDONALD"}, {"Address1", "12 ELM STREET"},
    {"FirstName", "ANNE"},    {"Address2", "TORONTO ONT"},
    {"SecondInitial", "M"},   {"Sin", "987654321"},
    {"PostCode", "M5V2T6"},   {"GrossPay", "1234.5"},
    {"Tax", "100"},           {"CanadaPension", "20.5"},
    {"UicPremiums", "30"},    {"UicInsurable", "1000"},
    {"Board", "12"},          {"RppContributions", "50"},
    {"RppNumber", "RPP-123"},
};

// The entry screen of a new T4 under KEY K1, as the add action shows it.
constexpr std::string_view NewEntryScreen = R"(
                        T4 INFORMATION MAINTENANCE                92/12/31-09:05



     KEY: K1
 Surname:                                Address:
   First:
  Second:
   S.I.N:                              Post Code:

         Gross Pay:                                   Tax:
       Commissions:                        Quebec Pension:
        CPP exempt:                        Canada Pension:
        UIC exempt:                         UIC  Premiums:
                                            UIC Insurable:
   TAXABLE   Board:                          ^calculated^:
           Housing:
              Auto:                         DPSP Payments:
     Loan,interest:                  Charitable Donations:
    Medical Travel:                            Union Dues:
      Other Travel:                     RPP Contributions:
    Other Benefits:                     RPP        Number:


Please complete the information on the screen -
)";

// The same screen once FullRecord has been typed and checked: the amounts as the normaliser
// edits them, no marks.
constexpr std::string_view CheckedEntryScreen = R"(
                        T4 INFORMATION MAINTENANCE                92/12/31-09:05



     KEY: K1
 Surname: MACDONALD                      Address: 12 ELM STREET
   First: ANNE                                    TORONTO ONT
  Second: M
   S.I.N: 987654321                    Post Code: M5V2T6

         Gross Pay:    1234.50                        Tax:     100.00
       Commissions:                        Quebec Pension:
        CPP exempt:                        Canada Pension:     20.50
        UIC exempt:                         UIC  Premiums:     30.00
                                            UIC Insurable:    1000.00
   TAXABLE   Board:      12.00               ^calculated^:
           Housing:
              Auto:                         DPSP Payments:
     Loan,interest:                  Charitable Donations:
    Medical Travel:                            Union Dues:
      Other Travel:                     RPP Contributions:      50.00
    Other Benefits:                     RPP        Number: RPP-123


O.K. - Enter Y to keep, X to cancel, other to change
)";

const std::string OkPrompt = "O.K. - Enter Y to keep, X to cancel, other to change";
const std::string MinorPrompt = "O.K. - Minor errors,Y to keep,X to cancel,other to chng";
const std::string ErrorPrompt = "*s indicate errors - Enter X to cancel, other to fix";
const std::string Complete = "Please complete the information on the screen -";
const std::string DefaultPrompt = "Enter the LETTER, & the KEY if required";

using EntryTest = MaintenanceTest;

TEST_F(EntryTest, TypedRecordIsShownCheckedAndStoredByteForByte) {
  start();
  menu("A", "K1");
  entry(FullRecord);
  reply("Y");
  menu("Q");
  run();

  const auto shown = images();
  ASSERT_EQ(shown.size(), 5u);  // start, menu, entry, checked entry, menu
  EXPECT_TRUE(sameScreen(screenOf(NewEntryScreen), shown[2]));
  EXPECT_TRUE(sameScreen(screenOf(CheckedEntryScreen), shown[3]));

  // The working message went out on its own, columns 1 to 79 of row 25.
  bool working = false;
  for (const auto& s : terminal.stretches())
    working |= s.row == 25 && s.column == 1 &&
               s.text == padded("  - - Please wait - Working on it now - -", 79);
  EXPECT_TRUE(working);

  const std::string expected =
      std::string("K1   ")                                                              // Key
      + padded("MACDONALD", 19) + padded("ANNE", 15) + "M" + "987654321  "              // Sin
      + padded("12 ELM STREET", 25) + padded("TORONTO ONT", 25) + std::string(25, ' ')  // Address3
      + "M5V2T6 " + "  " + "  "   // flags blank
      + "000123450"               // GrossPay
      + "000010000"               // Tax
      + "0003000"                 // UicPremiums
      + "000100000"               // UicInsurable
      + "0002050"                 // CanadaPension
      + std::string(9, ' ')       // CppPensionable
      + "0000000"                 // QuebecPension
      + std::string(9, ' ')       // ReservedAmount2
      + "000001200"               // Board
      + std::string(10 * 9, '0')  // Housing..UnionDues
      + "000005000"               // RppContributions
      + padded("RPP-123", 12) + std::string(27 + 5, ' ');
  ASSERT_EQ(expected.size(), 355u);
  EXPECT_EQ(stored(), std::vector<std::string>{expected});
}

TEST_F(EntryTest, NewRecordLeftBlankIsStoredWithZeroAmountsAndSpaces) {
  start();
  menu("A", "K2");
  entry({});
  reply("y");  // minor errors only: kept
  menu("Q");
  run();
  EXPECT_EQ(stored(), std::vector<std::string>{newRecord("K2")});
  EXPECT_EQ(imagesWithMessage(MinorPrompt).size(), 1u);
}

// One check pass and the operator's answer: the prompt, the message that follows, and whether
// the record is stored. A dialogue that goes on is ended with X in a second cycle.
struct AnswerCase {
  std::string name;
  std::string record;  // which typing: "clean", "minor" or "serious"
  std::string answer;
  std::string prompt;
  std::string next;  // row 25 of the screen shown next
  bool stored;
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class EntryAnswerTest : public MaintenanceTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(EntryAnswerTest, PromptAndWhatFollows) {
  const AnswerCase& c = GetParam();
  Typing typing = FullRecord;
  if (c.record == "minor") typing.erase("PostCode");
  if (c.record == "serious") {
    typing.erase("GrossPay");  // no income: the tax keeps its "*"
    typing["Tax"] = "-5";
  }
  start();
  menu("A", "K1");
  entry(typing);
  reply(c.answer);
  const bool ends = c.next == DefaultPrompt;
  if (!ends) {
    entry({});
    reply("X");
  }
  menu("Q");
  run();
  const auto shown = images();
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(rowOf(shown[3], 25), padded(c.prompt, 80));
  EXPECT_EQ(rowOf(shown[4], 25), padded(c.next, 80));
  if (!ends) {
    EXPECT_EQ(rowOf(shown[4], 6), rowOf(shown[3], 6));  // the entry screen again
  }
  EXPECT_EQ(stored().size(), c.stored ? 1u : 0u);
}

const std::string ChangeStarred = "Please change items indicated by *s";
const std::string MakeChanges = "Make any changes you like, then press enter -";

INSTANTIATE_TEST_SUITE_P(
    Answers, EntryAnswerTest,
    ::testing::Values(
        AnswerCase{"SeriousThenX", "serious", "x", ErrorPrompt, DefaultPrompt, false},
        AnswerCase{"SeriousThenY", "serious", "Y", ErrorPrompt, ChangeStarred, false},
        AnswerCase{"SeriousThenEnter", "serious", "", ErrorPrompt, ChangeStarred, false},
        AnswerCase{"CleanThenX", "clean", "X", OkPrompt, DefaultPrompt, false},
        AnswerCase{"CleanThenLowerY", "clean", "y", OkPrompt, DefaultPrompt, true},
        AnswerCase{"CleanThenOther", "clean", "N", OkPrompt, MakeChanges, false},
        AnswerCase{"CleanThenEnter", "clean", "", OkPrompt, MakeChanges, false},
        AnswerCase{"MinorThenY", "minor", "Y", MinorPrompt, DefaultPrompt, true},
        AnswerCase{"MinorThenLowerX", "minor", "x", MinorPrompt, DefaultPrompt, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(EntryTest, MinorErrorIsMarkedAndTheRecordKeptAsTyped) {
  Typing noPostCode = FullRecord;
  noPostCode.erase("PostCode");
  start();
  menu("A", "K1");
  entry(noPostCode);
  reply("Y");
  menu("Q");
  run();
  const auto checked = imagesWithMessage(MinorPrompt);
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(at(checked[0], 9, 50, 8), "!       ");
  const auto records = stored();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(t4_record::PostCode.offset, 7), std::string(7, ' '));
  EXPECT_EQ(records[0].substr(t4_record::GrossPay.offset, 9), "000123450");
}

TEST_F(EntryTest, SeriousErrorsAreRefusedUntilChanged) {
  // With gross pay typed, the tax found missing by the cross-checks keeps its "*": the typed
  // amount never reached the record, so the record is not kept with a tax of 0.
  Typing letterInTax = FullRecord;
  letterInTax["Tax"] = "2l45.00";
  start();
  menu("A", "K1");
  entry(letterInTax);
  reply("Y");  // not kept: a "*" is showing
  entry({{"Tax", "2145"}});
  reply("Y");
  menu("Q");
  run();
  const auto refused = imagesWithMessage(ErrorPrompt);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(at(refused[0], 11, 59, 11), "*2l45.00   ");
  const auto again = imagesWithMessage("Please change items indicated by *s");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(at(again[0], 11, 59, 11), "*2l45.00   ");  // the entry screen offered again
  const auto records = stored();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(t4_record::Tax.offset, 9), "000214500");
}

// A surname of 22 characters fills the 25-character field, but the record keeps 19: the field
// is marked "S", a serious error, and the record is not kept until the surname fits.
TEST_F(EntryTest, ATextLongerThanTheRecordKeepsIsMarkedAndNotKeptUntilItFits) {
  Typing longSurname = FullRecord;
  longSurname["Surname"] = "MACDONALD-FITZWILLIAMS";
  start();
  menu("A", "K1");
  entry(longSurname);
  reply("Y");  // not kept: an "S" is showing
  entry({{"Surname", "MACDONALD-FITZWILL"}});
  reply("Y");
  menu("Q");
  run();
  const auto refused = imagesWithMessage(ErrorPrompt);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(at(refused[0], 6, 1, 40), " Surname:SMACDONALD-FITZWILLIAMS        ");
  const auto again = imagesWithMessage("Please change items indicated by *s");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(at(again[0], 6, 10, 23), "SMACDONALD-FITZWILLIAMS");
  const auto kept = imagesWithMessage(OkPrompt);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(at(kept[0], 6, 10, 23), " MACDONALD-FITZWILL    ");
  const auto records = stored();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(t4_record::Surname.offset, 19), "MACDONALD-FITZWILL ");
}

TEST_F(EntryTest, AnyOtherAnswerOffersTheScreenAgainWithWhatWasTyped) {
  start();
  menu("A", "K1");
  entry(FullRecord);
  reply("N");
  entry({});
  reply("Y");
  menu("Q");
  run();
  const auto again = imagesWithMessage("Make any changes you like, then press enter -");
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(at(again[0], 11, 21, 10), "   1234.50");
  EXPECT_EQ(imagesWithMessage(OkPrompt).size(), 2u);
  const auto records = stored();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].substr(t4_record::GrossPay.offset, 9), "000123450");
}

}  // namespace
}  // namespace t4::testing
