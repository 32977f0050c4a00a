// Change and delete of stored T4s, and giving up when the file refuses a write, rewrite or
// delete.
#include "support/maintenance_fixture.h"

namespace t4::testing {
namespace {

const std::string MakeChanges = "Make any changes you like, then press enter -";
// Row 25 of the last image is compared with this text, so a test that ends on it also shows that
// the menu came back with its normal prompt and no message left over from the action before.
const std::string DefaultPrompt = "Enter the LETTER, & the KEY if required";

using RecordsTest = MaintenanceTest;

TEST_F(RecordsTest, ChangeShowsTheStoredMarksBeforeAnyTyping) {
  // Amounts are stored as digits in cents without a point: 000100000 is 1000.00 and the seven
  // digits 1234500 are 12345.00. The fields not listed keep what newRecord gives them, which is
  // what earns the "!" marks below.
  const std::string record = newRecord("K1", {{t4_record::Surname, "SMITH"},
                                              {t4_record::GrossPay, "000100000"},
                                              {t4_record::UicPremiums, "1234500"}});
  store({record});
  // start, menu, entry and reply script the operator's keys in the order they are typed, and run()
  // then plays them. The queue must match the screens the unit will show, one answer for each
  // question.
  start();
  menu("C", "K1");
  // Nothing is typed over the record, so the marks in the first image can only come from checking
  // what was stored.
  entry({});
  reply("X");
  menu("Q");
  run();
  const auto first = imagesWithMessage(MakeChanges);
  // One image means one cycle. It is an ASSERT because the lines below index first[0].
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(at(first[0], 7, 10, 1), "!");              // first name missing
  EXPECT_EQ(at(first[0], 11, 59, 1), "!");             // tax missing
  EXPECT_EQ(at(first[0], 14, 59, 11), "S 12345.00 ");  // beyond the "04" format
  EXPECT_EQ(at(first[0], 13, 59, 1), "!");             // no pension contribution
  EXPECT_EQ(rowOf(first[0], 25), padded(MakeChanges, 80));
  EXPECT_EQ(stored(), std::vector<std::string>{record});  // cancelled: unchanged
  EXPECT_EQ(rowOf(images().back(), 25), padded(DefaultPrompt, 80));
}

// The first display of a change: the stored record in its windows, with the marks and the
// covered earnings of the check pass, before anything is typed.
TEST_F(RecordsTest, ChangeShowsTheCheckedRecordAsAWholeScreen) {
  store({newRecord("K7", {
                             {t4_record::Surname, "TREMBLAY"},
                             {t4_record::FirstName, "LOUISE"},
                             {t4_record::SecondInitial, "J"},
                             {t4_record::Sin, "46454286612"},  // the last two are not shown
                             {t4_record::Address1, "45 RUE PRINCIPALE APT 12"},
                             {t4_record::Address3, "HULL QUE"},
                             {t4_record::CppExempt, "Y"},
                             {t4_record::GrossPay, "002500000"},         // 25000.00
                             {t4_record::Tax, "000412550"},              // 4125.50
                             {t4_record::QuebecPension, "0052347"},      // 523.47
                             {t4_record::UicPremiums, "0009000"},        // 90.00: covers 3000.00
                             {t4_record::UicInsurable, "000400000"},     // 4000.00
                             {t4_record::Housing, "000000050"},          // .50
                             {t4_record::RppContributions, "000012000"}  // 120.00 without a number
                         })});
  start();
  menu("C", "K7");
  entry({});
  reply("X");
  menu("Q");
  run();
  const auto first = imagesWithMessage(MakeChanges);
  ASSERT_EQ(first.size(), 1u);
  // Cut to their fields; a ! beside the missing post code, the RPP number missing beside its
  // contributions, and the covered earnings below the insurable earnings.
  constexpr std::string_view Shown = R"(
                        T4 INFORMATION MAINTENANCE                92/12/31-09:05



     KEY: K7
 Surname: TREMBLAY                       Address: 45 RUE PRINCIPALE AP
   First: LOUISE
  Second: J                                       HULL QUE
   S.I.N: 464542866                    Post Code:!

         Gross Pay:   25000.00                        Tax:    4125.50
       Commissions:                        Quebec Pension:    523.47
        CPP exempt: Y                      Canada Pension:
        UIC exempt:                         UIC  Premiums:     90.00
                                            UIC Insurable:    4000.00
   TAXABLE   Board:                          ^calculated^:!   3000.00
           Housing:        .50
              Auto:                         DPSP Payments:
     Loan,interest:                  Charitable Donations:
    Medical Travel:                            Union Dues:
      Other Travel:                     RPP Contributions:!    120.00
    Other Benefits:                     RPP        Number:!


Make any changes you like, then press enter -
)";
  // The whole image is compared, so a mark or amount that turns up where none is expected fails as
  // well as a missing one. The covered earnings follow from the premiums: 90.00 is 3 percent of
  // 3000.00, which is less than the 4000.00 stored as insurable.
  EXPECT_TRUE(sameScreen(screenOf(Shown), first[0]));
}

TEST_F(RecordsTest, ChangeKeepsWhatWasTypedInEveryCycle) {
  store({cleanRecord("K1")});
  start();
  menu("c", "K1");
  entry({{"Surname", "JONES"}, {"Tax", "-5"}});
  reply("");  // "*": offered again
  entry({{"FirstName", "MARY"}, {"Tax", "20"}, {"CppExempt", "Y"}});
  reply("Z");  // neither Y nor X: another cycle
  entry({{"Address3", "OTTAWA"}, {"PostCode", "!"}});
  reply("y");
  menu("Q");
  run();
  std::string expected = cleanRecord("K1");
  expected.replace(t4_record::Surname.offset, 19, padded("JONES", 19));
  expected.replace(t4_record::FirstName.offset, 15, padded("MARY", 15));
  expected.replace(t4_record::Tax.offset, 9, "000002000");
  expected.replace(t4_record::CppExempt.offset, 2, "Y ");
  expected.replace(t4_record::Address3.offset, 25, padded("OTTAWA", 25));
  expected.replace(t4_record::PostCode.offset, 7, padded("", 7));  // "!" erases a text field
  EXPECT_EQ(stored(), std::vector<std::string>{expected});
  EXPECT_EQ(rowOf(images().back(), 25), padded(DefaultPrompt, 80));
}

// Fields filled with "!" as the help box says are erased: the SIN, a required item, then gets
// the "!" of a missing one and the minor-errors prompt, while the screen keeps the "!"s typed;
// Y keeps the T4 with the three fields blank. The RPP number keeps its own rule: three "!" are
// stored as typed.
TEST_F(RecordsTest, BangsEraseTextFieldsOnAChange) {
  std::string record = cleanRecord("K1");
  record.replace(t4_record::Address2.offset, 25, padded("APT 4", 25));
  store({record});
  start();
  menu("C", "K1");
  entry({{"Sin", "!!!!!!!!!"}, {"Address2", "!"}, {"SecondInitial", "!"}, {"RppNumber", "!!!"}});
  reply("Y");
  menu("Q");
  run();
  const auto checked = imagesWithMessage("O.K. - Minor errors,Y to keep,X to cancel,other to chng");
  ASSERT_EQ(checked.size(), 1u);
  EXPECT_EQ(at(checked[0], 9, 10, 10), "!!!!!!!!!!");  // the mark, then the "!"s typed
  EXPECT_EQ(at(checked[0], 7, 50, 21), " !                   ");
  std::string expected = record;
  expected.replace(t4_record::Sin.offset, 11, padded("", 11));
  expected.replace(t4_record::Address2.offset, 25, padded("", 25));
  expected.replace(t4_record::SecondInitial.offset, 1, " ");
  expected.replace(t4_record::RppNumber.offset, 12, padded("!!!", 12));
  EXPECT_EQ(stored(), std::vector<std::string>{expected});
}

// Answering Y with nothing typed still runs the change to its end, and the record must come out
// byte for byte the same: 000052347 shows as 523.47 and must still be 000052347 afterwards,
// without a cent lost or gained.
TEST_F(RecordsTest, ChangePassLeavesUntouchedAmountsAsStored) {
  const std::string record =
      newRecord("K1", {{t4_record::GrossPay, "000052347"}, {t4_record::UicPremiums, "0052347"}});
  store({record});
  start();
  menu("C", "K1");
  entry({});
  reply("Y");
  menu("Q");
  run();
  const auto first = imagesWithMessage(MakeChanges);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(at(first[0], 11, 21, 10), "    523.47");
  // This window starts one column after the mark column and runs one past the amount, hence the
  // blank at the end. The same columns hold 12345.00 in the test of the stored marks.
  EXPECT_EQ(at(first[0], 14, 60, 10), "   523.47 ");
  EXPECT_EQ(stored(), std::vector<std::string>{record});
}

struct DeleteCase {
  // Becomes the suffix of the test name through the generator at the instantiation, so it must be
  // unique in the list and hold only characters GoogleTest accepts there, such as letters and
  // digits.
  std::string name;
  std::string answer;
  bool deleted;
  // GoogleTest finds this by argument-dependent lookup and prints the case by its name instead of
  // dumping the bytes of the struct.
  friend void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }
};

