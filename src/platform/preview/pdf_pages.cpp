#include "platform/preview/pdf_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <span>
#include <string>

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

inline constexpr const char* PrintFont = "DejaVu Sans Mono";
inline constexpr const char* CaptionFont = "DejaVu Sans";
// 7 points: readable at 100% zoom, and every slip caption fits beside its field at full size.
inline constexpr double CaptionSize = 7.0;
// Between a caption's text box (its font's ascent and descent) and the text box of the printed
// line it is next to.
inline constexpr double CaptionClearance = 0.5;
inline constexpr double CaptionGap = 3.0;  // beside a caption: fields, captions, the edge
inline constexpr double CaptionGrey = 0.35;
inline constexpr double FieldGrey = 0.93;     // faint box over a field's print positions
inline constexpr double UnderlineDrop = 1.6;  // below the baseline
inline constexpr double UnderlineWidth = 0.6;
inline constexpr double MarkerSize = 5.0;  // the red triangle in the left margin

// The last page(s): the list of what could not be interpreted.
inline constexpr int NotesFormLength = DefaultFormLength;
inline constexpr int NotesPerPage = NotesFormLength - 4;
inline constexpr std::string_view NotesTitle = "Printer bytes not printed as sent";

struct Rgb {
  double r, g, b;
};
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
inline constexpr double DividerGrey = 0.55;
inline constexpr double DividerWidth = 0.5;

// The file is written in pieces of this size, not in the many small writes cairo makes.
inline constexpr std::size_t WriteSize = 1 << 16;

using FontOptions = std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)>;

