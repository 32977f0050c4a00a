#include "platform/preview/pdf_pages.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "platform/pdf/pdf_document.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace t4::preview {
namespace {

// Paper and print geometry, in PDF points.
inline constexpr double PointsPerInch = 72.0;
inline constexpr double PaperWidth = 8.5 * PointsPerInch;
inline constexpr double ColumnWidth = PointsPerInch / CharactersPerInch;  // 7.2
inline constexpr double LineHeight = PointsPerInch / LinesPerInch;        // 12
inline constexpr double LeftMargin = (PaperWidth - FormColumns * ColumnWidth) / 2;
static_assert(LeftMargin > 0);

// The print in DejaVu Sans Mono, the captions in DejaVu Sans.
const pdf::Font& printFont() {
  return pdf::Font::sansMono();
}
const pdf::Font& captionFont() {
  return pdf::Font::sans();
}
// 7 points: readable at 100% zoom, and every slip caption fits beside its field at full size.
inline constexpr double CaptionSize = 7.0;
// Between a caption's text box (its font's ascent and descent) and the text box of the printed
// line it is next to.
inline constexpr double CaptionClearance = 0.5;
inline constexpr double CaptionGap = 3.0;  // beside a caption: fields, captions, the edge
inline constexpr double UnderlineDrop = 1.6;  // below the baseline
inline constexpr double UnderlineWidth = 0.6;
inline constexpr double MarkerSize = 5.0;  // the red triangle in the left margin
// Plain runs of a line this many positions apart at most are drawn as one text, the positions
// between them as spaces: fewer bytes than placing the next run anew.
inline constexpr int JoinedGap = 16;

// The last page(s): the list of what could not be interpreted.
inline constexpr int NotesFormLength = DefaultFormLength;
inline constexpr int NotesPerPage = NotesFormLength - 4;
inline constexpr std::string_view NotesTitle = "Printer bytes not printed as sent";

using pdf::Rgb;
inline constexpr Rgb Ink{0, 0, 0};
inline constexpr Rgb Uninterpreted{0.8, 0, 0};
inline constexpr double UninterpretedTint = 0.18;  // alpha of the red box behind it

double columnX(int column) {
  return LeftMargin + (column - 1) * ColumnWidth;
}
double lineTop(int line) {
  return (line - 1) * LineHeight;
}

constexpr CaptionGrid SlipCaptionGrid{PaperWidth, LeftMargin, ColumnWidth, SlipFormLength,
                                      CaptionGap};

// The box of an amount: a thin line before its cents, where the point would be.
inline constexpr Rgb FieldBox{0.93, 0.93, 0.93};  // faint box over a field's print positions
inline constexpr Rgb Divider{0.55, 0.55, 0.55};
inline constexpr Rgb CaptionInk{0.35, 0.35, 0.35};
inline constexpr double DividerWidth = 0.5;

// The full widths of the captions, in the caption font.
std::vector<double> captionWidths(std::span<const FieldCaption> captions) {
  std::vector<double> widths;
  for (const FieldCaption& c : captions)
    widths.push_back(captionFont().width(c.caption) * CaptionSize);
  return widths;
}

bool continues(const Stroke& last, const Stroke& next) {
  return next.line == last.line && next.column == last.column + 1 &&
         next.uninterpreted == last.uninterpreted && next.underline == last.underline;
}

bool plain(const Stroke& stroke) {
  return !stroke.uninterpreted && !stroke.underline;
}

// Where the print stands in its line, from the line's top: the baseline, and the text box (the
// font's ascent and descent about the baseline), which reaches a little above the line.
struct PrintMetrics {
  double baseline = 0;
  double boxTop = 0;
  double boxBottom = 0;
};

// Below or above its field, a caption keeps close to it, its text box just clear of the text
// box of the field's line (which the print's accents and descenders stay within). Beside its
// field, it stands on the printed line's baseline.
double captionBaseline(const PlacedCaption& at, const PrintMetrics& print, double ascent,
                       double descent) {
  switch (at.place) {
    case CaptionPlace::Below:
      return lineTop(at.line) + (print.boxBottom - LineHeight) + CaptionClearance + ascent;
    case CaptionPlace::Above:
      return lineTop(at.line) + (LineHeight + print.boxTop) - CaptionClearance - descent;
    case CaptionPlace::After:
    case CaptionPlace::Before:
      break;
  }
  return lineTop(at.line) + print.baseline;
}

// The faint field boxes of a slip form with their cents dividers and captions, drawn once into
// a form that every captioned page shows: the file holds them once.
void drawCaptionSheet(pdf::Content& sheet, pdf::FontId font, std::span<const FieldCaption> all,
                      const PrintMetrics& print) {
  sheet.fillColour(FieldBox);
  for (const FieldCaption& c : all)
    sheet.rectangle(columnX(c.column), lineTop(c.formLine), c.width * ColumnWidth, LineHeight);
  sheet.fill();
  sheet.strokeColour(Divider);
  sheet.lineWidth(DividerWidth);
  for (const FieldCaption& c : all) {
    if (c.centsColumns == 0) continue;
    const double x = columnX(c.column + c.width - c.centsColumns);
    sheet.moveTo(x, lineTop(c.formLine));
    sheet.lineTo(x, lineTop(c.formLine) + LineHeight);
  }
  sheet.stroke();
  const double ascent = captionFont().ascent() * CaptionSize;
  const double descent = captionFont().descent() * CaptionSize;
  const std::vector<PlacedCaption> places = slipCaptionLayout(all);
  sheet.fillColour(CaptionInk);
  for (std::size_t k = 0; k < all.size(); ++k) {
    const PlacedCaption& at = places[k];
    sheet.text(font, CaptionSize, at.x, captionBaseline(at, print, ascent, descent),
               captionFont().glyphs(all[k].caption), at.scale);
  }
}

}  // namespace