// The parameter comes in through WithParamInterface because the fixture already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class DeleteTest : public MaintenanceTest, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteTest, OnlyDConfirms) {
  const std::string doomed = cleanRecord("K1");
  const std::string other = cleanRecord("K2");
  // The second record shows that a confirmed delete removes the chosen KEY and nothing beside it.
  store({doomed, other});
  start();
  menu("D", "K1");
  reply(GetParam().answer);
  menu("Q");
  run();
  const auto asked = imagesWithMessage("Enter D to confirm delete, anything else to keep it");
  ASSERT_EQ(asked.size(), 1u);
  // Column 10 is the mark column and the surname follows in 25 columns, so the leading blank is
  // the absent mark.
  EXPECT_EQ(at(asked[0], 6, 10, 26), " SMITH                    ");  // shown without marks
  EXPECT_EQ(at(asked[0], 5, 6, 10), "KEY: K1   ");
  // The reply and KEY fields typed at the menu are cleared with the question.
  EXPECT_EQ(rowOf(asked[0], 25), padded("Enter D to confirm delete, anything else to keep it", 80));
  const std::vector<std::string> expected = GetParam().deleted
                                                ? std::vector<std::string>{other}
                                                : std::vector<std::string>{doomed, other};
  EXPECT_EQ(stored(), expected);
  EXPECT_EQ(rowOf(images().back(), 25), padded(DefaultPrompt, 80));
}

