// ABORTPRG: the notice, the operator's choice and the record in ABORTOUT.DTA (a real file).
#include "abort/abortprg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "platform/failures.h"
#include "support/run_platform.h"
#include "support/screen_block.h"

namespace t4 {
namespace {

using testing::FakeTerminal;

// The name joins eight characters of program and three of routine: the tests expect "PRMAKET4" and
// "300" back. Of the ten message lines the first and the last are set, and the last fills its 80
// columns, so a line cut short or shifted shows.
AbortBlock sampleBlock() {
  AbortBlock block("PRMAKET4300");
  block.set(abort_block::AbortMessageLine(1), "300 - ERROR ADDING T4RECORD TO DISK FILE");
  block.set(abort_block::AbortMessageLine(10), std::string(79, '=') + "|");
  return block;
}

// Runs the handler on a scripted terminal, a set clock and a real file. The two clock readings lie
// on either side of a year's end, so a reading used in the wrong place shows as a different year.
class AbortTest : public testing::RunPlatformTest {
 protected:
  // The record takes the first reading, the screen stamp the second.
  AbortTest() { clock.setSequence({{1992, 12, 31, 23, 59, 58, 7}, {1993, 1, 1, 0, 0, 1, 3}}); }
  // Runs one call; true when it returned, false when it ended the run (status 1 checked).
  bool callReturns(const AbortBlock& block) {
    // Only RunEnd is caught: any other exception leaves the helper and fails the test that did not
    // expect it.
    try {
      abortprg.call(block);
      return true;
    } catch (const RunEnd& end) {
      EXPECT_EQ(end.status(), exit_status::Aborted);
      return false;
    }
  }
};

// Builds the 850 bytes of one record: date 6, time 8 with hundredths, program 8, routine 3, ten
// message lines of 80, outcome 9 and 16 spaces. Both outcome words have nine characters, so the
// length stays the same.
std::string expectedRecord(std::string_view outcome) {
  std::string r =
      "921231"
      "23595807"
      "PRMAKET4"
      "300";
  r += padded("300 - ERROR ADDING T4RECORD TO DISK FILE", 80);
  r += std::string(8 * 80, ' ');
  r += std::string(79, '=') + "|";
  r += outcome;
  r += std::string(16, ' ');
  return r;
}

// The keys are scripted before the call, which takes them while it runs. Enter alone ends the run,
// yet the notice must have been shown first.
TEST_F(AbortTest, NoticeScreenWholeRowByRow) {
  terminal.enter();
  EXPECT_FALSE(callReturns(sampleBlock()));
  constexpr std::string_view Expected = R"(
                           SYSTEM ABNORMAL TERMINATION            93/01/01-00:00

     *********************************************************************
     * The system has encountered an unrecoverable error which is further*
     * identified below. A record is being made of the situation, in a   *
     * disk file called ABORTOUT.DTA                                     *
     *********************************************************************

Name of program terminating: PRMAKET4                      Routine: 300

      -------------- MESSAGE PASSED FROM TERMINATING PROGRAM --------------
300 - ERROR ADDING T4RECORD TO DISK FILE








===============================================================================|
To continue the termination, Press ENTER
(You can try to continue by entering ** before pressing ENTER. This may produce
 unpredictabe results, including lost information. Usually not advisable)

)";
  // Stops the test here if no image was taken, since the next line reads the first one.
  ASSERT_EQ(terminal.images().size(), 1u);
  EXPECT_TRUE(testing::sameScreen(testing::screenOf(Expected), terminal.images()[0]));
  EXPECT_EQ(clock.readings, 2);
}

TEST_F(AbortTest, BellThenAnswerFieldAtRow25Column76) {
  terminal.type("**").enter();
  EXPECT_TRUE(callReturns(sampleBlock()));
  const auto& events = terminal.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events[0].kind, FakeTerminal::EventKind::Image);
  EXPECT_EQ(events[1].kind, FakeTerminal::EventKind::Bell);
  EXPECT_EQ(terminal.bells(), 1);
  // 75 spaces, the two asterisks and 3 spaces make up the 80 columns of the row.
  EXPECT_EQ(terminal.row(25), std::string(75, ' ') + "**" + "   ");
}

// The blanking key wipes the first asterisk, so the two typed after it are what lets the call
// return.
TEST_F(AbortTest, TheAnswerFieldAloneIsMarkedWhileItTakesInput) {
  terminal.type("*").press(KeyKind::BlankField).type("**").enter();
  EXPECT_TRUE(callReturns(sampleBlock()));
  // The mask holds 25 rows of 80 columns; row 25, column 76 is at offset 24 * 80 + 75 = 1995. Five
  // masks are expected, one for each key: "*", the blanking key, "*", "*" and Enter.
  std::string mask(2000, ' ');
  mask.replace(1995, 2, "__");  // row 25, columns 76 and 77
  ASSERT_EQ(terminal.marksAtKeys().size(), 5u);
  for (const std::string& marks : terminal.marksAtKeys()) EXPECT_EQ(marks, mask);
  EXPECT_EQ(terminal.marks(), std::string(2000, ' '));
}

