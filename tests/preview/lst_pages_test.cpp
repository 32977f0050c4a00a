// The forms the printer makes of its bytes, checked as whole text pages.
#include "platform/preview/lst_pages.h"

#include <gtest/gtest.h>

#include "platform/preview/text_pages.h"
#include "streams.h"

namespace t4::preview {
namespace {

using namespace testing;

// Lays out and renders in one step. The form lengths and notes are dropped on the way, so a test
// that checks those keeps the PrintedForms and calls textPages() itself.
std::string textFor(std::string_view bytes) {
  return textPages(layOutPrinterBytes(bytes));
}

// Lengths are in lines, in page order: 24 for a slip form, 66 for a full page.
std::vector<int> formLengths(const PrintedForms& forms) {
  std::vector<int> lengths;
  for (const Page& page : forms.pages) lengths.push_back(page.formLength);
  return lengths;
}

// Notes are compared as their described text, in the order the layout listed them, so a change of
// wording in describe() shows up here too.
std::vector<std::string> notesOf(const PrintedForms& forms) {
  std::vector<std::string> notes;
  for (const PrinterNote& note : forms.notes) notes.push_back(describe(note));
  return notes;
}

TEST(PrinterForms, SlipRunGivesSlipFormsThenTheTotalsPage) {
  PrintedForms forms = layOutPrinterBytes(slipRunBytes());
  EXPECT_EQ(formLengths(forms), (std::vector<int>{24, 24, 66}));
  EXPECT_EQ(textPages(forms), textOf(slipRunPages()));
  EXPECT_TRUE(forms.notes.empty());
}

TEST(PrinterForms, EverySlipOfARunHasAFormOfItsOwn) {
  std::string bytes = printed(' ', SetUpLine) + slipBytes() + slipBytes() + slipBytes();
  std::vector<ExpectedPage> pages = slipRunPages();
  // Dropping the totals page leaves the set-up line's form and one slip. Two copies of that slip
  // then make four pages for the three slips sent.
  pages.pop_back();
  pages.push_back(pages.back());
  pages.push_back(pages.back());
  EXPECT_EQ(textFor(bytes), textOf(pages));
}

TEST(PrinterForms, ReportGivesTwo66LinePages) {
  PrintedForms forms = layOutPrinterBytes(reportBytes());
  EXPECT_EQ(formLengths(forms), (std::vector<int>{66, 66}));
  EXPECT_EQ(textPages(forms), textOf(reportPages()));
}

TEST(PrinterForms, OverprintKeepsEveryLayerAndShowsTheLastNonSpace) {
  // The '*' lines strike over the line before instead of moving down. Column 7 is blank in the
  // first layer and takes the X, while columns 8 and 9 keep "12" because the second layer ends
  // before them.
  std::string bytes = printed(' ', "TOTAL  12") + printed('*', "_____ X") + printed('*', " ");
  PrintedForms forms = layOutPrinterBytes(bytes);
  EXPECT_EQ(textPages(forms), textOf({{66, {{2, "_____ X12"}}}}));
  std::vector<std::pair<int, char>> atColumn;
  for (const Stroke& stroke : forms.pages[0].strokes)
    if (stroke.column <= 2) atColumn.emplace_back(stroke.column, stroke.code);
  // Strokes stay in the order struck, not sorted by column. The lone space of the third layer adds
  // no stroke and does not blank the underscore in column 1.
  EXPECT_EQ(atColumn, (std::vector<std::pair<int, char>>{{1, 'T'}, {2, 'O'}, {1, '_'}, {2, '_'}}));
}

TEST(PrinterForms, UnderlineFollowsBitZeroOfEscMinus) {
  // '1' is 0x31, whose bit zero is set, so it switches underlining on just as 1 would. The 0 byte
  // switches it off. The underlined space has to be kept as a stroke, since its line is visible.
  std::string bytes = std::string{Esc, '-', '1'} + "A " + std::string{Esc, '-', 0} + "B";
  PrintedForms forms = layOutPrinterBytes(bytes);
  std::vector<std::pair<char, bool>> strokes;
  for (const Stroke& stroke : forms.pages[0].strokes)
    strokes.emplace_back(stroke.code, stroke.underline);
  EXPECT_EQ(strokes, (std::vector<std::pair<char, bool>>{{'A', true}, {' ', true}, {'B', false}}));
}

struct PaperCase {
  // Becomes the test's name in GoogleTest, so it must be unique among the cases and made of
  // letters and digits.
  const char* name;
  std::string bytes;
  std::vector<ExpectedPage> pages;
};

class PaperMovement : public ::testing::TestWithParam<PaperCase> {};

TEST_P(PaperMovement, GivesThesePages) {
  const PaperCase& c = GetParam();
  PrintedForms forms = layOutPrinterBytes(c.bytes);
  std::vector<int> lengths;
  for (const ExpectedPage& page : c.pages) lengths.push_back(page.formLength);
  EXPECT_EQ(formLengths(forms), lengths);
  EXPECT_EQ(textPages(forms), textOf(c.pages));
  // Cases here must hold nothing but bytes the printer interprets; input that leads to a note
  // belongs in a test of its own.
  EXPECT_TRUE(forms.notes.empty());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, PaperMovement,
    ::testing::Values(
        PaperCase{"Nothing", "", {{66, {}}}},
        PaperCase{"LineFeedsRunOn", std::string(66, '\n') + "A", {{66, {}}, {66, {{1, "A"}}}}},
        PaperCase{"LineFeedReturns", "AB\nC", {{66, {{1, "AB"}, {2, "C"}}}}},
        PaperCase{"FormFeedsAtTop", "\f\fA\fB", {{66, {{1, "A"}}}, {66, {{1, "B"}}}}},
        PaperCase{"SpacesTouchNothing", "    \r\fA", {{66, {{1, "A"}}}}},
        PaperCase{"TrailingFormFeed", "A\f", {{66, {{1, "A"}}}}},
        PaperCase{"NewLengthAtOnce", std::string{Esc, 'C', 30} + std::string(30, '\n') + "A", {{30, {}}, {30, {{1, "A"}}}}},
        PaperCase{"PrintedFormKeeps", "A" + std::string{Esc, 'C', 24} + "\fB", {{66, {{1, "A"}}}, {24, {{1, "B"}}}}},
        PaperCase{"ShorterLengthWaits", std::string(29, '\n') + std::string{Esc, 'C', 24} + "A\fB", {{66, {{30, "A"}}}, {24, {{1, "B"}}}}},
        PaperCase{"InchForm", std::string{Esc, 'C', 0, 4} + "A", {{24, {{1, "A"}}}}},
        PaperCase{"LongestInchForm", std::string{Esc, 'C', 0, 22} + "A", {{132, {{1, "A"}}}}},
        PaperCase{"LongestLineForm", std::string{Esc, 'C', 127} + "A", {{127, {{1, "A"}}}}},
        PaperCase{"AcceptedCommands", std::string{Esc, 'O', Esc, 'T', 18, Esc, 'F', 20, Esc, 'H', Esc, 'W', 0} + "A", {{66, {{1, "A"}}}}},
        PaperCase{"CodePage437Text", "\xC9\xCD\xBB \x9B\xE1", {{66, {{1, "╔═╗ ¢ß"}}}}}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST(PrinterForms, LineBeyondColumn80WrapsAndIsNoted) {
  PrintedForms forms = layOutPrinterBytes(std::string(85, 'A') + std::string(80, 'B') + "\rC");
  EXPECT_EQ(textPages(forms), textOf({{66,
                                       {{1, std::string(80, 'A')},
                                        {2, std::string(5, 'A') + std::string(75, 'B')},
                                        {3, "CBBBB"}}}}));
  // The line wraps twice but is noted once, at the first character carried over: the 81st, an A
  // (41).
  EXPECT_EQ(notesOf(forms),
            (std::vector<std::string>{
                "page 1, line 2, column 1: 41 text beyond column 80, continued on the next line"}));
}

// Faults are struck where they fall, one column a byte, and listed.
TEST(PrinterForms, UninterpretedBytesAreShownAndListed) {
  // Built in pieces because a string literal converted whole would end at its first NUL. The
  // cut-off ESC C must stay last, or the bytes after it would be taken as its length.
  std::string bytes = std::string("A\aB") + std::string{Esc, 'q'} + "C" + std::string(1, '\0') +
                      std::string{Esc, 'C', (char)200} + "\nD" + std::string{Esc, 'C', 0, 30} +
                      std::string{Esc, 'W', 1} + "\x7f" + std::string{Esc, 'C'};
  PrintedForms forms = layOutPrinterBytes(bytes);
  EXPECT_EQ(textPages(forms), textOf({{66, {{1, "A•B←qC□←C╚"}, {2, "D←C□▲⌂←C"}}}}));
  // Columns count the struck bytes: ESC q takes 4 and 5, so the NUL falls in column 7. ESC W 1 is
  // noted but strikes nothing, which is why the 7F after it is listed at the same column 6.
  EXPECT_EQ(
      notesOf(forms),
      (std::vector<std::string>{
          "page 1, line 1, column 2: 07 control code this printer does not use",
          "page 1, line 1, column 4: 1B 71 unknown ESC command",
          "page 1, line 1, column 7: 00 control code this printer does not use",
          "page 1, line 1, column 8: 1B 43 C8 form length out of range",
          "page 1, line 2, column 2: 1B 43 00 1E form length out of range",
          "page 1, line 2, column 6: 1B 57 01 double width switched on: shown at normal width",
          "page 1, line 2, column 6: 7F control code this printer does not use",
          "page 1, line 2, column 7: 1B 43 ESC command cut off at the end",
      }));
  std::string text;
  // Bytes struck for a fault carry the uninterpreted mark, including the printable q and C of
  // refused commands, so the text left is what was really sent as text.
  for (const Stroke& stroke : forms.pages[0].strokes)
    if (!stroke.uninterpreted) text += static_cast<char>(stroke.code);
  EXPECT_EQ(text, "ABCD");
}

// A note made at the top of an untouched last form keeps that form, so the page it names exists.
TEST(PrinterForms, NoteOnTheLastUntouchedFormKeepsIt) {
  // ESC W 1 strikes nothing, so the note alone holds the second form. Without it, "A\f" gives a
  // single page, as in the TrailingFormFeed case.
  PrintedForms forms = layOutPrinterBytes("A\f" + std::string{Esc, 'W', 1});
  EXPECT_EQ(formLengths(forms), (std::vector<int>{66, 66}));
  EXPECT_EQ(notesOf(forms),
            (std::vector<std::string>{
                "page 2, line 1, column 1: 1B 57 01 double width switched on: shown at normal "
                "width"}));
}

TEST(PrinterForms, EscapeAloneAtTheEnd) {
  // With no command byte after it, the ESC is still struck in a column of its own, and the note
  // shows 1B by itself.
  PrintedForms forms = layOutPrinterBytes(std::string("A") + Esc);
  EXPECT_EQ(textPages(forms), textOf({{66, {{1, "A←"}}}}));
  EXPECT_EQ(
      notesOf(forms),
      (std::vector<std::string>{"page 1, line 1, column 2: 1B ESC command cut off at the end"}));
}

}  // namespace
}  // namespace t4::preview
