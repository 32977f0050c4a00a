// Where the captions of a form's fields stand: each beside its own field, clear of every printed
// field and of the other captions, at full size wherever the form leaves room for it.
#pragma once

#include <span>
#include <vector>

#include "platform/preview/field_caption.h"

namespace t4::preview {

// The page the captions go on; lengths in points.
struct CaptionGrid {
  double pageWidth;
  double firstColumnX;  // left edge of print position 1
  double columnWidth;
  int formLines;
  double gap;  // the least room between a caption and a field, a caption or the paper's edge
};

// Where a caption stands beside its field.
enum class CaptionPlace {
  Below,   // in the line below, from the field's first position on
  Above,   // in the line above, from the field's first position on
  After,   // on the field's own line, after its last position
  Before,  // on the field's own line, before its first position (into the margin)
};

struct PlacedCaption {
  CaptionPlace place;
  int line;      // the form line it stands in
  double x;      // its left end
  double width;  // as drawn
  double scale;  // 1 at full size; less when squeezed into the room it has
};

// Places the captions in table order; `widths` are their full widths, in the same order. Each
// caption takes the first of these places where it fits without touching a printed field, a
// caption placed before it or the paper's edge: below its field in a line without print, above
// it (beside any print of that line), after it on its line, before it. Below and above, it keeps
// clear of the positions of the next field on its field's line, narrowed to 90% if need be;
// only when that leaves it no place does it reach under the next field. A caption that fits
// nowhere is squeezed into the room it has below (or above) its field.
std::vector<PlacedCaption> layOutCaptions(std::span<const FieldCaption> captions,
                                          std::span<const double> widths, const CaptionGrid& grid);

}  // namespace t4::preview