class PdfDocument::Painter {
 public:
  Painter(files::OutputFile& out, PreviewOptions options)
      : document_(out, {"T4 printer output", "t4slips"}),
        printFont_(document_.font(printFont())) {
    setUpPrintFont();
    if (!options.slipCaptions.empty()) {
      pdf::Content sheet;
      drawCaptionSheet(sheet, document_.font(captionFont()), options.slipCaptions, print_);
      captions_ = document_.form(PaperWidth, SlipFormLength * LineHeight, sheet);
      captioned_ = true;
    }
  }

  // `notes` are those of this page.
  void form(const Page& page, std::span<const PrinterNote> notes) {
    if (document_.writeFailed()) return;
    if (captioned_ && page.formLength == SlipFormLength && !page.strokes.empty())
      page_.form(captions_);
    strokes(page.strokes);
    for (const PrinterNote& note : notes) marginMarker(note.line);
    showPage(page.formLength);
  }

  std::string finish(std::span<const PrinterNote> notes, std::size_t noteCount) {
    notesPages(notes, noteCount);
    return document_.finish();
  }

  std::size_t pagesDrawn() const { return document_.pages(); }
  bool writeFailed() const { return document_.writeFailed(); }

 private:
  pdf::Document document_;
  pdf::FontId printFont_;
  pdf::FormId captions_{0};
  bool captioned_ = false;
  pdf::Content page_;  // the page being drawn
  const Rgb* colour_ = nullptr;  // the fill colour set on it, when known
  PrintMetrics print_;
  double printSize_ = 0;
  std::array<pdf::Glyph, 256> glyphs_{};  // of each code page 437 code, in the print font
  pdf::Glyph nulMarker_ = 0;              // of an uninterpreted code 0
  std::vector<pdf::Glyph> run_;           // the glyphs of the text being made, reused
  int textLine_ = 0;                      // where it starts
  int textColumn_ = 0;
  int textEnd_ = 0;  // the position after it

  void showPage(int formLength) {
    document_.page(PaperWidth, formLength * LineHeight, page_);
    colour_ = nullptr;
  }

  void setColour(const Rgb& colour) {
    if (colour_ == &colour) return;
    page_.fillColour(colour);
    colour_ = &colour;
  }

  // The print font, sized for 10 characters to the inch, and the glyph of every code.
  void setUpPrintFont() {
    const pdf::Font& font = printFont();
    printSize_ = ColumnWidth / font.advance(font.glyph(U'0'));
    // The ink from capital height to descender depth.
    const pdf::GlyphInk capital = font.ink(font.glyph(U'H'));
    const pdf::GlyphInk descender = font.ink(font.glyph(U'g'));
    const double top = std::max(capital.top, descender.top) * printSize_;
    const double bottom = std::min(capital.bottom, descender.bottom) * printSize_;
    print_.baseline = (LineHeight - (top - bottom)) / 2 + top;
    print_.boxTop = print_.baseline - font.ascent() * printSize_;
    print_.boxBottom = print_.baseline + font.descent() * printSize_;
    for (std::size_t code = 0; code < glyphs_.size(); ++code)
      glyphs_[code] = font.glyph(cp437ToUnicode(static_cast<unsigned char>(code)));
    nulMarker_ = font.glyph(strokeGlyph(Stroke{1, 1, 0, true, false}));
  }
  pdf::Glyph glyphOf(const Stroke& stroke) const {
    return stroke.uninterpreted && stroke.code == 0 ? nulMarker_ : glyphs_[stroke.code];
  }

  // The glyphs of a run of neighbouring strokes, from the start of its first position, one
  // advance after another (the print font's advance is the width of a position).
  void place(std::span<const Stroke> run) {
    run_.clear();
    for (const Stroke& stroke : run) run_.push_back(glyphOf(stroke));
    page_.text(printFont_, printSize_, columnX(run.front().column),
               lineTop(run.front().line) + print_.baseline, run_);
    run_.clear();
  }

