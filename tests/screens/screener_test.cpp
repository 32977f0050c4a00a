// SCREENER dialogues: every operation, and both failure reports through the abort handler.
#include "screens/screener.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failures.h"
#include "support/run_platform.h"

namespace t4 {
namespace {

using testing::FakeTerminal;
using EventKind = FakeTerminal::EventKind;

// A copy of the cells, so that a failed comparison prints both screens as text.
std::string text(const ScreenImage& image) {
  return std::string(image.view());
}

class ScreenerTest : public testing::RunPlatformTest {
 protected:
  // The fill has no blank cell, and neighbours differ both along a row and down a column: position
  // 0 holds 'A', position 80 holds 'C' because 80 % 26 is 2. A write that lands one column or one
  // row off therefore shows up when images are compared.
  ScreenerTest() {
    for (std::size_t i = 0; i < ScreenSize; ++i) image[i] = static_cast<char>('A' + i % 26);
  }
  // Passes the fixture's own image, so a test reads the result of the call from `image`
  // afterwards. Keys must be queued on the terminal before this, because an accept takes them
  // during the call.
  void run(std::string_view operation, std::string_view name = "PRINTT4S") {
    screener.call(makeRequest(operation, name), image);
  }
  int count(EventKind kind) const {
    int n = 0;
    for (const auto& e : terminal.events()) n += e.kind == kind;
    return n;
  }

