// CALLER: the whole normal run from the console line to the closing lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "startup/startup_texts.h"
#include "startup_fixture.h"
#include "support/startup_screens.h"

namespace t4 {
namespace {

using testing::FakeTerminal;
using testing::ScriptExhausted;

// A console that notes how far the screen dialogue had got at each line it writes.
class OrderedConsole : public testing::FakeConsole {
 public:
  explicit OrderedConsole(const FakeTerminal& terminal) : terminal_(terminal) {}
  void writeLine(std::string_view text) override {
    FakeConsole::writeLine(text);
    eventsBefore.push_back(terminal_.events().size());
  }
  std::vector<std::size_t> eventsBefore;

 private:
  const FakeTerminal& terminal_;
};

class CallerTest : public testing::StartupTest {
 protected:
  OrderedConsole orderedConsole{terminal};
  CALLER caller{orderedConsole, screener, menu};
};

TEST_F(CallerTest, WholeRunConsoleNoticeMenuClosing) {
  orderedConsole.input.push_back("A:  ignored command-line text");
  terminal.answer("Q").answer("q");  // the notice ignores its answer; the menu quits
  caller.call();

  ASSERT_EQ(orderedConsole.output.size(), 4u);
  EXPECT_EQ(orderedConsole.output[0], "Birchwood Data Systems Ltd.    92.1");
  EXPECT_EQ(orderedConsole.eventsBefore[0], 0u);  // before anything is shown
  std::vector<std::string> closing;
  for (const std::string& line : testing::ClosingLines) closing.push_back(testing::cp437Of(line));
  EXPECT_EQ(
      std::vector<std::string>(orderedConsole.output.begin() + 1, orderedConsole.output.end()),
      closing);
  // The closing lines follow the menu's final clear, on an empty screen.
  EXPECT_EQ(orderedConsole.eventsBefore[1], terminal.events().size());
  EXPECT_EQ(terminal.events().back().kind, FakeTerminal::EventKind::Clear);

  const auto images = terminal.images();
  ASSERT_EQ(images.size(), 2u);  // the notice, then the menu
  EXPECT_TRUE(testing::sameScreen(testing::screenOf(testing::NoticeScreen), images[0]));
  EXPECT_TRUE(stageLog.empty());
  EXPECT_TRUE(terminal.scriptDone());
}

TEST_F(CallerTest, TheConsoleIsReadBeforeAnythingIsShown) {
  EXPECT_THROW(caller.call(), ScriptExhausted);  // no console line yet: the run waits for one
  EXPECT_TRUE(terminal.events().empty());
  EXPECT_TRUE(orderedConsole.output.empty());
}

TEST_F(CallerTest, AnythingTypedOnTheNoticeLeadsToTheMenu) {
  for (const char* typed : {"1", "2", "Q1234", "x22222", "*"}) {
    SCOPED_TRACE(typed);
    orderedConsole.input.push_back("");
    terminal.clearEvents();
    terminal.answer(typed).answer("Q");
    caller.call();
    EXPECT_EQ(terminal.images().size(), 2u);
    EXPECT_TRUE(stageLog.empty());
  }
}

TEST_F(CallerTest, NoticeTextsFitTheirFrames) {
  for (const auto& r : {startup::NoticeRow2, startup::NoticeRow3, startup::NoticeRow4}) {
    EXPECT_EQ(r.view().front(), '\xDB');
    EXPECT_EQ(r.view().back(), '\xDB');
  }
  const std::string contact = std::string(startup::NoticeRow2.view()) +
                              std::string(startup::NoticeRow3.view()) +
                              std::string(startup::NoticeRow4.view());
  EXPECT_NE(contact.find("Telephone"), std::string::npos);
  EXPECT_NE(contact.find("Fax"), std::string::npos);
  EXPECT_NE(std::string(startup::ProductFamilyLine).find("555-"), std::string::npos);
}

}  // namespace
}  // namespace t4