// D counts in either case. Y is listed because it confirms a change, yet here it must keep the
// record like any other answer.
INSTANTIATE_TEST_SUITE_P(Answers, DeleteTest,
                         ::testing::Values(DeleteCase{"LowerD", "d", true},
                                           DeleteCase{"UpperD", "D", true},
                                           DeleteCase{"EnterAlone", "", false},
                                           DeleteCase{"Y", "Y", false},
                                           DeleteCase{"X", "X", false}),
                         [](const auto& info) { return info.param.name; });

// Change, delete and the one-T4 display use the KEY as typed: leading spaces are part of it.
TEST_F(RecordsTest, KeyTypedWithLeadingSpacesIsLookedUpAsTyped) {
  // Both KEYs are on file, so a lookup that dropped the leading space would still find a record,
  // but the wrong one, and the checks below would show it.
  const std::string spaced = cleanRecord(" K1");
  const std::string plain = cleanRecord("K1");
  store({spaced, plain});
  start();
  menu("L", " K1");
  reply("");
  menu("C", " K1");
  // The new surname tells the two records apart from here on: the delete screen must show JONES,
  // which proves that the change was stored under the spaced KEY and read back from it.
  entry({{"Surname", "JONES"}});
  reply("Y");
  menu("D", " K1");
  reply("d");
  menu("Q");
  run();
  const auto shownOne = imagesWithMessage("Press enter to continue -");
  ASSERT_EQ(shownOne.size(), 1u);
  EXPECT_EQ(at(shownOne[0], 5, 6, 10), "KEY:  K1  ");
  const auto changing = imagesWithMessage(MakeChanges);
  ASSERT_EQ(changing.size(), 1u);
  EXPECT_EQ(at(changing[0], 5, 6, 10), "KEY:  K1  ");
  const auto deleting = imagesWithMessage("Enter D to confirm delete, anything else to keep it");
  ASSERT_EQ(deleting.size(), 1u);
  EXPECT_EQ(at(deleting[0], 6, 11, 25), padded("JONES", 25));  // the record just changed
  EXPECT_EQ(stored(), std::vector<std::string>{plain});
}

TEST_F(RecordsTest, DeleteShowsAStoredRecordWithoutMarks) {
  store({newRecord("K1")});  // would be full of "!" if checked
  start();
  menu("D", "K1");
  reply("");
  menu("Q");
  run();
  const auto asked = imagesWithMessage("Enter D to confirm delete, anything else to keep it");
  ASSERT_EQ(asked.size(), 1u);
  // Rows 5 to 22 are those that hold the record's fields; the title above and the message row
  // below are left out.
  for (int row = 5; row <= 22; ++row)
    EXPECT_EQ(rowOf(asked[0], row).find('!'), std::string::npos) << "row " << row;
}

// A write, rewrite or delete whose record changed under it, and the operator's answer to the
// abort notice.
struct GiveUpCase {
  std::string name;
  std::string letter;
  // The three-digit code expected twice, on the abort notice and in the log record.
  std::string routine;
  std::string message;  // message line 1 of the abort record
  // The outcome logged depends on this: Enter alone gives TERMINATE, and ** gives *PROCEED*.
  std::string abortAnswer;
  std::string outcome;
  friend void PrintTo(const GiveUpCase& c, std::ostream* os) { *os << c.name; }
};

