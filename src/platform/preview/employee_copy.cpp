#include "platform/preview/employee_copy.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace t4::preview {
namespace {

// US letter, in PDF points, and the frame the page is drawn in.
inline constexpr double PointsPerInch = 72.0;
inline constexpr double PageWidth = 8.5 * PointsPerInch;
inline constexpr double PageHeight = 11.0 * PointsPerInch;
inline constexpr double Margin = 0.75 * PointsPerInch;    // left and right
inline constexpr double TopMargin = 0.6 * PointsPerInch;  // and bottom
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
inline constexpr double FactLabelSize = 8;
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

// The two party boxes, side by side. A name or an address line too long for its box is
// broken between words onto the next line.
inline constexpr double PartyGap = 12;
inline constexpr double PartyWidth = (FrameWidth - PartyGap) / 2;
inline constexpr double Padding = 10;
inline constexpr double PartyRoom = PartyWidth - 2 * Padding;
inline constexpr double PartyHeadingRow = 14;
inline constexpr double NameRow = 19;      // the first line of the name
inline constexpr double NameNextRow = 15;  // each further line of it
inline constexpr double LineRow = 13.5;
inline constexpr double BeforeFacts = 7;
inline constexpr double FactRow = 16;
inline constexpr double FactValueShare = 0.6;  // of the room, at the most
inline constexpr double BoxLineWidth = 0.8;
inline constexpr double AfterParties = 21;

// The boxes of a section, three to a row.
inline constexpr int BoxesPerRow = 3;
inline constexpr double BoxGap = 12;
inline constexpr double BoxWidth = (FrameWidth - (BoxesPerRow - 1) * BoxGap) / BoxesPerRow;
inline constexpr double BoxHeight = 36;
inline constexpr double RowGap = 8;
inline constexpr double BoxLabelBaseline = 12;
inline constexpr double BoxValueBaseline = 29;
inline constexpr double BoxPadding = 8;
inline constexpr double SectionRuleDrop = 4;  // below the heading's baseline
inline constexpr double SectionHeadingRow = 17;
inline constexpr double AfterSection = 20;
inline constexpr double SectionRuleWidth = 0.5;

inline constexpr double FooterRow = 11;
inline constexpr double BeforeFooter = 12;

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

// A party as drawn: its name and address broken into the lines that fit its box.
struct PartyLayout {
  std::vector<std::string> name;
  std::vector<std::string> lines;
  std::size_t facts = 0;