// One answer and its outcome. The two places must both hold an asterisk when Enter comes: "*x"
// ends the run, "***" goes on, and "**" followed by Delete ends it.
struct AnswerCase {
  const char* name;
  std::vector<KeyEvent> keys;  // Enter follows
  bool proceeds;
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class AbortAnswers : public AbortTest, public ::testing::WithParamInterface<AnswerCase> {};

// The answer decides the outcome, and the record with that outcome is in ABORTOUT.DTA before
// the run ends or goes on.
TEST_P(AbortAnswers, DecideTheOutcome) {
  for (const auto& k : GetParam().keys) {
    if (k.kind == KeyKind::Character) {
      terminal.type(std::string(1, static_cast<char>(k.character)));
    } else {
      terminal.press(k.kind);
    }
  }
  terminal.enter();
  // The copy shows that the call leaves the caller's block as it was, whichever way it ends.
  const AbortBlock block = sampleBlock();
  const AbortBlock before = block;
  EXPECT_EQ(callReturns(block), GetParam().proceeds);
  EXPECT_EQ(block, before);
  EXPECT_EQ(abortLog(), expectedRecord(GetParam().proceeds ? "*PROCEED*" : "TERMINATE"));
  EXPECT_TRUE(terminal.scriptDone());
}

std::vector<KeyEvent> chars(std::string_view text) {
  std::vector<KeyEvent> out;
  for (char c : text) out.push_back(KeyEvent::of(c));
  return out;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, AbortAnswers,
    ::testing::Values(
        AnswerCase{"EnterAlone", {}, false},
        AnswerCase{"OneAsterisk", chars("*"), false},
        AnswerCase{"AsteriskAndLetter", chars("*x"), false},
        AnswerCase{"LetterAndAsterisk", chars("x*"), false},
        AnswerCase{"TwoAsterisks", chars("**"), true},
        AnswerCase{"ThreeAsterisks", chars("***"), true},
        AnswerCase{"WithOtherKeys", {KeyEvent{KeyKind::Other, 0}, KeyEvent::of('*'), KeyEvent{KeyKind::Left, 0}, KeyEvent{KeyKind::Right, 0}, KeyEvent::of('*')}, true},
        AnswerCase{"AsterisksThenDelete", {KeyEvent::of('*'), KeyEvent::of('*'), KeyEvent{KeyKind::Delete, 0}}, false}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(AbortTest, TwoCallsAppendTwoRecordsAfterEarlierOnes) {
  // One record's length of other text, so a handler that emptied the file or wrote over its start
  // would be caught.
  const std::string earlier(850, 'E');
  { std::ofstream(abortPath, std::ios::binary) << earlier; }
  // Keys for both calls: the first takes the two asterisks and their Enter, the second finds the
  // Enter that is left and ends the run.
  terminal.answer("**").enter();
  EXPECT_TRUE(callReturns(sampleBlock()));
  EXPECT_FALSE(callReturns(sampleBlock()));
  const std::string text = abortLog();
  ASSERT_EQ(text.size(), 850u + 1700u);
  EXPECT_EQ(text.substr(0, 850), earlier);
  EXPECT_EQ(text.substr(850, 850), expectedRecord("*PROCEED*"));
  // The second call reads the clock afresh: both of its readings are the sequence's last.
  std::string second = expectedRecord("TERMINATE");
  // The first 14 characters are date and time: 930101, then 00000103 for one second and three
  // hundredths past midnight.
  second.replace(0, 14, "93010100000103");
  EXPECT_EQ(text.substr(1700), second);
}

// The year is written with two digits and keeps its leading zero, in the record and in columns 67
// to 80 of the screen's first row.
TEST_F(AbortTest, YearTwoThousandShowsAsZeroZero) {
  clock.set({2000, 2, 29, 7, 8, 9, 10});
  terminal.enter();
  EXPECT_FALSE(callReturns(AbortBlock("SCREENER100")));
  EXPECT_EQ(abortLog().substr(0, 14), "00022907080910");
  EXPECT_EQ(terminal.images()[0].substr(66, 14), "00/02/29-07:08");
}

TEST_F(AbortTest, FailingFileEndsTheRunWithAFileServiceFailure) {
  // Appending can create a file but not the folder it belongs in, so this path cannot be opened.
  FileAppendFile broken(temp.path() / "missing" / "ABORTOUT.DTA");
  ABORTPRG handler(terminal, clock, broken);
  // This answer would let the run go on, so the exception below can come only from the record that
  // could not be written.
  terminal.answer("**");
  EXPECT_THROW(handler.call(sampleBlock()), FileServiceFailure);
}

}  // namespace
}  // namespace t4
