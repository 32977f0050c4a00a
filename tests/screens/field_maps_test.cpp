// The field maps as the operator fills them: every field typed full, in table order, must land
// exactly on the image positions that the calling units read back.
#include "screens/field_maps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "key_script.h"
#include "screens/screener.h"
#include "support/run_platform.h"

namespace t4 {
namespace {

using testing::keys;
using testing::script;
using testing::typed;

struct Range {
  std::size_t first;
  std::size_t last;
};

// The image positions of each form's fields, in field order, as the calling units read them.
const std::vector<Range> PRMAKET1Positions = {
    {410, 434},   {450, 469},   {490, 514},   {530, 549},   {570, 570},   {610, 629},
    {650, 658},   {690, 696},   {820, 829},   {859, 868},   {900, 909},   {939, 948},
    {980, 980},   {1019, 1028}, {1060, 1060}, {1099, 1108}, {1179, 1188}, {1220, 1229},
    {1300, 1309}, {1380, 1389}, {1419, 1428}, {1460, 1469}, {1499, 1508}, {1540, 1549},
    {1579, 1588}, {1620, 1629}, {1659, 1668}, {1700, 1709}, {1739, 1750}};
const std::vector<Range> PRMAKET2Positions = {{694, 694}};
const std::vector<Range> PRINTT4SPositions = {{529, 529}, {687, 690}, {1134, 1164}, {1308, 1316}};
const std::vector<Range> MessageLinePositions = {{1990, 1990}, {1992, 1996}};

// "AM" for the message line, else "AS" of the named form.
void accept(SCREENER& screener, std::string_view form, ScreenImage& image) {
  const bool messageLine = form == "message line";
  screener.call(makeRequest(messageLine ? "AM" : "AS", messageLine ? "PRMAKET1" : form), image);
}

struct FormCase {
  const char* name;
  const std::vector<Range>* positions;
  friend void PrintTo(const FormCase& c, std::ostream* os) { *os << c.name; }
};

class FieldMaps : public testing::RunPlatformTest,
                  public ::testing::WithParamInterface<FormCase> {};

TEST_P(FieldMaps, EveryFieldTypedFullLandsOnItsPositions) {
  ScreenImage image;
  image.fillAll('.');
  ScreenImage expected = image;
  char mark = 'a';
  for (const Range& r : *GetParam().positions) {
    const std::string text(r.last - r.first + 1, mark);
    terminal.type(text);
    expected.put(r.first, text);
    mark = mark == 'z' ? 'A' : static_cast<char>(mark + 1);
  }
  terminal.enter();
  screener.call(makeRequest("AS", GetParam().name), image);
  EXPECT_EQ(std::string(image.view()), std::string(expected.view()));
}

INSTANTIATE_TEST_SUITE_P(Forms, FieldMaps,
                         ::testing::Values(FormCase{"PRMAKET1", &PRMAKET1Positions},
                                           FormCase{"PRMAKET2", &PRMAKET2Positions},
                                           FormCase{"PRINTT4S", &PRINTT4SPositions}),
                         [](const auto& info) { return std::string(info.param.name); });

// While a form (or the message line) takes input, exactly its fields carry the input field
// attribute; when Enter ends the accept, none do.
class FieldMarks : public testing::RunPlatformTest,
                   public ::testing::WithParamInterface<FormCase> {};

TEST_P(FieldMarks, MarkExactlyTheFieldsWhileTheyTakeInput) {
  ScreenImage image;
  image.fillAll('.');
  std::string mask(ScreenSize, ' ');
  for (const Range& r : *GetParam().positions)
    mask.replace(r.first, r.last - r.first + 1, r.last - r.first + 1, '_');
  terminal.type("ab").press(KeyKind::Tab).press(KeyKind::End).enter();
  accept(screener, GetParam().name, image);
  ASSERT_EQ(terminal.marksAtKeys().size(), 5u);
  for (const std::string& marks : terminal.marksAtKeys()) EXPECT_EQ(marks, mask);
  EXPECT_EQ(terminal.marks(), std::string(ScreenSize, ' '));
}

INSTANTIATE_TEST_SUITE_P(Forms, FieldMarks,
                         ::testing::Values(FormCase{"PRMAKET1", &PRMAKET1Positions},
                                           FormCase{"PRMAKET2", &PRMAKET2Positions},
                                           FormCase{"PRINTT4S", &PRINTT4SPositions},
                                           FormCase{"message line", &MessageLinePositions}),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::erase(name, ' ');
                           return name;
                         });

// The editing keys at the first and the last field of each form, where a key that moved on
// would cross into the other end of the form: none does, and only the field's own text changes.
struct EdgeCase {
  const char* name;
  const char* form;
  std::vector<KeyEvent> keys;  // Enter follows
  int row;                     // the cursor when Enter is read
  int column;
  std::size_t first;  // the image position of what the case changes
  std::string text;   // what stands there after the accept
  friend void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }
};

class FormEdges : public testing::RunPlatformTest,
                  public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(FormEdges, EditingKeysStayInTheField) {
  const EdgeCase& c = GetParam();
  ScreenImage image;
  image.fillAll('.');
  ScreenImage expected = image;
  if (std::string_view(c.form) == "message line") expected.put(1990, "       ");
  expected.put(c.first, c.text);
  script(terminal, c.keys);
  terminal.enter();
  accept(screener, c.form, image);
  EXPECT_EQ(std::string(image.view()), std::string(expected.view()));
  const auto& enter = terminal.events().back();
  EXPECT_EQ(enter.row, c.row);
  EXPECT_EQ(enter.column, c.column);
  EXPECT_EQ(terminal.screen().substr(c.first, c.text.size()), c.text);  // shown at once
}

