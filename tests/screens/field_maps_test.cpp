// The field maps as the operator fills them: every field typed full, in table order, must land
// exactly on the image positions that the calling units read back.
#include "screens/field_maps.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screens/screener.h"
#include "support/run_platform.h"

namespace t4 {
namespace {

struct Range {
  std::size_t first;
  std::size_t last;
};

// The image positions of each form's fields, in field order, as the calling units read them.
const std::vector<Range> kPRMAKET1Positions = {
    {410, 434},   {450, 469},   {490, 514},   {530, 549},   {570, 570},   {610, 629},
    {650, 658},   {690, 696},   {820, 829},   {859, 868},   {900, 909},   {939, 948},
    {980, 980},   {1019, 1028}, {1060, 1060}, {1099, 1108}, {1179, 1188}, {1220, 1229},
    {1300, 1309}, {1380, 1389}, {1419, 1428}, {1460, 1469}, {1499, 1508}, {1540, 1549},
    {1579, 1588}, {1620, 1629}, {1659, 1668}, {1700, 1709}, {1739, 1750}};
const std::vector<Range> kPRMAKET2Positions = {{694, 694}};
const std::vector<Range> kPRINTT4SPositions = {{529, 529}, {687, 690}, {1134, 1164}, {1308, 1316}};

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
                         ::testing::Values(FormCase{"PRMAKET1", &kPRMAKET1Positions},
                                           FormCase{"PRMAKET2", &kPRMAKET2Positions},
                                           FormCase{"PRINTT4S", &kPRINTT4SPositions}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FieldMapNames, ReachTheFieldsTheCallersRead) {
  EXPECT_EQ(formField(kPRMAKET1Fields, "RppNumber").offset, 1739u);
  EXPECT_EQ(formField(kPRMAKET1Fields, "RppNumber").width, 12u);
  EXPECT_EQ(formField(kPRINTT4SFields, "CompanyName").offset, 1134u);
  EXPECT_EQ(formField(kPRMAKET2Fields, "DriveLetter").offset, 694u);
  EXPECT_EQ(MessageLine::Answer.offset, 1990u);
  EXPECT_EQ(MessageLine::Key.offset, 1992u);
  EXPECT_EQ(MessageLine::Key.width, 5u);
}

}  // namespace
}  // namespace t4