  // The strokes in the order struck, so that later layers go over earlier, in runs of
  // neighbours alike: the plain runs in ink, those of a line that follow each other from left
  // to right as one text (the positions between them as spaces), the others (uninterpreted,
  // underlined) each with its marks.
  void strokes(const std::vector<Stroke>& all) {
    const std::span<const Stroke> strokes(all);
    for (std::size_t k = 0; k < strokes.size();) {
      std::size_t end = k + 1;
      while (end < strokes.size() && continues(strokes[end - 1], strokes[end])) ++end;
      const std::span<const Stroke> run = strokes.subspan(k, end - k);
      if (plain(run.front())) {
        addPlain(run);
      } else {
        drawPlain();
        markedRun(run);
      }
      k = end;
    }
    drawPlain();
  }

  // A plain run joins the text of the plain runs before it when it follows them on their line,
  // after a few positions at most.
  void addPlain(std::span<const Stroke> run) {
    const Stroke& first = run.front();
    const bool follows = !run_.empty() && first.line == textLine_ && first.column >= textEnd_ &&
                         first.column - textEnd_ <= JoinedGap;
    if (!follows) {
      drawPlain();
      textLine_ = first.line;
      textColumn_ = first.column;
    } else {
      run_.insert(run_.end(), static_cast<std::size_t>(first.column - textEnd_), glyphs_[' ']);
    }
    for (const Stroke& stroke : run) run_.push_back(glyphOf(stroke));
    textEnd_ = first.column + static_cast<int>(run.size());
  }

  void drawPlain() {
    if (run_.empty()) return;
    setColour(Ink);
    page_.text(printFont_, printSize_, columnX(textColumn_), lineTop(textLine_) + print_.baseline,
               run_);
    run_.clear();
  }

  void markedRun(std::span<const Stroke> run) {
    const Stroke& first = run.front();
    const double x = columnX(first.column);
    const double width = run.size() * ColumnWidth;
    if (first.uninterpreted) {
      page_.save();
      page_.fillAlpha(UninterpretedTint);
      page_.fillColour(Uninterpreted);
      page_.rectangle(x, lineTop(first.line), width, LineHeight);
      page_.fill();
      page_.restore();
      colour_ = nullptr;
    }
    const Rgb& colour = first.uninterpreted ? Uninterpreted : Ink;
    setColour(colour);
    place(run);
    if (first.underline) {
      const double y = lineTop(first.line) + print_.baseline + UnderlineDrop;
      page_.strokeColour(colour);
      page_.lineWidth(UnderlineWidth);
      page_.moveTo(x, y);
      page_.lineTo(x + width, y);
      page_.stroke();
    }
  }

  void marginMarker(int line) {
    const double middle = lineTop(line) + LineHeight / 2;
    const double tip = LeftMargin - 1;
    setColour(Uninterpreted);
    page_.moveTo(tip, middle);
    page_.lineTo(tip - MarkerSize, middle - MarkerSize / 2);
    page_.lineTo(tip - MarkerSize, middle + MarkerSize / 2);
    page_.closePath();
    page_.fill();
  }

  void text(int line, int column, const std::string& utf8) {
    page_.text(printFont_, printSize_, columnX(column), lineTop(line) + print_.baseline,
               printFont().glyphs(utf8));
  }

  // The list of what could not be interpreted, when anything could not.
  void notesPages(std::span<const PrinterNote> notes, std::size_t noteCount) {
    std::vector<std::string> lines;
    for (const PrinterNote& note : notes) lines.push_back(describe(note));
    if (noteCount > notes.size())
      lines.push_back("and " + std::to_string(noteCount - notes.size()) + " more");
    for (std::size_t first = 0; first < lines.size(); first += NotesPerPage) {
      setColour(Ink);
      text(1, 1, std::string(NotesTitle) + " (" + std::to_string(noteCount) + "):");
      std::size_t last = std::min(lines.size(), first + NotesPerPage);
      for (std::size_t k = first; k < last; ++k) text(static_cast<int>(k - first) + 3, 1, lines[k]);
      showPage(NotesFormLength);
    }
  }
};

std::vector<PlacedCaption> slipCaptionLayout(std::span<const FieldCaption> captions) {
  return layOutCaptions(captions, captionWidths(captions), SlipCaptionGrid);
}

PdfDocument::PdfDocument(files::OutputFile& out, PreviewOptions options)
    : painter_(std::make_unique<Painter>(out, options)) {}
PdfDocument::~PdfDocument() = default;

void PdfDocument::form(const Page& page, std::span<const PrinterNote> notes) {
  painter_->form(page, notes);
}
std::string PdfDocument::finish(std::span<const PrinterNote> notes, std::size_t noteCount) {
  return painter_->finish(notes, noteCount);
}
std::size_t PdfDocument::pagesDrawn() const {
  return painter_->pagesDrawn();
}
bool PdfDocument::writeFailed() const {
  return painter_->writeFailed();
}

}  // namespace t4::preview