using K = KeyKind;

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Edges, FormEdges,
    ::testing::Values(
        // PRMAKET1: the surname (row 6, columns 11 to 35) and the RPP number (row 22, 60 to 71).
        EdgeCase{"SurnameHome", "PRMAKET1", keys({K::Right, K::Right, K::Home}) + typed("x"), 6, 12, 410, "x........................"},
        EdgeCase{"SurnameHomeAtItsStart", "PRMAKET1", keys({K::Home, K::Home}), 6, 11, 410, "........................."},
        EdgeCase{"SurnameEnd", "PRMAKET1", keys({K::End, K::End}), 6, 35, 410, "........................."},
        EdgeCase{"SurnameCtrlK", "PRMAKET1", keys({K::Right, K::Right, K::Right, K::Right, K::Right, K::BlankToEnd}), 6, 16, 410, ".....                    "},
        EdgeCase{"SurnameCtrlU", "PRMAKET1", keys({K::Right, K::Right, K::BlankField}), 6, 11, 410, "                         "},
        EdgeCase{"RppNumberEnd", "PRMAKET1", keys({K::BackTab, K::End, K::End}), 22, 71, 1739, "............"},
        EdgeCase{"RppNumberCtrlKAtItsEnd", "PRMAKET1", keys({K::BackTab, K::End, K::BlankToEnd}), 22, 71, 1739, "........... "},
        EdgeCase{"RppNumberHome", "PRMAKET1", keys({K::BackTab, K::Right, K::Right, K::Home}), 22, 60, 1739, "............"},
        EdgeCase{"RppNumberCtrlU", "PRMAKET1", keys({K::BackTab, K::Right, K::Right, K::BlankField}) + typed("7"), 22, 61, 1739, "7           "},
        // PRMAKET2: its one field, the drive letter (row 9, column 55), first and last at once.
        EdgeCase{"DriveEnd", "PRMAKET2", keys({K::End}), 9, 55, 694, "."},
        EdgeCase{"DriveHome", "PRMAKET2", keys({K::Home}), 9, 55, 694, "."},
        EdgeCase{"DriveCtrlK", "PRMAKET2", keys({K::BlankToEnd}), 9, 55, 694, " "},
        EdgeCase{"DriveCtrlU", "PRMAKET2", keys({K::BlankField}), 9, 55, 694, " "},
        // PRINTT4S: the drive letter (row 7, column 50) and the account number (row 17, 29 to 37).
        EdgeCase{"SettingsDriveEnd", "PRINTT4S", keys({K::End, K::Home}), 7, 50, 529, "."},
        EdgeCase{"SettingsDriveCtrlU", "PRINTT4S", keys({K::BlankField}), 7, 50, 529, " "},
        EdgeCase{"AccountEnd", "PRINTT4S", keys({K::BackTab, K::End, K::End}), 17, 37, 1308, "........."},
        EdgeCase{"AccountCtrlK", "PRINTT4S", keys({K::BackTab, K::Right, K::Right, K::Right, K::BlankToEnd}), 17, 32, 1308, "...      "},
        EdgeCase{"AccountCtrlU", "PRINTT4S", keys({K::BackTab, K::End, K::BlankField}), 17, 29, 1308, "         "},
        EdgeCase{"AccountHome", "PRINTT4S", keys({K::BackTab, K::Right, K::Home}), 17, 29, 1308, "........."},
        // The message line: the answer (row 25, column 71) and the key field (columns 73 to 77);
// clang-format on
        // both start empty.
        EdgeCase{"AnswerEnd", "message line", keys({K::End, K::Home}), 25, 71, 1990, "       "},
        EdgeCase{"AnswerCtrlK", "message line", typed("y") + keys({K::BackTab, K::BlankToEnd}), 25, 71, 1990, "       "},
        EdgeCase{"KeyHome", "message line", typed("yKEYS") + keys({K::Home}), 25, 73, 1990, "y KEYS "},
        EdgeCase{"KeyEnd", "message line", typed("yKE") + keys({K::End, K::End}), 25, 77, 1990, "y KE   "},
        EdgeCase{"KeyCtrlK", "message line", typed("yKEYS") + keys({K::Left, K::Left, K::BlankToEnd}), 25, 75, 1990, "y KE   "},
        EdgeCase{"KeyCtrlU", "message line", typed("yKEYS") + keys({K::BlankField}), 25, 73, 1990, "y      "}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FieldMapNames, ReachTheFieldsTheCallersRead) {
  EXPECT_EQ(formField(PRMAKET1Fields, "RppNumber").offset, 1739u);
  EXPECT_EQ(formField(PRMAKET1Fields, "RppNumber").width, 12u);
  EXPECT_EQ(formField(PRINTT4SFields, "CompanyName").offset, 1134u);
  EXPECT_EQ(formField(PRMAKET2Fields, "DriveLetter").offset, 694u);
  EXPECT_EQ(message_line::Answer.offset, 1990u);
  EXPECT_EQ(message_line::Key.offset, 1992u);
  EXPECT_EQ(message_line::Key.width, 5u);
}

}  // namespace
}  // namespace t4