  double height() const {
    const double nameRows =
        NameRow + NameNextRow * static_cast<double>(name.empty() ? 0 : name.size() - 1);
    return Padding + PartyHeadingRow + nameRows + LineRow * static_cast<double>(lines.size()) +
           BeforeFacts + FactRow * static_cast<double>(facts) + Padding / 2;
  }
};

double sectionHeight(const CopySection& section) {
  if (section.boxes.empty()) return 0;
  const double rows = static_cast<double>((section.boxes.size() + BoxesPerRow - 1) / BoxesPerRow);
  return SectionHeadingRow + rows * BoxHeight + (rows - 1) * RowGap + AfterSection;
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

  // The heading, the parties and the sections from the top margin down, the footer at the foot
  // of the page; content that would run into the footer is drawn smaller, as a whole.
  void page(const EmployeeCopyPage& page) {
    const PartyLayout employer = layOut(page.employer);
    const PartyLayout employee = layOut(page.employee);
    const double partiesHeight = std::max(employer.height(), employee.height());
    double height = RuleBelow + AfterHeading + partiesHeight + AfterParties;
    for (const CopySection& section : page.sections) height += sectionHeight(section);
    const double footerTop =
        PageHeight - TopMargin - FooterRow * static_cast<double>(page.footer.size());
    const double room = footerTop - BeforeFooter - TopMargin;
    cairo_save(cr_);
    if (height > room) {
      const double scale = room / height;
      cairo_translate(cr_, PageWidth / 2, TopMargin);
      cairo_scale(cr_, scale, scale);
      cairo_translate(cr_, -PageWidth / 2, -TopMargin);
    }
    double top = heading(page, TopMargin);
    party(page.employer, employer, Margin, top, partiesHeight);
    party(page.employee, employee, Margin + PartyWidth + PartyGap, top, partiesHeight);
    top += partiesHeight + AfterParties;
    for (const CopySection& section : page.sections)
      if (!section.boxes.empty()) top = boxes(section, top);
    cairo_restore(cr_);
    footer(page.footer, footerTop);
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
  // `text` in lines no wider than `room` in the font set, broken between words; a word wider
  // than the room alone stays whole (it is drawn smaller).
  std::vector<std::string> brokenLines(const std::string& text, double room) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t space = text.find(' ', at);
      const std::size_t end = space == std::string::npos ? text.size() : space;
      const std::string word = text.substr(at, end - at);
      at = end == text.size() ? end : end + 1;
      const std::string longer = line.empty() ? word : line + " " + word;
      if (!line.empty() && widthOf(longer) > room) {
        lines.push_back(line);
        line = word;
      } else {
        line = longer;
      }
    }
    lines.push_back(line);
    return lines;
  }
  PartyLayout layOut(const CopyParty& party) {
    PartyLayout layout;
    font(NameSize, true);
    layout.name = brokenLines(party.name, PartyRoom);
    font(LineSize, false);
    for (const std::string& line : party.lines)
      for (std::string& part : brokenLines(line, PartyRoom)) layout.lines.push_back(part);
    layout.facts = party.facts.size();
    return layout;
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

  void party(const CopyParty& party, const PartyLayout& layout, double left, double top,
             double height) {
    colour(Frame);
    cairo_set_line_width(cr_, BoxLineWidth);
    cairo_rectangle(cr_, left, top, PartyWidth, height);
    cairo_stroke(cr_);
    const double x = left + Padding;
    double y = top + Padding + HeadingSize;
    colour(Quiet);
    font(HeadingSize, true);
    show(x, y, capitals(party.heading));
    colour(Ink);
    y += NameRow - NameNextRow;
    for (const std::string& line : layout.name) {
      y += NameNextRow;
      fittedFont(line, NameSize, true, PartyRoom);
      show(x, y, line);
    }
    for (const std::string& line : layout.lines) {
      y += LineRow;
      fittedFont(line, LineSize, false, PartyRoom);
      show(x, y, line);
    }
    // The facts stand at the foot of the box, so that both boxes have theirs on the same lines.
    y = top + height - Padding / 2 - FactRow * static_cast<double>(party.facts.size());
    for (const CopyBox& fact : party.facts) {
      y += FactRow;
      font(FactSize, true);
      const double valueWidth = std::min(widthOf(fact.value), PartyRoom * FactValueShare);
      fittedFont(fact.value, FactSize, true, valueWidth);
      colour(Ink);
      showRight(left + PartyWidth - Padding, y, fact.value);
      colour(Quiet);
      fittedFont(fact.label, FactLabelSize, false, PartyRoom - valueWidth - Padding);
      show(x, y, fact.label);
    }
  }

  double boxes(const CopySection& section, double top) {
    const double baseline = top + HeadingSize;
    colour(Quiet);
    font(HeadingSize, true);
    show(Margin, baseline, capitals(section.heading));
    rule(Margin, baseline + SectionRuleDrop, FrameWidth, SectionRuleWidth, Frame);
    double rowTop = top + SectionHeadingRow;
    for (std::size_t k = 0; k < section.boxes.size(); ++k) {
      const int column = static_cast<int>(k % BoxesPerRow);
      if (k != 0 && column == 0) rowTop += BoxHeight + RowGap;
      box(section.boxes[k], Margin + column * (BoxWidth + BoxGap), rowTop);
    }
    return rowTop + BoxHeight + AfterSection;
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

  void footer(const std::vector<std::string>& lines, double top) {
    colour(Quiet);
    double y = top;
    for (const std::string& line : lines) {
      y += FooterRow;
      fittedFont(line, FooterSize, false, FrameWidth);
      show(Margin, y, line);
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
