#include "platform/preview/employee_copy.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace t4::preview {
namespace {

// US letter, in PDF points, and the frame the page is drawn in.
inline constexpr double PointsPerInch = 72.0;
inline constexpr double PageWidth = 8.5 * PointsPerInch;
inline constexpr double PageHeight = 11.0 * PointsPerInch;
inline constexpr double Margin = 0.75 * PointsPerInch;
inline constexpr double FrameWidth = PageWidth - 2 * Margin;
inline constexpr double FrameRight = PageWidth - Margin;

inline constexpr const char* Face = "DejaVu Sans";

// Sizes of the texts, in points.
inline constexpr double TitleSize = 18;
inline constexpr double FormSize = 28;
inline constexpr double SubtitleSize = 10;
inline constexpr double HeadingSize = 7.5;  // a party's or a section's heading, in capitals
inline constexpr double NameSize = 12;
inline constexpr double LineSize = 10;
inline constexpr double LabelSize = 7.5;
inline constexpr double FactSize = 10.5;
inline constexpr double ValueSize = 14;
inline constexpr double FooterSize = 8;

// The heading band.
inline constexpr double TitleBaseline = 20;  // below the top margin
inline constexpr double FormBaseline = 24;
inline constexpr double SubtitleBaseline = 37;
inline constexpr double RuleBelow = 48;
inline constexpr double RuleWidth = 1.2;
inline constexpr double AfterHeading = 16;

// The two party boxes, side by side.
inline constexpr double PartyGap = 12;
inline constexpr double PartyWidth = (FrameWidth - PartyGap) / 2;
inline constexpr double Padding = 10;
inline constexpr double PartyHeadingRow = 14;
inline constexpr double NameRow = 19;
inline constexpr double LineRow = 13.5;
inline constexpr double BeforeFacts = 7;
inline constexpr double FactRow = 16;
inline constexpr double BoxLineWidth = 0.8;

// The boxes of a section, three to a row.
inline constexpr int BoxesPerRow = 3;
inline constexpr double BoxGap = 12;
inline constexpr double BoxWidth = (FrameWidth - (BoxesPerRow - 1) * BoxGap) / BoxesPerRow;
inline constexpr double BoxHeight = 38;
inline constexpr double RowGap = 9;
inline constexpr double BoxLabelBaseline = 12;
inline constexpr double BoxValueBaseline = 30;
inline constexpr double BoxPadding = 8;
inline constexpr double SectionHeadingRow = 15;
inline constexpr double AfterSection = 14;
inline constexpr double SectionRuleWidth = 0.5;

inline constexpr double FooterRow = 11;

struct Rgb {
  double r, g, b;
};
inline constexpr Rgb Ink{0.08, 0.08, 0.1};
inline constexpr Rgb Quiet{0.38, 0.4, 0.44};      // headings, labels, the footer
inline constexpr Rgb Frame{0.62, 0.64, 0.68};     // lines round the party boxes
inline constexpr Rgb BoxFill{0.945, 0.95, 0.96};  // the amount boxes

std::string capitals(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

class CopyPainter {
 public:
  explicit CopyPainter(cairo_surface_t* surface) : cr_(cairo_create(surface)) {
    using FontOptions =
        std::unique_ptr<cairo_font_options_t, decltype(&cairo_font_options_destroy)>;
    FontOptions options(cairo_font_options_create(), cairo_font_options_destroy);
    cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr_, options.get());
  }
  ~CopyPainter() { cairo_destroy(cr_); }
  CopyPainter(const CopyPainter&) = delete;
  CopyPainter& operator=(const CopyPainter&) = delete;

  void page(const EmployeeCopyPage& page) {
    double top = heading(page, Margin);
    top = parties(page.employer, page.employee, top);
    for (const CopySection& section : page.sections)
      if (!section.boxes.empty()) top = boxes(section, top);
    footer(page.footer);
    cairo_show_page(cr_);
  }

 private:
  cairo_t* cr_;

  void colour(Rgb c) { cairo_set_source_rgb(cr_, c.r, c.g, c.b); }
  void font(double size, bool bold) {
    cairo_select_font_face(cr_, Face, CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr_, size);
  }
  double widthOf(const std::string& text) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr_, text.c_str(), &extents);
    return extents.x_advance;
  }
  // Sets the font at `size`, or smaller so that `text` is no wider than `room`.
  void fittedFont(const std::string& text, double size, bool bold, double room) {
    font(size, bold);
    const double width = widthOf(text);
    if (width > room) font(size * room / width, bold);
  }
  void show(double x, double baseline, const std::string& text) {
    cairo_move_to(cr_, x, baseline);
    cairo_show_text(cr_, text.c_str());
  }
  void showRight(double right, double baseline, const std::string& text) {
    show(right - widthOf(text), baseline, text);
  }
  void rule(double x, double y, double width, double thickness, Rgb c) {
    colour(c);
    cairo_set_line_width(cr_, thickness);
    cairo_move_to(cr_, x, y);
    cairo_line_to(cr_, x + width, y);
    cairo_stroke(cr_);
  }

  double heading(const EmployeeCopyPage& page, double top) {
    colour(Ink);
    font(FormSize, true);
    const double formWidth = widthOf(page.form);
    showRight(FrameRight, top + FormBaseline, page.form);
    fittedFont(page.title, TitleSize, true, FrameWidth - formWidth - PartyGap);
    show(Margin, top + TitleBaseline, page.title);
    colour(Quiet);
    fittedFont(page.subtitle, SubtitleSize, false, FrameWidth - formWidth - PartyGap);
    show(Margin, top + SubtitleBaseline, page.subtitle);
    rule(Margin, top + RuleBelow, FrameWidth, RuleWidth, Ink);
    return top + RuleBelow + AfterHeading;
  }

  static double partyHeight(const CopyParty& party) {
    return Padding + PartyHeadingRow + NameRow + LineRow * static_cast<double>(party.lines.size()) +
           BeforeFacts + FactRow * static_cast<double>(party.facts.size()) + Padding / 2;
  }

  double parties(const CopyParty& left, const CopyParty& right, double top) {
    const double height = std::max(partyHeight(left), partyHeight(right));
    party(left, Margin, top, height);
    party(right, Margin + PartyWidth + PartyGap, top, height);
    return top + height + AfterSection + SectionHeadingRow / 2;
  }

  void party(const CopyParty& party, double left, double top, double height) {
    colour(Frame);
    cairo_set_line_width(cr_, BoxLineWidth);
    cairo_rectangle(cr_, left, top, PartyWidth, height);
    cairo_stroke(cr_);
    const double x = left + Padding;
    const double room = PartyWidth - 2 * Padding;
    double y = top + Padding + HeadingSize;
    colour(Quiet);
    font(HeadingSize, true);
    show(x, y, capitals(party.heading));
    y += NameRow;
    colour(Ink);
    fittedFont(party.name, NameSize, true, room);
    show(x, y, party.name);
    for (const std::string& line : party.lines) {
      y += LineRow;
      fittedFont(line, LineSize, false, room);
      show(x, y, line);
    }
    // The facts stand at the foot of the box, so that both boxes have theirs on the same lines.
    y = top + height - Padding / 2 - FactRow * static_cast<double>(party.facts.size());
    for (const CopyBox& fact : party.facts) {
      y += FactRow;
      font(FactSize, true);
      const double valueWidth = std::min(widthOf(fact.value), room * 0.6);
      fittedFont(fact.value, FactSize, true, valueWidth);
      colour(Ink);
      showRight(left + PartyWidth - Padding, y, fact.value);
      colour(Quiet);
      fittedFont(fact.label, LabelSize + 0.5, false, room - valueWidth - Padding);
      show(x, y, fact.label);
    }
  }

  double boxes(const CopySection& section, double top) {
    colour(Quiet);
    font(HeadingSize, true);
    show(Margin, top, capitals(section.heading));
    rule(Margin, top + 4, FrameWidth, SectionRuleWidth, Frame);
    double rowTop = top + SectionHeadingRow - 4;
    for (std::size_t k = 0; k < section.boxes.size(); ++k) {
      const int column = static_cast<int>(k % BoxesPerRow);
      if (k != 0 && column == 0) rowTop += BoxHeight + RowGap;
      box(section.boxes[k], Margin + column * (BoxWidth + BoxGap), rowTop);
    }
    return rowTop + BoxHeight + AfterSection + SectionHeadingRow;
  }

  void box(const CopyBox& box, double left, double top) {
    colour(BoxFill);
    cairo_rectangle(cr_, left, top, BoxWidth, BoxHeight);
    cairo_fill(cr_);
    const double room = BoxWidth - 2 * BoxPadding;
    colour(Quiet);
    fittedFont(box.label, LabelSize, false, room);
    show(left + BoxPadding, top + BoxLabelBaseline, box.label);
    colour(Ink);
    fittedFont(box.value, ValueSize, true, room);
    if (box.amount)
      showRight(left + BoxWidth - BoxPadding, top + BoxValueBaseline, box.value);
    else
      show(left + BoxPadding, top + BoxValueBaseline, box.value);
  }

  void footer(const std::vector<std::string>& lines) {
    colour(Quiet);
    double y = PageHeight - Margin - FooterRow * static_cast<double>(lines.size()) + FooterRow;
    for (const std::string& line : lines) {
      fittedFont(line, FooterSize, false, FrameWidth);
      show(Margin, y, line);
      y += FooterRow;
    }
  }
};

// cairo hands the file over in hundreds of small pieces; a page is some tens of kilobytes, so it
// is kept whole and written with one call.
cairo_status_t keepBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void writeEmployeeCopy(const EmployeeCopyPage& page, files::OutputFile& out) {
  std::string bytes;
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(keepBytes, &bytes, PageWidth, PageHeight);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, page.documentTitle.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, page.creator.c_str());
  {
    CopyPainter painter(surface);
    painter.page(page);
  }
  cairo_surface_finish(surface);
  const cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) out.commit(cairo_status_to_string(status));
  if (!out.write(bytes)) out.commit();  // reports the write's cause
  out.commit();
}

}  // namespace t4::preview
