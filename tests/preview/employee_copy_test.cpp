// The employee's copy as drawn: its text read back, and its frames, rules and boxes where the
// page puts them, from the page painted by pdftoppm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "pdf_tools.h"
#include "platform/preview/employee_copy.h"
#include "support/temp_dir.h"

namespace t4::preview {
namespace {

using namespace testing;
using t4::testing::TempDir;

// The page's frame, in points: US letter, 0.75 in at the sides, 0.6 in at the top.
constexpr double Margin = 54;
constexpr double Top = 43.2;
constexpr double HeadingRule = Top + 48;
constexpr double PartiesTop = HeadingRule + 16;
constexpr double PartyWidth = (612 - 2 * Margin - 12) / 2;
constexpr double BoxWidth = (612 - 2 * Margin - 2 * 12) / 3;
constexpr double BoxPadding = 8;

EmployeeCopyPage samplePage(int sections) {
  EmployeeCopyPage page;
  page.title = "EMPLOYEE COPY";
  page.form = "T4 1992";
  page.subtitle = "Statement of Remuneration Paid";
  page.employer = {"Employer", "Northern Widgets Ltd", {"1 Mill Road", "Sudbury ON"},
                   {{"Account number", "123456789", false}}};
  page.employee = {"Employee", "Ngata, Hémi", {"12 Elm Street", "Sudbury ON", "P3A 1A1"},
                   {{"Social insurance number", "046 454 286", false}}};
  const char* labels[] = {"Alpha", "Bravo", "Charlie", "Delta"};
  for (int s = 0; s < sections; ++s) {
    CopySection section{"Section " + std::to_string(s + 1), {}};
    for (int k = 0; k < 4; ++k)
      section.boxes.push_back({std::string(labels[k]) + " amount", std::to_string(k + 1) + ".00"});
    page.sections.push_back(section);
  }
  page.sections.push_back({"Nothing here", {}});  // a section without boxes is not drawn
  page.footer = {"Keep this copy.", "KEY E0001"};
  page.documentTitle = "T4 1992 EMPLOYEE COPY";
  page.creator = "t4slips-return";
  return page;
}

class EmployeeCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils (pdftotext, pdftoppm) not installed";
  }
  TempDir dir;
  std::filesystem::path pdf = dir.path() / "COPY.PDF";
  void draw(const EmployeeCopyPage& page) {
    files::OutputFile out(pdf, "the employee copy");
    writeEmployeeCopy(page, out);
  }
  const WordBox& word(const std::vector<WordBox>& words, const std::string& text) {
    const auto at = std::find_if(words.begin(), words.end(),
                                 [&](const WordBox& w) { return w.text == text; });
    if (at == words.end()) ADD_FAILURE() << "no word " << text;
    return at == words.end() ? words.front() : *at;
  }
};

TEST_F(EmployeeCopy, ItsFramesRulesAndBoxesStandWhereThePagePutsThem) {
  draw(samplePage(1));
  EXPECT_EQ(pageSizes(pdf), std::vector<std::string>{"612 x 792"});
  const std::string text = pdfText(pdf, "-layout");
  for (const char* wanted : {"EMPLOYEE COPY", "T4 1992", "Northern Widgets Ltd", "Ngata, Hémi",
                             "SECTION 1", "Alpha amount", "4.00", "KEY E0001"})
    EXPECT_NE(text.find(wanted), std::string::npos) << wanted << "\n" << text;
  EXPECT_EQ(text.find("NOTHING HERE"), std::string::npos) << text;

  std::filesystem::path images = dir.path() / "images";
  std::filesystem::create_directory(images);
  const GreyPage page(pdf, 1, images);
  // The heading's rule in ink across the frame, the paper clear below it.
  for (double x : {Margin + 1, 306.0, 612 - Margin - 1}) {
    EXPECT_LT(page.darkest(x, HeadingRule), 80) << x;
    EXPECT_GT(page.darkest(x, HeadingRule + 4), 250) << x;
  }
  // The two party boxes framed in grey, white inside.
  const double partyMiddle = PartiesTop + 40;
  for (double left : {Margin, Margin + PartyWidth + 12}) {
    EXPECT_LT(page.darkest(left, partyMiddle), 215) << left;
    EXPECT_LT(page.darkest(left + PartyWidth, partyMiddle), 215) << left;
    EXPECT_GT(page.darkest(left + 3, partyMiddle), 250) << left;
  }
  // Each amount box filled in a faint grey about its label, the gaps between boxes white, its
  // amount set to the right within it.
  const std::vector<WordBox> words = wordBoxes(pdf);
  for (const char* label : {"Alpha", "Bravo", "Charlie", "Delta"}) {
    const WordBox& l = word(words, label);
    const double boxLeft = l.left - BoxPadding;
    EXPECT_NEAR(std::fmod(boxLeft - Margin, BoxWidth + 12), 0, 0.5) << label;
    const int fill = page.darkest(boxLeft + 3, l.top);
    EXPECT_GT(fill, 225) << label;
    EXPECT_LT(fill, 250) << label;
    EXPECT_GT(page.darkest(boxLeft - 4, l.top), 250) << label;
  }
  const char* values[] = {"1.00", "2.00", "3.00", "4.00"};
  const char* labels[] = {"Alpha", "Bravo", "Charlie", "Delta"};
  for (int k = 0; k < 4; ++k)
    EXPECT_NEAR(word(words, values[k]).right,
                word(words, labels[k]).left - BoxPadding + BoxWidth - BoxPadding, 0.5)
        << values[k];
}

// Content that would run into the footer is drawn smaller as a whole: every word on the page,
// the footer's below all of it, no two words over each other.
TEST_F(EmployeeCopy, APageTooFullIsDrawnSmallerAboveItsFooter) {
  draw(samplePage(9));
  const std::vector<WordBox> words = wordBoxes(pdf);
  ASSERT_FALSE(words.empty());
  const WordBox& footer = word(words, "Keep");
  for (const WordBox& w : words) {
    EXPECT_GE(w.left, Margin - 0.5) << w.text;
    EXPECT_LE(w.right, 612 - Margin + 0.5) << w.text;
    if (w.text == "Keep" || w.text == "this" || w.text == "copy." || w.text == "KEY" ||
        w.text == "E0001")
      continue;
    EXPECT_LT(w.bottom, footer.top) << w.text;
    for (const WordBox& other : words)
      if (&other != &w) {
        EXPECT_FALSE(w.overlaps(other)) << w.text << " over " << other.text;
      }
  }
  EXPECT_EQ(std::count_if(words.begin(), words.end(),
                          [](const WordBox& w) { return w.text == "Delta"; }),
            9);
  // Drawn smaller: a label's box narrower than at full size.
  const WordBox alpha = word(words, "Alpha");
  draw(samplePage(1));
  const std::vector<WordBox> full = wordBoxes(pdf);
  const WordBox& fullAlpha = word(full, "Alpha");
  EXPECT_LT(alpha.right - alpha.left, 0.9 * (fullAlpha.right - fullAlpha.left));
}

}  // namespace
}  // namespace t4::preview
