// The forms on the real program in tmux: the input fields' attribute as the terminal shows it
// (capture-pane -e gives the SGR sequences), --plain without it, the editing keys as tmux sends
// them, and --no-bell.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/tmux_session.h"

namespace t4::e2e {
namespace {

// One row of marks: '_' where the cell is underlined or in reverse video, else ' '.
using MarkRow = std::string;

// Reads `capture-pane -e -p -N` output into rows of marks, 80 cells each.
std::vector<MarkRow> marksOf(const std::string& capture) {
  std::vector<MarkRow> rows;
  std::istringstream lines(capture);
  bool underline = false;
  bool reverse = false;
  for (std::string line; std::getline(lines, line);) {
    MarkRow row;
    for (std::size_t i = 0; i < line.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(line[i]);
      if (c == 0x1B && i + 1 < line.size() && line[i + 1] == '[') {
        const std::size_t end = line.find_first_of("ABCDEFGHJKSTfhlmnsu", i + 2);
        if (end == std::string::npos) break;
        if (line[end] == 'm') {
          std::stringstream params(line.substr(i + 2, end - i - 2));
          std::string p;
          bool any = false;
          while (std::getline(params, p, ';')) {
            any = true;
            if (p == "0" || p.empty()) underline = reverse = false;
            if (p == "4") underline = true;
            if (p == "24") underline = false;
            if (p == "7") reverse = true;
            if (p == "27") reverse = false;
          }
          if (!any) underline = reverse = false;
        }
        i = end;
        continue;
      }
      if ((c & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character
      row += underline || reverse ? '_' : ' ';
    }
    row.resize(80, ' ');
    rows.push_back(row);
  }
  rows.resize(25, MarkRow(80, ' '));
  return rows;
}

// A row of marks with the given (first column, length) stretches marked.
MarkRow marked(std::initializer_list<std::pair<int, int>> stretches) {
  MarkRow row(80, ' ');
  for (const auto& [column, length] : stretches) row.replace(column - 1, length, length, '_');
  return row;
}

// The marks of a whole screen: the given rows, every other row unmarked.
std::vector<MarkRow> screenMarks(std::initializer_list<std::pair<int, MarkRow>> rows) {
  std::vector<MarkRow> screen(25, MarkRow(80, ' '));
  for (const auto& [row, marks] : rows) screen[row - 1] = marks;
  return screen;
}

std::vector<std::string> trimmedRows(const std::vector<std::string>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(TmuxSession::trimmed(r));
  return out;
}

const MarkRow MessageLineMarks = marked({{71, 1}, {73, 5}});

// The entry screen "PRMAKET1": its 29 fields, row by row.
const std::vector<MarkRow> EntryScreenMarks = screenMarks({
    {6, marked({{11, 25}, {51, 20}})},
    {7, marked({{11, 25}, {51, 20}})},
    {8, marked({{11, 1}, {51, 20}})},
    {9, marked({{11, 9}, {51, 7}})},
    {11, marked({{21, 10}, {60, 10}})},
    {12, marked({{21, 10}, {60, 10}})},
    {13, marked({{21, 1}, {60, 10}})},
    {14, marked({{21, 1}, {60, 10}})},
    {15, marked({{60, 10}})},
    {16, marked({{21, 10}})},
    {17, marked({{21, 10}})},
    {18, marked({{21, 10}, {60, 10}})},
    {19, marked({{21, 10}, {60, 10}})},
    {20, marked({{21, 10}, {60, 10}})},
    {21, marked({{21, 10}, {60, 10}})},
    {22, marked({{21, 10}, {60, 12}})},
});

class FormsE2E : public TmuxTest {
 protected:
  FormsE2E() : TmuxTest(T4SLIPS_BINARY) {}

  void start(std::vector<std::string> arguments) {
    arguments.push_back("go");
    session.start({.arguments = std::move(arguments), .environment = {}});
    waitFor("Press the Enter (or Return) key to continue....");
  }
  // The marks of the screen once it has settled.
  std::vector<MarkRow> marks() {
    session.settled();
    return marksOf(session.tmux({"capture-pane", "-t", "0", "-p", "-e", "-N"}).output);
  }
  // From the notice to the entry screen of a new T4 under KEY K0001, on drive A.
  void toEntryScreen() {
    enter();
    waitFor("Enter 1 or 2 or Q");
    enter("1");
    waitFor("Type the disk drive");
    enter();
    waitFor("Enter the LETTER, & the KEY if required");
    enter("AK0001");
    waitFor("Please complete the information on the screen -");
  }
};

// Every accept marks its own fields: the notice's and the menu's answer fields on the message
// line, the stage-1 drive letter, then the 29 fields of the entry screen; the characters on the
// screen are the same as with --plain.
TEST_F(FormsE2E, TheFieldsOfEveryAcceptAreUnderlined) {
  start({});
  EXPECT_EQ(marks(), screenMarks({{25, MessageLineMarks}}));
  enter();
  waitFor("Enter 1 or 2 or Q");
  EXPECT_EQ(marks(), screenMarks({{25, MessageLineMarks}}));
  enter("1");
  waitFor("Type the disk drive");
  EXPECT_EQ(marks(), screenMarks({{9, marked({{55, 1}})}}));
  enter();
  waitFor("Enter the LETTER, & the KEY if required");
  EXPECT_EQ(marks(), screenMarks({{25, MessageLineMarks}}));
  enter("AK0001");
  waitFor("Please complete the information on the screen -");
  EXPECT_EQ(marks(), EntryScreenMarks);
  const auto shown = trimmedRows(session.screen());

  TmuxSession plain{T4SLIPS_BINARY};
  plain.start({.arguments = {"--plain", "go"}, .environment = {}});
  ASSERT_TRUE(plain.waitFor("Press the Enter (or Return) key to continue...."))
      << plain.screenText();
  plain.press("Enter");
  ASSERT_TRUE(plain.waitFor("Enter 1 or 2 or Q"));
  plain.type("1");
  plain.press("Enter");
  ASSERT_TRUE(plain.waitFor("Type the disk drive"));
  plain.press("Enter");
  ASSERT_TRUE(plain.waitFor("Enter the LETTER, & the KEY if required"));
  plain.type("AK0001");
  plain.press("Enter");
  ASSERT_TRUE(plain.waitFor("Please complete the information on the screen -"));
  plain.settled();
  EXPECT_EQ(trimmedRows(plain.screen()), shown);  // the same characters, attribute or not
}

// --plain (or T4SLIPS_PLAIN) shows no field attribute on any of those screens.
TEST_F(FormsE2E, PlainShowsNoAttribute) {
  const std::vector<MarkRow> none(25, MarkRow(80, ' '));
  session.start({.arguments = {"go"}, .environment = {"T4SLIPS_PLAIN=1"}});
  waitFor("Press the Enter (or Return) key to continue....");
  EXPECT_EQ(marks(), none);
  toEntryScreen();
  EXPECT_EQ(marks(), none);
  const std::string capture = session.tmux({"capture-pane", "-t", "0", "-p", "-e"}).output;
  EXPECT_EQ(capture.find("\033[4m"), std::string::npos);
  EXPECT_EQ(capture.find("\033[7m"), std::string::npos);
}

// Home, End, Ctrl-K, Ctrl-End and Ctrl-U as tmux sends them reach the accept (Ctrl-U is the
// terminal's kill character, which the cbreak mode passes on), and stay in the surname.
TEST_F(FormsE2E, EditingKeysReachTheProgramAndStayInTheField) {
  start({});
  toEntryScreen();
  const std::string label = " Surname: ";
  session.type("TREMBLAYX");
  session.press("Home");
  session.type("G");
  ASSERT_TRUE(session.waitForRow(6, label + "GREMBLAYX" + std::string(16, ' ') + "      Address:"));
  session.press("End");
  session.type("Z");  // the surname's last position; the cursor moves on to the address
  ASSERT_TRUE(session.waitFor("GREMBLAYX" + std::string(15, ' ') + "Z"));
  session.press("BTab");
  session.press("Right", 8);
  session.press("C-k");  // blanks the X and everything after it
  ASSERT_TRUE(session.waitFor(label + "GREMBLAY" + std::string(17, ' ') + "      Address:"))
      << session.screenText();
  session.type("Q");
  session.press("Left", 8);
  session.press("C-End");
  ASSERT_TRUE(session.waitFor(label + "G" + std::string(24, ' ') + "      Address:"))
      << session.screenText();
  session.type("ABC");
  session.press("C-u");
  session.type("R");
  ASSERT_TRUE(session.waitFor(label + "R" + std::string(24, ' ') + "      Address:"))
      << session.screenText();
  EXPECT_EQ(session.row(6).substr(35), "      Address:");  // the address is untouched
}

// The bell rings at every accept, unless --no-bell (or T4SLIPS_NO_BELL) silences it.
TEST_F(FormsE2E, NoBellKeepsTheAcceptsSilent) {
  start({"--no-bell"});
  session.settled();
  EXPECT_FALSE(session.bellRang());
  enter();
  waitFor("Enter 1 or 2 or Q");
  session.settled();
  EXPECT_FALSE(session.bellRang());

  TmuxSession ringing{T4SLIPS_BINARY};
  ringing.start({.arguments = {"go"}, .environment = {}});
  ASSERT_TRUE(ringing.waitFor("Press the Enter (or Return) key to continue...."));
  EXPECT_TRUE(ringing.waitForBell());
}

}  // namespace
}  // namespace t4::e2e