  ScreenImage image;
};

// The stamp is 14 characters from column 67, so it ends exactly at column 80 (index 66 + 14 = 80)
// and must not spill into row 2.
TEST_F(ScreenerTest, DisplayScreenStampsRowOneAndWritesTheWholeImageOnce) {
  ScreenImage expected = image;
  expected.put(imagePos(1, 67), "92/12/31-09:05");
  run("DS");
  EXPECT_EQ(text(image), text(expected));  // the caller's image carries the stamp too
  ASSERT_EQ(terminal.images().size(), 1u);
  EXPECT_EQ(terminal.images()[0], std::string(expected.view()));
  EXPECT_EQ(terminal.events().size(), 1u);  // no cursor move, no bell
}

// Year 2000 shows as 00, and the time is cut at the minute: the 59 and 99 that follow minute 3 do
// not round it up to 00:04.
TEST_F(ScreenerTest, DisplayScreenUsesTwoDigitYearsWithLeadingZeros) {
  clock.set({2000, 1, 2, 0, 3, 59, 99});
  run("DS");
  EXPECT_EQ(terminal.row(1).substr(66), "00/01/02-00:03");
}

TEST_F(ScreenerTest, ClearScreenOnlyClears) {
  const ScreenImage before = image;
  run("CS");
  EXPECT_EQ(text(image), text(before));
  ASSERT_EQ(terminal.events().size(), 1u);
  EXPECT_EQ(terminal.events()[0].kind, EventKind::Clear);
}

// Row 25 begins at index 24 * 80 = 1920. Only 79 characters are sent, so the image's character for
// column 80 never reaches the terminal and that cell stays blank.
TEST_F(ScreenerTest, DisplayMessageShowsRow25WithoutColumn80) {
  const ScreenImage before = image;
  run("DM");
  EXPECT_EQ(text(image), text(before));
  ASSERT_EQ(terminal.stretches().size(), 1u);
  const auto shown = terminal.stretches()[0];
  EXPECT_EQ(shown.row, 25);
  EXPECT_EQ(shown.column, 1);
  EXPECT_EQ(shown.text, std::string(image.view().substr(1920, 79)));
  EXPECT_EQ(terminal.row(25), std::string(image.view().substr(1920, 79)) + " ");
  EXPECT_EQ(terminal.events().size(), 1u);
}

// An accept of the message starts empty after the bell, whatever the image held.
TEST_F(ScreenerTest, AcceptMessageStartsEmpty) {
  // Index 1990 is row 25, column 71 (1990 - 1920 = 70, counted from zero). The seven cells are the
  // one-character answer, the gap at column 72 and a five-character key; the gap is blanked along
  // with the fields.
  ScreenImage expected = image;
  expected.put(1990, "       ");
  terminal.writeImage(image.view());  // the screen as the last display left it
  // Dropping the events of the preparing writeImage makes the accept's bell the first event. The
  // letters it left in row 25 also prove that the blanks checked below were written by the accept.
  terminal.clearEvents();
  terminal.enter();
  run("AM");
  EXPECT_EQ(text(image), text(expected));
  ASSERT_GE(terminal.events().size(), 1u);
  EXPECT_EQ(terminal.events()[0].kind, EventKind::Bell);
  EXPECT_EQ(terminal.bells(), 1);
  EXPECT_EQ(terminal.row(25).substr(70, 7), "       ");  // the empty fields are shown
  EXPECT_EQ(terminal.cursorRow(), 25);
  EXPECT_EQ(terminal.cursorColumn(), 71);
}

TEST_F(ScreenerTest, AcceptMessageSkipsColumn72AndLeavesTheMessageAlone) {
  ScreenImage expected = image;
  expected.put(1990, "q KEY12");
  terminal.type("qKEY12").enter();
  run("AM");
  EXPECT_EQ(text(image), text(expected));
}

// The fields hold six characters: 1 goes to the answer and 23456 to the key. Typing then wraps, so
// 7 replaces the 1 and 8 replaces the 2, which gives "7 83456".
TEST_F(ScreenerTest, AcceptMessageOverlongTypingWrapsToTheAnswer) {
  ScreenImage expected = image;
  expected.put(1990, "7 83456");
  terminal.type("12345678").enter();
  run("AM");
  EXPECT_EQ(text(image), text(expected));
}

// Unlike the message accept, a screen accept starts from what the image already holds, so a bare
// Enter must hand the same image back. The events are cleared in each round so that the bell count
// is for that form alone.
TEST_F(ScreenerTest, AcceptScreenEnterAtOnceReturnsEveryPrefilledField) {
  for (const char* form : {"PRINTT4S", "PRMAKET2", "PRMAKET1"}) {
    SCOPED_TRACE(form);
    const ScreenImage before = image;
    terminal.clearEvents();
    terminal.enter();
    run("AS", form);
    EXPECT_EQ(text(image), text(before));
    EXPECT_EQ(terminal.bells(), 1);
    EXPECT_EQ(terminal.events()[0].kind, EventKind::Bell);
  }
  EXPECT_TRUE(abortLog().empty());
}

// Index 694 is row 9, column 55. The letter comes back as typed, with no change to upper case.
TEST_F(ScreenerTest, AcceptScreenDriveLetterOfPRMAKET2) {
  terminal.answer("c");
  run("AS", "PRMAKET2");
  EXPECT_EQ(image[694], 'c');
}

// The 25th character fills the surname at columns 11 to 35, and the cursor jumps to the next field
// without a Tab. The Enter event records where the cursor stood: row 6, column 51, which is index
// 450 in the Tab test below.
TEST_F(ScreenerTest, FullSurnameMovesToAddressLineOne) {
  terminal.type(std::string(25, 's')).enter();
  run("AS", "PRMAKET1");
  EXPECT_EQ(image.text(screenField(6, 11, 25)), std::string(25, 's'));
  const auto& enter = terminal.events().back();
  ASSERT_EQ(enter.kind, EventKind::Key);
  EXPECT_EQ(enter.row, 6);
  EXPECT_EQ(enter.column, 51);
}

TEST_F(ScreenerTest, TabAndShiftTabFollowTheTableOrder) {
  const ScreenImage before = image;
  terminal.press(KeyKind::Tab).answer("T");  // surname -> address line 1
  run("AS", "PRMAKET1");
  ScreenImage expected = before;
  expected[450] = 'T';
  EXPECT_EQ(text(image), text(expected));

  image = before;
  terminal.press(KeyKind::Tab, 2).press(KeyKind::BackTab).answer("B");  // first name -> back
  run("AS", "PRMAKET1");
  expected[450] = 'B';
  EXPECT_EQ(text(image), text(expected));
}

// The fields take 1 + 4 + 31 + 9 = 45 characters, so the 46th, 'e', lands on the 'd' typed first.
// Any cell outside the four fields that changed would break the comparison with the whole image.
TEST_F(ScreenerTest, TypingAcrossEveryPRINTT4SFieldChangesOnlyTheFields) {
  const ScreenImage before = image;
  std::string typed =
      "d"
      "Que." +
      std::string(31, 'n') +
      "123456789"
      "e";
  terminal.type(typed).enter();
  run("AS", "PRINTT4S");
  ScreenImage expected = before;
  expected[529] = 'e';  // the last character wrapped round to the drive letter
  expected.put(687, "Que.");
  expected.put(1134, std::string(31, 'n'));
  expected.put(1308, "123456789");
  EXPECT_EQ(text(image), text(expected));
}

// The abort block lines as the notice shows them: row 11 + k holds line k.
std::string noticeLine(const FakeTerminal& terminal, int k) {
  return terminal.row(11 + k);
}

// A lower-case operation is reported, and the image comes back after proceed.
TEST_F(ScreenerTest, LowerCaseOperationIsReported) {
  const ScreenImage before = image;
  // The answer ** makes the abort handler proceed, so the call returns normally; a bare Enter, as
  // in the next test, ends the run instead.
  terminal.answer("**");
  run("ds");
  EXPECT_EQ(text(image), text(before));
  ASSERT_EQ(terminal.images().size(), 1u);  // the abort notice
  EXPECT_EQ(terminal.row(9).substr(29, 8), "SCREENER");
  EXPECT_EQ(terminal.row(9).substr(68, 3), "100");
  EXPECT_EQ(noticeLine(terminal, 3), padded("Screen Handler cant figure out operation ds", 80));
  EXPECT_EQ(noticeLine(terminal, 5), padded("Serious system software error", 80));
  for (int k : {1, 2, 4, 6, 7, 8, 9, 10}) EXPECT_EQ(noticeLine(terminal, k), std::string(80, ' '));
  const std::string record = abortLog();
  ASSERT_EQ(record.size(), 850u);
  EXPECT_EQ(record.substr(14, 11), "SCREENER100");
  EXPECT_EQ(record.substr(25 + 160, 80), padded("Screen Handler cant figure out operation ds", 80));
  EXPECT_EQ(record.substr(825, 9), "*PROCEED*");
}

// An unknown operation ends the run on Enter, with the image copied back.
TEST_F(ScreenerTest, UnknownOperationEndsTheRun) {
  const ScreenImage before = image;
  terminal.enter();
  try {
    run("XX");
    FAIL() << "the run did not end";
  } catch (const RunEnd& end) {
    EXPECT_EQ(end.status(), exit_status::Aborted);
  }
  EXPECT_EQ(text(image), text(before));
  // The record can be read after RunEnd was caught, so it must be written before the exception
  // leaves the handler.
  EXPECT_EQ(abortLog().substr(825, 9), "TERMINATE");
}

// The bell comes first because an accept rings before it looks up the form. The order of the
// events matters here, not just the count of two bells.
TEST_F(ScreenerTest, UnknownScreenNameRingsThenReportsTheName) {
  const ScreenImage before = image;
  terminal.answer("**");
  run("AS", "PRMAKET9");
  EXPECT_EQ(text(image), text(before));
  EXPECT_EQ(terminal.events()[0].kind, EventKind::Bell);  // before the notice
  EXPECT_EQ(terminal.events()[1].kind, EventKind::Image);
  EXPECT_EQ(terminal.bells(), 2);  // and the abort handler's own
  EXPECT_EQ(noticeLine(terminal, 2), padded("Screen Handler cant accept information -", 80));
  EXPECT_EQ(noticeLine(terminal, 4), padded(" Cannot identify screen PRMAKET9", 80));
  EXPECT_EQ(noticeLine(terminal, 6), padded("Serious system software error", 80));
  for (int k : {1, 3, 5, 7, 8, 9, 10}) EXPECT_EQ(noticeLine(terminal, k), std::string(80, ' '));
  EXPECT_EQ(abortLog().size(), 850u);
}

TEST_F(ScreenerTest, TheRequestIsNeverChanged) {
  const ScreenRequest request = makeRequest("AM", "PRMAKET1");
  ScreenRequest passed = request;
  terminal.answer("Y");
  screener.call(passed, image);
  EXPECT_EQ(passed, request);
}

}  // namespace
}  // namespace t4
