#include "platform/preview/lst_pages.h"

#include <cstdio>

#include "text/cp437.h"

namespace t4::preview {
namespace {

namespace Code {
inline constexpr unsigned char LineFeed = 10;
inline constexpr unsigned char FormFeed = 12;
inline constexpr unsigned char CarriageReturn = 13;
inline constexpr unsigned char CancelCondensed = 18;
inline constexpr unsigned char CancelOneLineDoubleWidth = 20;
inline constexpr unsigned char Escape = 27;
inline constexpr unsigned char Delete = 127;
inline constexpr unsigned char FirstText = 32;
}  // namespace Code

// Bounds of the form length commands.
inline constexpr int InchFormPrefix = 0;  // ESC "C" 0 n: n inches
inline constexpr int MaxFormLines = 127;
inline constexpr int MaxFormInches = 22;

// What the notes say.
namespace Why {
inline constexpr std::string_view UnknownControl = "control code this printer does not use";
inline constexpr std::string_view UnknownEscape = "unknown ESC command";
inline constexpr std::string_view CutOff = "ESC command cut off at the end";
inline constexpr std::string_view BadFormLength = "form length out of range";
inline constexpr std::string_view DoubleWidth = "double width switched on: shown at normal width";
inline constexpr std::string_view Wrapped = "text beyond column 80, continued on the next line";
}  // namespace Why

// Number of bytes of an ESC command, the ESC included, by its command byte; 0 for unknown.
constexpr std::size_t escapeLength(unsigned char command) {
  switch (command) {
    case 'O':
    case 'T':
    case 'F':
    case 'H':
      return 2;
    case 'W':
    case '-':
    case 'C':
      return 3;
    default:
      return 0;
  }
}

// The printer's paper and head as the bytes arrive.
class FormPrinter {
 public:
  explicit FormPrinter(std::string_view bytes) : bytes_(bytes) { newForm(); }

