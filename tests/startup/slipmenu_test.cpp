// SLIPMENU: the main menu's replies, retries and stage calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup_fixture.h"
#include "support/startup_screens.h"

namespace t4 {
namespace {

using testing::FakeTerminal;
using EventKind = FakeTerminal::EventKind;

class SlipMenuTest : public testing::StartupTest {
 protected:
  // The menu's 25 rows, with the retry message in row 24 or without.
  std::vector<std::string> menuRows(bool retry) const {
    return rows(retry ? testing::screenOf(testing::MenuScreen, {{24, testing::MenuRetry}})
                      : testing::screenOf(testing::MenuScreen));
  }
};

TEST_F(SlipMenuTest, QuitClearsBeforeAndAfterAndCallsNoStage) {
  for (const char* quit : {"Q", "q"}) {
    SCOPED_TRACE(quit);
    terminal.clearEvents();
    terminal.answer(quit);
    menu.call();
    EXPECT_TRUE(stageLog.empty());
    const auto& events = terminal.events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, EventKind::Clear);
    EXPECT_EQ(events.back().kind, EventKind::Clear);
    ASSERT_EQ(terminal.images().size(), 1u);
    EXPECT_EQ(rows(terminal.images()[0]), menuRows(false));
    EXPECT_EQ(terminal.bells(), 1);
    EXPECT_EQ(terminal.screen(), std::string(2000, ' '));
    EXPECT_EQ(terminal.cursorRow(), 1);
    EXPECT_EQ(terminal.cursorColumn(), 1);
  }
}

struct WrongReply {
  const char* name;
  const char* typed;  // before Enter
};
void PrintTo(const WrongReply& c, std::ostream* os) {
  *os << c.name;
}

class SlipMenuWrongReplies : public SlipMenuTest,
                             public ::testing::WithParamInterface<WrongReply> {};

TEST_P(SlipMenuWrongReplies, GetTheRetryMessage) {
  terminal.answer(GetParam().typed).answer("Q");
  menu.call();
  EXPECT_TRUE(stageLog.empty());
  ASSERT_EQ(terminal.images().size(), 2u);
  // The display still carries the old reply; the accept right after it empties the field.
  auto expected = menuRows(true);
  const std::string typed = GetParam().typed;
  expected[24][70] = typed.empty() ? ' ' : typed[0];
  EXPECT_EQ(rows(terminal.images()[1]), expected);
  const auto& events = terminal.events();
  std::size_t second = 0;
  for (std::size_t i = 0, seen = 0; i < events.size(); ++i)
    if (events[i].kind == EventKind::Image && ++seen == 2) second = i;
  ASSERT_LT(second + 2, events.size());
  EXPECT_EQ(events[second + 1].kind, EventKind::Bell);
  EXPECT_EQ(events[second + 2].kind, EventKind::Stretch);
  EXPECT_EQ(events[second + 2].row, 25);
  EXPECT_EQ(events[second + 2].column, 71);
  EXPECT_EQ(events[second + 2].text, "       ");
}

INSTANTIATE_TEST_SUITE_P(Cases, SlipMenuWrongReplies,
                         ::testing::Values(WrongReply{"EnterAlone", ""}, WrongReply{"Three", "3"},
                                           WrongReply{"LetterX", "x"}, WrongReply{"Space", " "}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SlipMenuTest, TheSecondAnswerFieldHasNoEffect) {
  terminal.type("2").type("QQQQQ").enter();        // answer 2, then the key field full of Q
  terminal.press(KeyKind::Tab).type("1").enter();  // the key field alone: a wrong reply
  terminal.type("q").type("12121").enter();
  menu.call();
  EXPECT_EQ(stageLog, (std::vector<std::string>{"PRINTT4S"}));
  const auto images = terminal.images();
  ASSERT_EQ(images.size(), 3u);  // menu, after stage 2, retry after the key-field reply
  auto retry = menuRows(true);
  retry[24][72] = '1';  // the key field's text, shown until the accept empties it
  EXPECT_EQ(rows(images[2]), retry);
}

TEST_F(SlipMenuTest, ChoicesCallTheirStagesAndTheMenuComesBackFresh) {
  // Stage 1 leaves the screen in a mess and the clock moves on.
  stage1.during = [&] {
    terminal.writeImage(std::string(2000, '#'));
    clock.set({1993, 1, 2, 14, 30, 0, 0});
  };
  terminal.answer("x").answer("1").answer("2").answer("q");
  menu.call();
  EXPECT_EQ(stageLog, (std::vector<std::string>{"PRMAKET4", "PRINTT4S"}));
  const auto images = terminal.images();
  ASSERT_EQ(images.size(), 5u);  // menu, retry, (stage 1's own), menu, menu
  auto retry = menuRows(true);
  retry[24][70] = 'x';  // shown until the accept empties it
  EXPECT_EQ(rows(images[1]), retry);
  auto later = menuRows(false);
  later[0].replace(66, 14, "93/01/02-14:30");  // the clock as stage 1 left it
  EXPECT_EQ(rows(images[3]), later);
  EXPECT_EQ(rows(images[4]), later);
}

TEST_F(SlipMenuTest, EveryAcceptStartsWithTheBellInTheReplyField) {
  terminal.answer("3").answer("Q");
  menu.call();
  EXPECT_EQ(terminal.bells(), 2);
  for (const auto& e : terminal.events())
    if (e.kind == EventKind::Key) {
      EXPECT_EQ(e.row, 25);
    }
}

}  // namespace
}  // namespace t4
