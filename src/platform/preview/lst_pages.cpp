#include "platform/preview/lst_pages.h"

#include <algorithm>
#include <cstdio>

#include "text/cp437.h"

namespace t4::preview {
namespace {

namespace code {
inline constexpr unsigned char LineFeed = 10;
inline constexpr unsigned char FormFeed = 12;
inline constexpr unsigned char CarriageReturn = 13;
inline constexpr unsigned char CancelCondensed = 18;
inline constexpr unsigned char CancelOneLineDoubleWidth = 20;
inline constexpr unsigned char Escape = 27;
inline constexpr unsigned char Delete = 127;
inline constexpr unsigned char FirstText = 32;
}  // namespace code

// Bounds of the form length commands.
inline constexpr int InchFormPrefix = 0;  // ESC "C" 0 n: n inches
inline constexpr int MaxFormLines = 127;
inline constexpr int MaxFormInches = 22;

// What the notes say.
namespace why {
inline constexpr std::string_view UnknownControl = "control code this printer does not use";
inline constexpr std::string_view UnknownEscape = "unknown ESC command";
inline constexpr std::string_view CutOff = "ESC command cut off at the end";
inline constexpr std::string_view BadFormLength = "form length out of range";
inline constexpr std::string_view DoubleWidth = "double width switched on: shown at normal width";
inline constexpr std::string_view Wrapped = "text beyond column 80, continued on the next line";
// Why a capture is not printer output.
inline constexpr std::string_view NulByte = "a NUL byte, which no printer command sends alone";
inline constexpr std::string_view LongLine = "a line of more than 1024 bytes";
inline constexpr std::string_view ManyUninterpreted =
    "more than 64 bytes that no printer command explains";
inline constexpr std::string_view StruckOver = "a form struck over more than 8 times";
}  // namespace why
static_assert(capture_limits::LineBytes == 1024 && capture_limits::UninterpretedBytes == 64 &&
              capture_limits::LayersOfPrint == 8);  // as the reasons say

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

// The longest ESC command: ESC "C" 0 n.
inline constexpr std::size_t LongestCommand = 4;

}  // namespace

// The printer's paper and head as the bytes arrive. The bytes of one piece are looked at
// through bytes_ (at_ the next one); a command that the piece cuts off waits in pending_ for
// the next piece.
class FormLayout::Head {
 public:
  Head(FormSink& sink, ByteSource source) : sink_(sink), checked_(source == ByteSource::Capture) {}

  void feed(std::string_view bytes) {
    if (pending_.empty()) return lay(bytes, false);
    std::string joined = std::move(pending_) + std::string(bytes);
    pending_.clear();
    lay(joined, false);
  }

  void finish() {
    std::string rest = std::move(pending_);
    pending_.clear();
    lay(rest, true);
    // The paper stands at the top of a form with nothing on it: that form is not printed,
    // unless a note (double width switched on there) points at it.
    if (formsFinished_ > 0 && line_ == 1 && !inked_ && formNotes_.empty()) return;
    finishForm();
  }

  std::size_t formsFinished() const { return formsFinished_; }
  const std::vector<PrinterNote>& notes() const { return notes_; }
  std::size_t noteCount() const { return noteCount_; }

 private:
  FormSink& sink_;
  bool checked_;
  std::string pending_;
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool last_ = false;            // bytes_ ends the printing
  std::uint64_t offset_ = 0;     // of bytes_[at_] in the whole printing
  std::uint64_t inputLine_ = 1;  // of bytes_[at_]: line feeds before it, plus 1
  std::uint64_t lineStart_ = 0;  // offset and line of the first byte after the last line end
  std::uint64_t lineStartLine_ = 1;
  std::size_t uninterpreted_ = 0;

  Page form_;
  std::vector<PrinterNote> formNotes_;
  std::size_t formsFinished_ = 0;
  std::vector<PrinterNote> notes_;
  std::size_t noteCount_ = 0;
  int line_ = 1;
  int column_ = 0;  // print positions used on the line
  int nextFormLength_ = DefaultFormLength;
  bool inked_ = false;  // something visible on the current form
  bool underline_ = false;
  bool wrapNoted_ = false;  // the current line's wrap is noted already

  std::size_t formNumber() const { return formsFinished_ + 1; }
  unsigned char byte(std::size_t offset) const {
    return static_cast<unsigned char>(bytes_[at_ + offset]);
  }
  std::size_t left() const { return bytes_.size() - at_; }

  void lay(std::string_view bytes, bool last) {
    bytes_ = bytes;
    at_ = 0;
    last_ = last;
    while (at_ < bytes_.size()) {
      if (!step()) {
        pending_ = std::string(bytes_.substr(at_));
        break;
      }
    }
    bytes_ = {};
  }

  // Moves past `count` bytes of the piece.
  void pass(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
      if (bytes_[at_ + k] == '\n') ++inputLine_;
    at_ += count;
    offset_ += count;
  }

  void finishForm() {
    sink_.form(form_, formNotes_);
    ++formsFinished_;
    form_.strokes.clear();
    formNotes_.clear();
  }
  void newForm() {
    finishForm();
    form_.formLength = nextFormLength_;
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
    if (++line_ > form_.formLength) newForm();
  }
  void formFeed() {
    carriageReturn();
    if (line_ == 1 && !inked_) return;
    newForm();
  }
  void setFormLength(int lines) {
    nextFormLength_ = lines;
    if (!inked_ && line_ <= lines) form_.formLength = lines;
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
    PrinterNote place{formNumber(), line_, column_, {}, {}};
    if (wrapped && !wrapNoted_) {
      note(place, std::string(1, static_cast<char>(code)), why::Wrapped);
      wrapNoted_ = true;
    }
    if (code != ' ' || uninterpreted || underline_) {
      form_.strokes.push_back(Stroke{line_, column_, code, uninterpreted, underline_});
      inked_ = true;
      if (checked_ && form_.strokes.size() > capture_limits::LayersOfPrint *
                                                 static_cast<std::size_t>(form_.formLength) *
                                                 FormColumns)
        throw NotPrinterOutput(offset_, inputLine_, why::StruckOver);
    }
    return place;
  }