  PrintedForms run() {
    while (at_ < bytes_.size()) step();
    dropUntouchedLastForm();
    return std::move(forms_);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  PrintedForms forms_;
  int line_ = 1;
  int column_ = 0;  // print positions used on the line
  int nextFormLength_ = DefaultFormLength;
  bool inked_ = false;  // something visible on the current form
  bool underline_ = false;
  bool wrapNoted_ = false;  // the current line's wrap is noted already

  Page& form() { return forms_.pages.back(); }
  unsigned char byte(std::size_t offset) const {
    return static_cast<unsigned char>(bytes_[at_ + offset]);
  }
  std::size_t left() const { return bytes_.size() - at_; }

  void newForm() {
    forms_.pages.push_back(Page{nextFormLength_, {}});
    line_ = 1;
    column_ = 0;
    inked_ = false;
  }
  void carriageReturn() {
    column_ = 0;
    wrapNoted_ = false;
  }
  void lineFeed() {
    carriageReturn();
    if (++line_ > form().formLength) newForm();
  }
  void formFeed() {
    carriageReturn();
    if (line_ == 1 && !inked_) return;
    newForm();
  }
  void setFormLength(int lines) {
    nextFormLength_ = lines;
    if (!inked_ && line_ <= lines) form().formLength = lines;
  }

  // Strikes one character at the next print position; returns where it went.
  PrinterNote strike(unsigned char code, bool uninterpreted) {
    bool wrapped = column_ == FormColumns;
    if (wrapped) {
      bool noted = wrapNoted_;  // one note for each overlong line, however far it runs
      lineFeed();
      wrapNoted_ = noted;
    }
    ++column_;
    PrinterNote place{forms_.pages.size(), line_, column_, {}, {}};
    if (wrapped && !wrapNoted_) {
      note(place, std::string(1, static_cast<char>(code)), Why::Wrapped);
      wrapNoted_ = true;
    }
    if (code != ' ' || uninterpreted || underline_) {
      form().strokes.push_back(Stroke{line_, column_, code, uninterpreted, underline_});
      inked_ = true;
    }
    return place;
  }

  void note(PrinterNote place, std::string_view bytes, std::string_view what) {
    place.bytes = std::string(bytes);
    place.what = what;
    forms_.notes.push_back(std::move(place));
  }

  // Shows `count` bytes from the current one as uninterpreted glyphs and notes them.
  void showUninterpreted(std::size_t count, std::string_view what) {
    std::string_view shown = bytes_.substr(at_, count);
    PrinterNote place = strike(static_cast<unsigned char>(shown[0]), true);
    for (std::size_t k = 1; k < shown.size(); ++k)
      strike(static_cast<unsigned char>(shown[k]), true);
    note(place, shown, what);
    at_ += shown.size();
  }

  void step() {
    unsigned char code = byte(0);
    if (code == Code::Escape) return escape();
    ++at_;
    switch (code) {
      case Code::LineFeed:
        return lineFeed();
      case Code::CarriageReturn:
        return carriageReturn();
      case Code::FormFeed:
        return formFeed();
      case Code::CancelCondensed:
      case Code::CancelOneLineDoubleWidth:
        return;
      default:
        break;
    }
    if (code >= Code::FirstText && code != Code::Delete) {
      strike(code, false);
      return;
    }
    --at_;
    showUninterpreted(1, Why::UnknownControl);
  }

  void escape() {
    if (left() < 2) return showUninterpreted(left(), Why::CutOff);
    unsigned char command = byte(1);
    std::size_t length = escapeLength(command);
    if (length == 0) return showUninterpreted(2, Why::UnknownEscape);
    if (left() < length) return showUninterpreted(left(), Why::CutOff);
    if (command == 'C') return formLength();
    if (command == 'W' && (byte(2) & 1)) {
      PrinterNote place{forms_.pages.size(), line_, column_ + 1, {}, {}};
      note(place, bytes_.substr(at_, length), Why::DoubleWidth);
    }
    if (command == '-') underline_ = (byte(2) & 1) != 0;
    at_ += length;
  }

  // ESC "C" n, or ESC "C" 0 n for a form n inches long.
  void formLength() {
    int lines = byte(2);
    std::size_t length = 3;
    if (lines == InchFormPrefix) {
      if (left() < 4) return showUninterpreted(left(), Why::CutOff);
      int inches = byte(3);
      length = 4;
      lines = inches >= 1 && inches <= MaxFormInches ? inches * LinesPerInch : 0;
    } else if (lines > MaxFormLines) {
      lines = 0;
    }
    if (lines < 1) return showUninterpreted(length, Why::BadFormLength);
    setFormLength(lines);
    at_ += length;
  }

  // The paper stands at the top of a form with nothing on it: that form is not printed, unless
  // a note (double width switched on there) points at it.
  void dropUntouchedLastForm() {
    bool noted = !forms_.notes.empty() && forms_.notes.back().page == forms_.pages.size();
    if (forms_.pages.size() > 1 && line_ == 1 && !inked_ && !noted) forms_.pages.pop_back();
  }
};

}  // namespace

PrintedForms layOutPrinterBytes(std::string_view bytes) {
  return FormPrinter(bytes).run();
}

std::string describe(const PrinterNote& note) {
  std::string text = "page " + std::to_string(note.page) + ", line " + std::to_string(note.line) +
                     ", column " + std::to_string(note.column) + ":";
  for (unsigned char byte : note.bytes) {
    char hex[4];
    std::snprintf(hex, sizeof hex, " %02X", byte);
    text += hex;
  }
  text += ' ';
  text += note.what;
  return text;
}

char32_t strokeGlyph(const Stroke& stroke) {
  constexpr char32_t NulMarker = U'\u25A1';  // code 0 has no glyph of its own
  if (stroke.uninterpreted && stroke.code == 0) return NulMarker;
  return cp437ToUnicode(stroke.code);
}

}  // namespace t4::preview
