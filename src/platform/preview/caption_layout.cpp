#include "platform/preview/caption_layout.h"

#include <algorithm>
#include <optional>

namespace t4::preview {
namespace {

// A caption below or above its field may be narrowed this far to keep clear of the next field;
// narrower, it would be hard to read.
constexpr double NarrowestScale = 0.9;

// One place a caption could take.
struct Candidate {
  CaptionPlace place;
  int line;
  double x;
};

class CaptionLayout {
 public:
  CaptionLayout(std::span<const FieldCaption> captions, const CaptionGrid& grid)
      : captions_(captions), grid_(grid) {}

  void place(std::size_t k, double width) {
    const std::vector<Candidate> all = candidates(k, width);
    for (const Candidate& c : all)
      if (fits(k, c, width, true)) return keep(c, width, width);
    for (const Candidate& c : all) {
      if (c.place != CaptionPlace::Below && c.place != CaptionPlace::Above) continue;
      const double narrowed = std::min(width, clearOfNext(k) - c.x);
      if (narrowed >= NarrowestScale * width && fits(k, c, narrowed, true))
        return keep(c, narrowed, width);
    }
    for (const Candidate& c : all)
      if (fits(k, c, width, false)) return keep(c, width, width);
    placed_.push_back(squeezed(k, width));
  }

  std::vector<PlacedCaption> result() && { return std::move(placed_); }

 private:
  void keep(const Candidate& c, double width, double fullWidth) {
    placed_.push_back({c.place, c.line, c.x, width, width / fullWidth});
  }

  double columnX(int column) const { return grid_.firstColumnX + (column - 1) * grid_.columnWidth; }
  double fieldLeft(const FieldCaption& f) const { return columnX(f.column); }
  double fieldRight(const FieldCaption& f) const { return columnX(f.column + f.width); }

  bool lineExists(int line) const { return line >= 1 && line <= grid_.formLines; }
  bool lineHasPrint(int line) const {
    return std::any_of(captions_.begin(), captions_.end(),
                       [&](const FieldCaption& f) { return f.formLine == line; });
  }

  std::vector<Candidate> candidates(std::size_t k, double width) const {
    const FieldCaption& f = captions_[k];
    const int below = f.formLine + 1;
    const int above = f.formLine - 1;
    std::vector<Candidate> out;
    if (lineExists(below) && !lineHasPrint(below))
      out.push_back({CaptionPlace::Below, below, fieldLeft(f)});
    // Above may also be beside the print of that line; below, never: a caption under a field
    // that stood among the print of the next line would read as that line's.
    if (lineExists(above)) out.push_back({CaptionPlace::Above, above, fieldLeft(f)});
    out.push_back({CaptionPlace::After, f.formLine, fieldRight(f) + grid_.gap});
    out.push_back({CaptionPlace::Before, f.formLine, fieldLeft(f) - grid_.gap - width});
    return out;
  }

  // The field after field k on its line, if any.
  std::optional<FieldCaption> nextOnLine(std::size_t k) const {
    if (k + 1 < captions_.size() && captions_[k + 1].formLine == captions_[k].formLine)
      return captions_[k + 1];
    return std::nullopt;
  }

  // The right end a caption below or above field k may reach and still stand clear of the
  // next field's positions.
  double clearOfNext(std::size_t k) const {
    const auto next = nextOnLine(k);
    return next ? fieldLeft(*next) - grid_.gap : grid_.pageWidth - grid_.gap;
  }

  bool fits(std::size_t k, const Candidate& c, double width, bool keepClearOfNext) const {
    const double left = c.x - grid_.gap;
    const double right = c.x + width + grid_.gap;
    if (left < 0 || right > grid_.pageWidth) return false;
    const bool overOrUnder = c.place == CaptionPlace::Below || c.place == CaptionPlace::Above;
    if (keepClearOfNext && overOrUnder && c.x + width > clearOfNext(k)) return false;
    for (const FieldCaption& f : captions_)
      if (f.formLine == c.line && fieldLeft(f) < right && left < fieldRight(f)) return false;
    for (const PlacedCaption& p : placed_)
      if (p.line == c.line && p.x < right && left < p.x + p.width) return false;
    return true;
  }

  // Below (or above) the field, as wide as the room up to the next field or the next caption.
  PlacedCaption squeezed(std::size_t k, double width) const {
    const FieldCaption& f = captions_[k];
    const int line = lineExists(f.formLine + 1) ? f.formLine + 1 : f.formLine - 1;
    const CaptionPlace place = line > f.formLine ? CaptionPlace::Below : CaptionPlace::Above;
    double end = clearOfNext(k);
    for (const PlacedCaption& p : placed_)
      if (p.line == line && p.x > fieldLeft(f)) end = std::min(end, p.x - grid_.gap);
    const double room = std::max(end - fieldLeft(f), 1.0);
    const double scale = std::min(1.0, room / width);
    return {place, line, fieldLeft(f), width * scale, scale};
  }

  std::span<const FieldCaption> captions_;
  CaptionGrid grid_;
  std::vector<PlacedCaption> placed_;
};

}  // namespace

std::vector<PlacedCaption> layOutCaptions(std::span<const FieldCaption> captions,
                                          std::span<const double> widths, const CaptionGrid& grid) {
  CaptionLayout layout(captions, grid);
  for (std::size_t k = 0; k < captions.size(); ++k) layout.place(k, widths[k]);
  return std::move(layout).result();
}

}  // namespace t4::preview
