#include "platform/preview/pdf_pages.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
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

std::string utf8Of(const std::vector<const Stroke*>& run) {
  std::string text;
  for (const Stroke* stroke : run) appendUtf8(text, strokeGlyph(*stroke));
  return text;
}

bool continues(const Stroke& last, const Stroke& next) {
  return next.line == last.line && next.column == last.column + 1 &&
         next.uninterpreted == last.uninterpreted && next.underline == last.underline;
}

class PdfPainter {
 public:
  PdfPainter(cairo_surface_t* surface, PreviewOptions options)
      : surface_(surface), cr_(cairo_create(surface)), options_(options) {
    useUnhintedFonts(cr_);
    setPrintFont();
    if (!options_.slipCaptions.empty()) captionPlaces_ = slipCaptionLayout(options_.slipCaptions);
  }
  ~PdfPainter() { cairo_destroy(cr_); }
  PdfPainter(const PdfPainter&) = delete;
  PdfPainter& operator=(const PdfPainter&) = delete;

  // `notes` are those of this page.
  void form(const Page& page, std::span<const PrinterNote> notes) {
    cairo_pdf_surface_set_size(surface_, PaperWidth, page.formLength * LineHeight);
    if (!options_.slipCaptions.empty() && page.formLength == SlipFormLength &&
        !page.strokes.empty())
      captions();
    strokes(page.strokes);
    for (const PrinterNote& note : notes) marginMarker(note.line);
    cairo_show_page(cr_);
  }

  void notesPages(const std::vector<PrinterNote>& notes) {
    for (std::size_t first = 0; first < notes.size(); first += NotesPerPage) {
      cairo_pdf_surface_set_size(surface_, PaperWidth, NotesFormLength * LineHeight);
      setColour(Ink);
      text(1, 1, std::string(NotesTitle) + " (" + std::to_string(notes.size()) + "):");
      std::size_t last = std::min(notes.size(), first + NotesPerPage);
      for (std::size_t k = first; k < last; ++k)
        text(static_cast<int>(k - first) + 3, 1, describe(notes[k]));
      cairo_show_page(cr_);
    }
  }

 private:
  cairo_surface_t* surface_;
  cairo_t* cr_;
  PreviewOptions options_;
  std::vector<PlacedCaption> captionPlaces_;  // of options_.slipCaptions, in the same order
  double baseline_ = 0;                       // from the top of a line
  // The print's text box (the font's ascent and descent about the baseline), from the top of
  // its line; it reaches a little above the line.
  double printBoxTop_ = 0;
  double printBoxBottom_ = 0;

