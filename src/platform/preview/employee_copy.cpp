#include "platform/preview/employee_copy.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pdf/pdf_document.h"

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

// The text in DejaVu Sans, regular and bold.
const pdf::Font& faceOf(bool bold) {
  return bold ? pdf::Font::sansBold() : pdf::Font::sans();
}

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

// The mark of a copy made after filing, in a band of its own above the heading.
inline constexpr double MarkSize = 20;
inline constexpr double MarkBaseline = 18;  // below the top margin
inline constexpr double MarkBand = 30;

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

using pdf::Rgb;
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
  explicit CopyPainter(pdf::Document& document)
      : regularFont_(document.font(faceOf(false))), boldFont_(document.font(faceOf(true))) {}

  // The heading, the parties and the sections from the top margin down, the footer at the foot
  // of the page; content that would run into the footer is drawn smaller, as a whole.
  void page(const EmployeeCopyPage& page) {
    const PartyLayout employer = layOut(page.employer);
    const PartyLayout employee = layOut(page.employee);
    const double partiesHeight = std::max(employer.height(), employee.height());
    double height = (page.mark.empty() ? 0 : MarkBand) + RuleBelow + AfterHeading +
                    partiesHeight + AfterParties;
    for (const CopySection& section : page.sections) height += sectionHeight(section);
    const double footerTop =
        PageHeight - TopMargin - FooterRow * static_cast<double>(page.footer.size());
    const double room = footerTop - BeforeFooter - TopMargin;
    content_.save();
    if (height > room) {  // scaled about the middle of the top margin's edge
      const double scale = room / height;
      content_.transform(scale, scale, PageWidth / 2 * (1 - scale), TopMargin * (1 - scale));
    }
    double top = heading(page, page.mark.empty() ? TopMargin : mark(page.mark, TopMargin));
    party(page.employer, employer, Margin, top, partiesHeight);
    party(page.employee, employee, Margin + PartyWidth + PartyGap, top, partiesHeight);
    top += partiesHeight + AfterParties;
    for (const CopySection& section : page.sections)
      if (!section.boxes.empty()) top = boxes(section, top);
    content_.restore();
    filled_ = nullptr;
    footer(page.footer, footerTop);
  }

  pdf::Content& content() { return content_; }

 private:
  pdf::Content content_;
  pdf::FontId regularFont_, boldFont_;
  const Rgb* colour_ = &Ink;     // of the text and lines drawn next
  const Rgb* filled_ = nullptr;  // the fill colour set in the content, when known
  bool bold_ = false;
  double size_ = 10;

  void colour(const Rgb& c) { colour_ = &c; }
  void useFill() {
    if (filled_ == colour_) return;
    content_.fillColour(*colour_);
    filled_ = colour_;
  }
  void font(double size, bool bold) {
    size_ = size;
    bold_ = bold;
  }
  double widthOf(const std::string& text) const { return faceOf(bold_).width(text) * size_; }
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
    useFill();
    content_.text(bold_ ? boldFont_ : regularFont_, size_, x, baseline, faceOf(bold_).glyphs(text));
  }
  void showRight(double right, double baseline, const std::string& text) {
    show(right - widthOf(text), baseline, text);
  }
  void rule(double x, double y, double width, double thickness, const Rgb& c) {
    content_.strokeColour(c);
    content_.lineWidth(thickness);
    content_.moveTo(x, y);
    content_.lineTo(x + width, y);
    content_.stroke();
  }

  // The mark across the top of the frame, in bold capitals; answers where the heading starts.
  double mark(const std::string& text, double top) {
    colour(Ink);
    fittedFont(text, MarkSize, true, FrameWidth);
    show(Margin, top + MarkBaseline, text);
    return top + MarkBand;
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
    content_.strokeColour(Frame);
    content_.lineWidth(BoxLineWidth);
    content_.rectangle(left, top, PartyWidth, height);
    content_.stroke();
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
    useFill();
    content_.rectangle(left, top, BoxWidth, BoxHeight);
    content_.fill();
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

}  // namespace

void writeEmployeeCopy(const EmployeeCopyPage& page, files::OutputFile& out) {
  bool given = false;
  writeEmployeeCopies(
      [&](EmployeeCopyPage& next) {
        if (given) return false;
        next = page;
        given = true;
        return true;
      },
      out);
}

// The document writes each page as it is given, so a file of many pages is never held whole. A
// painter of its own for each page: what one knows of its content (the fill colour set) is of
// that page only.
void writeEmployeeCopies(const std::function<bool(EmployeeCopyPage&)>& next,
                         files::OutputFile& out) {
  EmployeeCopyPage page;
  if (!next(page)) return;
  pdf::Document document(out, {page.documentTitle, page.creator});
  do {
    CopyPainter painter(document);
    painter.page(page);
    document.page(PageWidth, PageHeight, painter.content());
  } while (next(page));
  out.commit(document.finish());  // a failed write is reported by its cause
}

}  // namespace t4::preview
