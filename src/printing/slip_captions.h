// The captions of a slip's printed fields, where the slip layout prints them on the 24-line
// form: the lineup preview names every field from this, so it cannot stand anywhere else. An
// amount's box has its cents column, as on the form: its last two positions.
#pragma once

#include <array>
#include <cstddef>

#include "common/print_line.h"
#include "platform/preview/field_caption.h"
#include "printing/slip_layout.h"

namespace t4 {

// The form line of slip line `line`, following the paper advances the slip is written with:
// line 1 starts a form, every other line moves down by its advance.
constexpr int slipFormLine(int line) {
  int formLine = 0;
  for (const SlipLineDef& def : SlipLineDefs) {
    formLine = def.advanceCode == '1'
                   ? 1
                   : formLine + static_cast<int>(advanceBytes(def.advanceCode).size());
    if (def.line == line) return formLine;
  }
  return 0;
}
static_assert(slipFormLine(1) == 1 && slipFormLine(2) == 4 && slipFormLine(4) == 10 &&
              slipFormLine(10) == 16);

inline constexpr std::array<preview::FieldCaption, std::size(SlipColumns)> SlipCaptions = [] {
  std::array<preview::FieldCaption, std::size(SlipColumns)> captions{};
  for (std::size_t k = 0; k < captions.size(); ++k) {
    const SlipColumn& c = SlipColumns[k];
    const int cents = c.edit == SlipEdit::Text ? 0 : PrintedDecimals;
    captions[k] = {slipFormLine(c.line), c.column, c.width, c.caption, cents};
  }
  return captions;
}();
static_assert(preview::captionsAreSound(SlipCaptions, static_cast<int>(PrintLineWidth)));

}  // namespace t4