  void setPrintFont() {
    selectFont(cr_, PrintFont, 1.0);
    cairo_text_extents_t em;
    cairo_text_extents(cr_, "0", &em);
    cairo_set_font_size(cr_, ColumnWidth / em.x_advance);  // 10 characters to the inch
    cairo_text_extents_t ink;
    cairo_text_extents(cr_, "Hg", &ink);  // capital height to descender depth
    baseline_ = (LineHeight - ink.height) / 2 - ink.y_bearing;
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    printBoxTop_ = baseline_ - font.ascent;
    printBoxBottom_ = baseline_ + font.descent;
  }
  void setColour(Rgb colour) { cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b); }

  void text(int line, int column, const std::string& utf8) {
    cairo_move_to(cr_, columnX(column), lineTop(line) + baseline_);
    cairo_show_text(cr_, utf8.c_str());
  }

  // Runs of neighbouring strokes alike, in the order struck, so later layers go over earlier.
  void strokes(const std::vector<Stroke>& all) {
    std::vector<const Stroke*> run;
    for (const Stroke& stroke : all) {
      if (!run.empty() && !continues(*run.back(), stroke)) {
        strokeRun(run);
        run.clear();
      }
      run.push_back(&stroke);
    }
    if (!run.empty()) strokeRun(run);
  }

  void strokeRun(const std::vector<const Stroke*>& run) {
    const Stroke& first = *run.front();
    double x = columnX(first.column);
    double width = run.size() * ColumnWidth;
    if (first.uninterpreted) {
      cairo_set_source_rgba(cr_, Uninterpreted.r, Uninterpreted.g, Uninterpreted.b,
                            UninterpretedTint);
      cairo_rectangle(cr_, x, lineTop(first.line), width, LineHeight);
      cairo_fill(cr_);
    }
    setColour(first.uninterpreted ? Uninterpreted : Ink);
    text(first.line, first.column, utf8Of(run));
    if (first.underline) {
      double y = lineTop(first.line) + baseline_ + UnderlineDrop;
      cairo_set_line_width(cr_, UnderlineWidth);
      cairo_move_to(cr_, x, y);
      cairo_line_to(cr_, x + width, y);
      cairo_stroke(cr_);
    }
  }

  void marginMarker(int line) {
    double middle = lineTop(line) + LineHeight / 2;
    double tip = LeftMargin - 1;
    setColour(Uninterpreted);
    cairo_move_to(cr_, tip, middle);
    cairo_line_to(cr_, tip - MarkerSize, middle - MarkerSize / 2);
    cairo_line_to(cr_, tip - MarkerSize, middle + MarkerSize / 2);
    cairo_close_path(cr_);
    cairo_fill(cr_);
  }

  // Faint field boxes with their captions.
  void captions() {
    cairo_save(cr_);
    selectFont(cr_, CaptionFont, CaptionSize);
    cairo_font_extents_t font;
    cairo_font_extents(cr_, &font);
    const auto all = options_.slipCaptions;
    for (std::size_t k = 0; k < all.size(); ++k) {
      const FieldCaption& c = all[k];
      cairo_set_source_rgb(cr_, FieldGrey, FieldGrey, FieldGrey);
      cairo_rectangle(cr_, columnX(c.column), lineTop(c.formLine), c.width * ColumnWidth,
                      LineHeight);
      cairo_fill(cr_);
    }
    for (std::size_t k = 0; k < all.size(); ++k) {
      const PlacedCaption& at = captionPlaces_[k];
      caption(all[k].caption, at, captionBaseline(at, font.ascent, font.descent));
    }
    cairo_restore(cr_);
  }

  // Below or above its field, a caption keeps close to it, its text box just clear of the text
  // box of the field's line (which the print's accents and descenders stay within). Beside its
  // field, it stands on the printed line's baseline.
  double captionBaseline(const PlacedCaption& at, double ascent, double descent) const {
    switch (at.place) {
      case CaptionPlace::Below:
        return lineTop(at.line) + (printBoxBottom_ - LineHeight) + CaptionClearance + ascent;
      case CaptionPlace::Above:
        return lineTop(at.line) + (LineHeight + printBoxTop_) - CaptionClearance - descent;
      case CaptionPlace::After:
      case CaptionPlace::Before:
        break;
    }
    return lineTop(at.line) + baseline_;
  }

  void caption(std::string_view text, const PlacedCaption& at, double baseline) {
    cairo_save(cr_);
    cairo_translate(cr_, at.x, baseline);
    cairo_scale(cr_, at.scale, 1.0);
    cairo_set_source_rgb(cr_, CaptionGrey, CaptionGrey, CaptionGrey);
    cairo_move_to(cr_, 0, 0);
    cairo_show_text(cr_, std::string(text).c_str());
    cairo_restore(cr_);
  }
};

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
  auto* file = static_cast<files::OutputFile*>(closure);
  bool written = file->write(std::string_view(reinterpret_cast<const char*>(data), length));
  return written ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

void paint(cairo_surface_t* surface, const PrintedForms& forms, PreviewOptions options) {
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, "T4 printer output");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "t4slips");
  PdfPainter painter(surface, options);
  // The notes come in page order: each page takes the run of notes that is its own.
  auto notes = forms.notes.begin();
  for (std::size_t p = 0; p < forms.pages.size(); ++p) {
    auto first = notes;
    while (notes != forms.notes.end() && notes->page == p + 1) ++notes;
    painter.form(forms.pages[p], std::span<const PrinterNote>(first, notes));
  }
  painter.notesPages(forms.notes);
}

}  // namespace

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

void writePdfPages(const PrintedForms& forms, const std::filesystem::path& file,
                   PreviewOptions options) {
  files::OutputFile out(file, std::string(PreviewWhat));
  writePdfPages(forms, out, options);
}

void writePdfPages(const PrintedForms& forms, files::OutputFile& out, PreviewOptions options) {
  double firstHeight = forms.pages.front().formLength * LineHeight;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(writeToFile, &out, PaperWidth, firstHeight);
  paint(surface, forms, options);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  out.commit(status == CAIRO_STATUS_SUCCESS ? std::string_view{}
                                            : std::string_view(cairo_status_to_string(status)));
}

}  // namespace t4::preview