// Text measured and drawn as the PDF has it: without hinting, so widths are those of the font.
void useUnhintedFonts(cairo_t* cr) {
  FontOptions fontOptions(cairo_font_options_create(), cairo_font_options_destroy);
  cairo_font_options_set_hint_metrics(fontOptions.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(fontOptions.get(), CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, fontOptions.get());
}

void selectFont(cairo_t* cr, const char* family, double size) {
  cairo_select_font_face(cr, family, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

// The full widths of the captions, in the caption font.
std::vector<double> captionWidths(cairo_t* cr, std::span<const FieldCaption> captions) {
  std::vector<double> widths;
  for (const FieldCaption& c : captions) {
    cairo_text_extents_t size;
    cairo_text_extents(cr, std::string(c.caption).c_str(), &size);
    widths.push_back(size.x_advance);
  }
  return widths;
}

bool continues(const Stroke& last, const Stroke& next) {
  return next.line == last.line && next.column == last.column + 1 &&
         next.uninterpreted == last.uninterpreted && next.underline == last.underline;
}

bool plain(const Stroke& stroke) {
  return !stroke.uninterpreted && !stroke.underline;
}

void setColour(cairo_t* cr, Rgb colour) {
  cairo_set_source_rgb(cr, colour.r, colour.g, colour.b);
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
// a recording that every captioned page shows: the file holds them once.
cairo_surface_t* captionSheet(std::span<const FieldCaption> all, const PrintMetrics& print) {
  const cairo_rectangle_t extents{0, 0, PaperWidth, SlipFormLength * LineHeight};
  cairo_surface_t* sheet = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  cairo_t* cr = cairo_create(sheet);
  useUnhintedFonts(cr);
  selectFont(cr, CaptionFont, CaptionSize);
  cairo_set_source_rgb(cr, FieldGrey, FieldGrey, FieldGrey);
  for (const FieldCaption& c : all)
    cairo_rectangle(cr, columnX(c.column), lineTop(c.formLine), c.width * ColumnWidth, LineHeight);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, DividerGrey, DividerGrey, DividerGrey);
  cairo_set_line_width(cr, DividerWidth);
  for (const FieldCaption& c : all) {
    if (c.centsColumns == 0) continue;
    const double x = columnX(c.column + c.width - c.centsColumns);
    cairo_move_to(cr, x, lineTop(c.formLine));
    cairo_line_to(cr, x, lineTop(c.formLine) + LineHeight);
  }
  cairo_stroke(cr);
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  const std::vector<PlacedCaption> places = slipCaptionLayout(all);
  cairo_set_source_rgb(cr, CaptionGrey, CaptionGrey, CaptionGrey);
  for (std::size_t k = 0; k < all.size(); ++k) {
    const PlacedCaption& at = places[k];
    cairo_save(cr);
    cairo_translate(cr, at.x, captionBaseline(at, print, font.ascent, font.descent));
    cairo_scale(cr, at.scale, 1.0);
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, std::string(all[k].caption).c_str());
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  return sheet;
}

}  // namespace

class PdfDocument::Painter {
 public:
  Painter(files::OutputFile& out, PreviewOptions options) : out_(out), options_(options) {
    buffer_.reserve(WriteSize);
    surface_ = cairo_pdf_surface_create_for_stream(writeOut, this, PaperWidth,
                                                   DefaultFormLength * LineHeight);
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, "T4 printer output");
    cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_CREATOR, "t4slips");
    cr_ = cairo_create(surface_);
    useUnhintedFonts(cr_);
    setUpPrintFont();
    if (!options_.slipCaptions.empty()) captions_ = captionSheet(options_.slipCaptions, print_);
  }
  ~Painter() {
    discarding_ = true;
    if (captions_) cairo_surface_destroy(captions_);
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
  }
  Painter(const Painter&) = delete;
  Painter& operator=(const Painter&) = delete;

  // `notes` are those of this page.
  void form(const Page& page, std::span<const PrinterNote> notes) {
    if (failed_) return;
    cairo_pdf_surface_set_size(surface_, PaperWidth, page.formLength * LineHeight);
    if (captions_ && page.formLength == SlipFormLength && !page.strokes.empty()) {
      cairo_set_source_surface(cr_, captions_, 0, 0);
      cairo_paint(cr_);
    }
    strokes(page.strokes);
    for (const PrinterNote& note : notes) marginMarker(note.line);
    showPage();
  }

  std::string finish(std::span<const PrinterNote> notes, std::size_t noteCount) {
    notesPages(notes, noteCount);
    cairo_surface_finish(surface_);
    flush();
    const cairo_status_t status = cairo_surface_status(surface_);
    return status == CAIRO_STATUS_SUCCESS ? std::string() : cairo_status_to_string(status);
  }

  std::size_t pagesDrawn() const { return pagesDrawn_; }
  bool writeFailed() const { return failed_; }

 private:
  files::OutputFile& out_;
  PreviewOptions options_;
  std::string buffer_;  // what cairo wrote that is not yet in out_
  bool failed_ = false;
  bool discarding_ = false;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  cairo_surface_t* captions_ = nullptr;  // the caption sheet, when captions are drawn
  PrintMetrics print_;
  struct Glyph {
    unsigned long index = 0;
    double advance = 0;
  };
  std::array<Glyph, 256> glyphs_{};  // of each code page 437 code, in the print font
  Glyph nulMarker_;                  // of an uninterpreted code 0
  std::vector<cairo_glyph_t> run_;   // glyphs waiting to be drawn
  std::size_t pagesDrawn_ = 0;

  static cairo_status_t writeOut(void* closure, const unsigned char* data, unsigned int length) {
    auto* painter = static_cast<Painter*>(closure);
    if (painter->discarding_) return CAIRO_STATUS_SUCCESS;
    painter->buffer_.append(reinterpret_cast<const char*>(data), length);
    if (painter->buffer_.size() >= WriteSize) painter->flush();
    return painter->failed_ ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
  }
  void flush() {
    if (!failed_ && !out_.write(buffer_)) failed_ = true;
    buffer_.clear();
  }

  void showPage() {
    cairo_show_page(cr_);
    ++pagesDrawn_;
  }

  // The print font, sized for 10 characters to the inch, and the glyph of every code.
  void setUpPrintFont() {
    selectFont(cr_, PrintFont, 1.0);
    cairo_text_extents_t em;
    cairo_text_extents(cr_, "0", &em);
    cairo_set_font_size(cr_, ColumnWidth / em.x_advance);
    cairo_text_extents_t ink;
    cairo_text_extents(cr_, "Hg", &ink);  // capital height to descender depth
    print_.baseline = (LineHeight - ink.height) / 2 - ink.y_bearing;
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    print_.boxTop = print_.baseline - font.ascent;
    print_.boxBottom = print_.baseline + font.descent;
    cairo_scaled_font_t* scaled = cairo_get_scaled_font(cr_);
    for (std::size_t code = 0; code < glyphs_.size(); ++code)
      glyphs_[code] = glyphOf(scaled, cp437ToUnicode(static_cast<unsigned char>(code)));
    nulMarker_ = glyphOf(scaled, strokeGlyph(Stroke{1, 1, 0, true, false}));
  }
  static Glyph glyphOf(cairo_scaled_font_t* font, char32_t character) {
    std::string utf8;
    appendUtf8(utf8, character);
    cairo_glyph_t* glyphs = nullptr;
    int count = 0;
    Glyph glyph;
    if (cairo_scaled_font_text_to_glyphs(font, 0, 0, utf8.data(), static_cast<int>(utf8.size()),
                                         &glyphs, &count, nullptr, nullptr,
                                         nullptr) == CAIRO_STATUS_SUCCESS &&
        count == 1) {
      glyph.index = glyphs[0].index;
      cairo_text_extents_t extents;
      cairo_scaled_font_glyph_extents(font, glyphs, 1, &extents);
      glyph.advance = extents.x_advance;
    }
    cairo_glyph_free(glyphs);
    return glyph;
  }
  const Glyph& glyphOf(const Stroke& stroke) const {
    return stroke.uninterpreted && stroke.code == 0 ? nulMarker_ : glyphs_[stroke.code];
  }

  // The glyphs of a run of neighbouring strokes, placed as the text of the run would be: from
  // the start of its first position (as a path point, to 1/256 of a point), one advance after
  // another.
  void place(std::span<const Stroke> run) {
    double x = onPathGrid(columnX(run.front().column));
    const double y = onPathGrid(lineTop(run.front().line) + print_.baseline);
    for (const Stroke& stroke : run) {
      const Glyph& glyph = glyphOf(stroke);
      run_.push_back({glyph.index, x, y});
      x += glyph.advance;
    }
  }
  // Cairo keeps the current point in 24.8 fixed point, rounded to the nearest.
  static double onPathGrid(double v) { return std::nearbyint(v * 256) / 256; }

  // The strokes in the order struck, so that later layers go over earlier, in runs of
  // neighbours alike: the plain runs drawn together in ink as long as nothing else comes
  // between, the others (uninterpreted, underlined) each on its own.
  void strokes(const std::vector<Stroke>& all) {
    const std::span<const Stroke> strokes(all);
    for (std::size_t k = 0; k < strokes.size();) {
      std::size_t end = k + 1;
      while (end < strokes.size() && continues(strokes[end - 1], strokes[end])) ++end;
      const std::span<const Stroke> run = strokes.subspan(k, end - k);
      if (plain(run.front())) {
        place(run);
      } else {
        drawInk();
        markedRun(run);
      }
      k = end;
    }
    drawInk();
  }

  void drawInk() {
    if (run_.empty()) return;
    setColour(cr_, Ink);
    cairo_show_glyphs(cr_, run_.data(), static_cast<int>(run_.size()));
    run_.clear();
  }

  void markedRun(std::span<const Stroke> run) {
    const Stroke& first = run.front();
    double x = columnX(first.column);
    double width = run.size() * ColumnWidth;
    if (first.uninterpreted) {
      cairo_set_source_rgba(cr_, Uninterpreted.r, Uninterpreted.g, Uninterpreted.b,
                            UninterpretedTint);
      cairo_rectangle(cr_, x, lineTop(first.line), width, LineHeight);
      cairo_fill(cr_);
    }
    setColour(cr_, first.uninterpreted ? Uninterpreted : Ink);
    place(run);
    cairo_show_glyphs(cr_, run_.data(), static_cast<int>(run_.size()));
    run_.clear();
    if (first.underline) {
      double y = lineTop(first.line) + print_.baseline + UnderlineDrop;
      cairo_set_line_width(cr_, UnderlineWidth);
      cairo_move_to(cr_, x, y);
      cairo_line_to(cr_, x + width, y);
      cairo_stroke(cr_);
    }
  }

  void marginMarker(int line) {
    double middle = lineTop(line) + LineHeight / 2;
    double tip = LeftMargin - 1;
    setColour(cr_, Uninterpreted);
    cairo_move_to(cr_, tip, middle);
    cairo_line_to(cr_, tip - MarkerSize, middle - MarkerSize / 2);
    cairo_line_to(cr_, tip - MarkerSize, middle + MarkerSize / 2);
    cairo_close_path(cr_);
    cairo_fill(cr_);
  }

  void text(int line, int column, const std::string& utf8) {
    cairo_move_to(cr_, columnX(column), lineTop(line) + print_.baseline);
    cairo_show_text(cr_, utf8.c_str());
  }

  // The list of what could not be interpreted, when anything could not.
  void notesPages(std::span<const PrinterNote> notes, std::size_t noteCount) {
    std::vector<std::string> lines;
    for (const PrinterNote& note : notes) lines.push_back(describe(note));
    if (noteCount > notes.size())
      lines.push_back("and " + std::to_string(noteCount - notes.size()) + " more");
    for (std::size_t first = 0; first < lines.size(); first += NotesPerPage) {
      cairo_pdf_surface_set_size(surface_, PaperWidth, NotesFormLength * LineHeight);
      setColour(cr_, Ink);
      text(1, 1, std::string(NotesTitle) + " (" + std::to_string(noteCount) + "):");
      std::size_t last = std::min(lines.size(), first + NotesPerPage);
      for (std::size_t k = first; k < last; ++k) text(static_cast<int>(k - first) + 3, 1, lines[k]);
      showPage();
    }
  }
};

std::vector<PlacedCaption> slipCaptionLayout(std::span<const FieldCaption> captions) {
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
  cairo_t* cr = cairo_create(surface);
  useUnhintedFonts(cr);
  selectFont(cr, CaptionFont, CaptionSize);
  const std::vector<double> widths = captionWidths(cr, captions);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return layOutCaptions(captions, widths, SlipCaptionGrid);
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
