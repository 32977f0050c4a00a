// The preview's slip captions stand where the printing unit prints the slip fields.
#include <gtest/gtest.h>

#include "preview/slip_captions.h"
#include "printing/slip_layout.h"

namespace t4::preview {
namespace {

// The form line of each slip line, following the paper advances the slip is written with.
std::vector<int> formLinesOfSlipLines() {
  std::vector<int> formLines;
  int formLine = 0;
  for (const SlipLineDef& def : kSlipLineDefs) {
    formLine = def.advanceCode == '1'
                   ? 1
                   : formLine + static_cast<int>(advanceBytes(def.advanceCode).size());
    formLines.push_back(formLine);
  }
  return formLines;
}

TEST(SlipCaptions, FollowThePrintingUnitsSlipLayout) {
  std::vector<int> formLines = formLinesOfSlipLines();
  EXPECT_EQ(formLines, (std::vector<int>{1, 4, 7, 10, 11, 12, 13, 14, 15, 16}));
  ASSERT_EQ(std::size(kSlipColumns), SlipCaptions.size());
  for (std::size_t k = 0; k < SlipCaptions.size(); ++k) {
    const SlipColumn& printed = kSlipColumns[k];
    const SlipCaption& caption = SlipCaptions[k];
    EXPECT_EQ(caption.formLine, formLines.at(printed.line - 1)) << caption.caption;
    EXPECT_EQ(caption.column, printed.column) << caption.caption;
    EXPECT_EQ(caption.width, printed.width) << caption.caption;
  }
}

}  // namespace
}  // namespace t4::preview