  void note(PrinterNote place, std::string_view bytes, std::string_view what) {
    place.bytes = std::string(bytes);
    place.what = what;
    if (notes_.size() < KeptNotes) notes_.push_back(place);
    ++noteCount_;
    // The form's own notes mark their lines: one a line is enough.
    bool lineNoted = std::any_of(formNotes_.begin(), formNotes_.end(),
                                 [&](const PrinterNote& n) { return n.line == place.line; });
    if (!lineNoted) formNotes_.push_back(std::move(place));
  }

  // Shows `count` bytes from the current one as uninterpreted glyphs and notes them.
  void showUninterpreted(std::size_t count, std::string_view what) {
    std::string_view shown = bytes_.substr(at_, count);
    if (checked_) {
      uninterpreted_ += shown.size();
      if (uninterpreted_ > capture_limits::UninterpretedBytes)
        throw NotPrinterOutput(offset_, inputLine_, why::ManyUninterpreted);
    }
    PrinterNote place = strike(static_cast<unsigned char>(shown[0]), true);
    for (std::size_t k = 1; k < shown.size(); ++k)
      strike(static_cast<unsigned char>(shown[k]), true);
    note(place, shown, what);
    pass(shown.size());
  }

  // A capture's byte that cannot be printer output ends the layout.
  void checkCapture(unsigned char code) const {
    if (code == code::LineFeed || code == code::CarriageReturn || code == code::FormFeed) return;
    if (offset_ - lineStart_ >= capture_limits::LineBytes)
      throw NotPrinterOutput(lineStart_, lineStartLine_, why::LongLine);
    if (code == 0) throw NotPrinterOutput(offset_, inputLine_, why::NulByte);
  }

  void lineEnds() {
    lineStart_ = offset_;
    lineStartLine_ = inputLine_;
  }

  // Takes the next byte or command; false when the piece cuts the command off.
  bool step() {
    unsigned char code = byte(0);
    if (checked_) checkCapture(code);
    if (code == code::Escape) return escape();
    switch (code) {
      case code::LineFeed:
        pass(1);
        lineEnds();
        lineFeed();
        return true;
      case code::CarriageReturn:
        pass(1);
        lineEnds();
        carriageReturn();
        return true;
      case code::FormFeed:
        pass(1);
        lineEnds();
        formFeed();
        return true;
      case code::CancelCondensed:
      case code::CancelOneLineDoubleWidth:
        pass(1);
        return true;
      default:
        break;
    }
    if (code >= code::FirstText && code != code::Delete) {
      strike(code, false);
      pass(1);
      return true;
    }
    showUninterpreted(1, why::UnknownControl);
    return true;
  }

  // The rest of the piece, when the printing ends with it: a command it cuts off is shown.
  bool cutOff() {
    if (!last_) return false;
    showUninterpreted(left(), why::CutOff);
    return true;
  }

  bool escape() {
    if (left() < 2) return cutOff();
    unsigned char command = byte(1);
    std::size_t length = escapeLength(command);
    if (length == 0) {
      showUninterpreted(2, why::UnknownEscape);
      return true;
    }
    if (left() < length) return cutOff();
    if (command == 'C') return formLength();
    if (command == 'W' && (byte(2) & 1)) {
      PrinterNote place{formNumber(), line_, column_ + 1, {}, {}};
      note(place, bytes_.substr(at_, length), why::DoubleWidth);
    }
    if (command == '-') underline_ = (byte(2) & 1) != 0;
    pass(length);
    return true;
  }

  // ESC "C" n, or ESC "C" 0 n for a form n inches long.
  bool formLength() {
    int lines = byte(2);
    std::size_t length = 3;
    if (lines == InchFormPrefix) {
      if (left() < LongestCommand) return cutOff();
      int inches = byte(3);
      length = LongestCommand;
      lines = inches >= 1 && inches <= MaxFormInches ? inches * LinesPerInch : 0;
    } else if (lines > MaxFormLines) {
      lines = 0;
    }
    if (lines < 1) {
      showUninterpreted(length, why::BadFormLength);
      return true;
    }
    setFormLength(lines);
    pass(length);
    return true;
  }
};

NotPrinterOutput::NotPrinterOutput(std::uint64_t offset, std::uint64_t line, std::string_view what)
    : std::runtime_error(std::string(what)), offset_(offset), line_(line) {}

FormLayout::FormLayout(FormSink& sink, ByteSource source)
    : head_(std::make_unique<Head>(sink, source)) {}
FormLayout::~FormLayout() = default;

void FormLayout::feed(std::string_view bytes) {
  head_->feed(bytes);
}
void FormLayout::finish() {
  head_->finish();
}
std::size_t FormLayout::formsFinished() const {
  return head_->formsFinished();
}
const std::vector<PrinterNote>& FormLayout::notes() const {
  return head_->notes();
}
std::size_t FormLayout::noteCount() const {
  return head_->noteCount();
}

namespace {

// Keeps every form.
class AllForms : public FormSink {
 public:
  std::vector<Page> pages;
  void form(const Page& page, std::span<const PrinterNote>) override { pages.push_back(page); }
};

}  // namespace

PrintedForms layOutPrinterBytes(std::string_view bytes) {
  AllForms all;
  FormLayout layout(all);
  layout.feed(bytes);
  layout.finish();
  return PrintedForms{std::move(all.pages), layout.notes()};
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