class GiveUpTest : public MaintenanceTest, public ::testing::WithParamInterface<GiveUpCase> {};

// The file is closed, the abort handler reports, and the run ends or goes on.
TEST_P(GiveUpTest, ClosesReportsAndEnds) {
  const GiveUpCase& c = GetParam();
  const std::string kept = cleanRecord("K0");
  store({kept, cleanRecord("K1")});
  std::string intruder = cleanRecord("K9");
  if (c.letter == "A") {
    // The hook puts K9 on file just before the unit's own write, after the add has been accepted,
    // so the write meets a duplicate KEY. The lambda holds intruder by reference, which is sound
    // because the call below runs within the same scope.
    t4File.beforeChange = [&](IndexedFile& f) { ASSERT_TRUE(f.write(intruder).ok()); };
  } else {
    // For a change or delete the record vanishes after it was read and confirmed, so there is
    // nothing left to rewrite or remove. The KEY is given in its full width of five, padded with
    // spaces.
    t4File.beforeChange = [](IndexedFile& f) { ASSERT_TRUE(f.remove("K1   ").ok()); };
  }
  start();
  if (c.letter == "A") {
    menu("A", "K9");
    entry({{"Surname", "X"}});
    reply("Y");
  } else if (c.letter == "C") {
    menu("C", "K1");
    entry({});
    reply("Y");
  } else {
    menu("D", "K1");
    reply("D");
  }
  reply(c.abortAnswer);  // the abort notice

  // Stays -1 if the call returns normally, so the check below tells an ordinary return from a run
  // ended by RunEnd. Aborted is expected for both answers to the notice.
  int status = -1;
  try {
    unit.call();
  } catch (const RunEnd& end) {
    status = end.status();
  }
  EXPECT_EQ(status, exit_status::Aborted);
  EXPECT_TRUE(terminal.scriptDone());
  EXPECT_EQ(t4File.closes, 1);

  // The file was closed before the notice went up.
  const auto& events = terminal.events();
  // The size serves as "not found": the loop replaces it with the index of the first image
  // carrying the notice, and the ASSERT after it stops the test before events[notice] could be
  // read out of range.
  std::size_t notice = events.size();
  for (std::size_t i = 0; i < events.size(); ++i)
    if (events[i].kind == FakeTerminal::EventKind::Image &&
        events[i].text.find("SYSTEM ABNORMAL TERMINATION") != std::string::npos) {
      notice = i;
      break;
    }
  ASSERT_LT(notice, events.size()) << "no abort notice shown";
  // Events are counted from zero, so with the notice at index 7 a close after 7 events came before
  // it, while a count of 8 would mean the notice was already up.
  EXPECT_LE(t4File.eventsAtFirstClose, notice);
  EXPECT_EQ(at(events[notice].text, 9, 30, 8), "PRMAKET4");
  EXPECT_EQ(at(events[notice].text, 9, 69, 3), c.routine);
  EXPECT_EQ(rowOf(events[notice].text, 12), padded(c.message, 80));

  const std::string log = abortLog();
  // The exact length also shows that a single record was logged. Its parts are found by offset:
  // time stamp at 0, program at 14, routine at 22, first message line at 25, nine blank lines of
  // 80 at 105 and the outcome at 825.
  ASSERT_EQ(log.size(), 850u);
  EXPECT_EQ(log.substr(0, 14), "92123109050742");
  EXPECT_EQ(log.substr(14, 8), "PRMAKET4");
  EXPECT_EQ(log.substr(22, 3), c.routine);
  EXPECT_EQ(log.substr(25, 80), padded(c.message, 80));
  EXPECT_EQ(log.substr(105, 720), std::string(720, ' '));
  EXPECT_EQ(log.substr(825, 9), c.outcome);

  // What was on file before stays there.
  EXPECT_TRUE(storedRecord("K0").has_value());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Codes, GiveUpTest,
    ::testing::Values(
        GiveUpCase{"AddTerminate", "A", "300", " - ERROR ADDING T4RECORD TO DISK FILE", "", "TERMINATE"},
        GiveUpCase{"RewriteTerminate", "C", "400", " - ERROR REWRITING T4RECORD TO DISK FILE", "", "TERMINATE"},
        GiveUpCase{"RewriteProceed", "C", "400", " - ERROR REWRITING T4RECORD TO DISK FILE", "**", "*PROCEED*"},
        GiveUpCase{"DeleteTerminate", "D", "500", " - ERROR DELETING T4RECORD FROM FILE", "", "TERMINATE"},
        GiveUpCase{"DeleteProceed", "D", "500", " - ERROR DELETING T4RECORD FROM FILE", "**", "*PROCEED*"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace t4::testing
