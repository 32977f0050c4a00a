// The pages of paper that the printer "LST:" would produce from the bytes it receives.
//
// The printer is an 80-column Epson ESC/P line printer at 10 characters per inch and 6 lines per
// inch on continuous forms. Its paper starts at the top of the first form, 66 lines long. The
// layout takes the bytes as they arrive and keeps only the form being printed: every character
// struck on it, in order, so that overprinted characters stay as layers. Each form is handed on
// as soon as the paper leaves it, and everything that could not be printed as sent is noted.
//
// How the paper moves:
// - line feed (10): next line, back to column 1; past the form length it goes on to the next form;
// - carriage return (13): back to column 1; what follows prints over the same line;
// - form feed (12): top of the next form. A form that has nothing printed on it yet and whose top
//   the paper stands at is not left: the paper is already where the form feed would take it
//   (a report's first heading and the first slip after the set-up line start on that form);
// - ESC "C" n (n 1-127 lines) and ESC "C" 0 n (n 1-22 inches) set the form length. A form that
//   has nothing printed on it yet takes the new length at once; otherwise it holds from the next
//   form on, so a printed form keeps its length (the reset line's ESC "C" "B" after the last slip);
// - ESC "O", ESC "T", ESC "F", ESC "H", ESC "W" n, 18, 20: accepted, no visible effect
//   (double width switched on is noted, as it is not drawn); ESC "-" n switches underline by
//   bit 0 of n;
// - a character past column 80 goes on to the next line, as the printer's own line wrap does,
//   and is noted.
// Anything else below 32, 127, an unknown ESC command, a parameter out of range or a command cut
// off at the end is struck as its code page 437 glyph, one column a byte, marked uninterpreted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace t4::preview {

inline constexpr int FormColumns = 80;        // print positions of a line
inline constexpr int CharactersPerInch = 10;  // pica
inline constexpr int LinesPerInch = 6;
inline constexpr int DefaultFormLength = 66;  // 11 inches, the printer's power-on form
inline constexpr int SlipFormLength = 24;     // the T4 slip forms, 4 inches

// One character struck on a page.
struct Stroke {
  int line = 1;                // form line, from 1
  int column = 1;              // print position, from 1
  unsigned char code = ' ';    // code page 437
  bool uninterpreted = false;  // a byte shown because it could not be interpreted
  bool underline = false;
};

// One form: its length in lines and every character struck on it, in the order struck.
struct Page {
  int formLength = DefaultFormLength;
  std::vector<Stroke> strokes;
};

// A place where the bytes could not be printed as sent.
struct PrinterNote {
  std::size_t page = 1;  // from 1
  int line = 1;
  int column = 1;
  std::string bytes;      // the bytes concerned
  std::string_view what;  // what was wrong with them
};

// Receives the forms as the layout finishes them, in order.
class FormSink {
 public:
  virtual ~FormSink() = default;
  // One finished form and the notes of the places on it (at most one a form line).
  virtual void form(const Page& page, std::span<const PrinterNote> notes) = 0;
};

// How far the layout trusts its bytes.
enum class ByteSource {
  Program,  // the program's own printing: laid out whatever it holds
  Capture,  // a file of unknown origin: bytes that are not printer output end the layout
};

// What makes a capture not printer output at all. Printer output has no NUL byte outside an
// ESC command, no line (the bytes between two line feeds, carriage returns or form feeds) much
// longer than an 80-column printed line, few bytes that no printer command explains and no form
// struck over and over; anything else is a damaged file, a binary or the output of another
// program, and rendering it page by page would only show noise.
namespace capture_limits {
inline constexpr std::size_t LineBytes = 1024;
inline constexpr std::size_t UninterpretedBytes = 64;
inline constexpr std::size_t LayersOfPrint = 8;  // strokes on a form: its positions this often
}  // namespace capture_limits

// Thrown by a layout of a capture at the first place where the bytes are not printer output.
class NotPrinterOutput : public std::runtime_error {
 public:
  // `offset`: of the byte concerned, from 0; `line`: the capture's line there (line feeds
  // before it, plus 1).
  NotPrinterOutput(std::uint64_t offset, std::uint64_t line, std::string_view what);
  std::uint64_t offset() const { return offset_; }
  std::uint64_t line() const { return line_; }

 private:
  std::uint64_t offset_;
  std::uint64_t line_;
};

// The printer's paper and head, fed the bytes as they arrive in pieces of any size (an ESC
// command may be cut between two). A form is finished, and handed to the sink, when the paper
// leaves it: at the form feed after it, or at the line feed past its last line; the last one at
// finish(). A form that the paper only reached (nothing printed or noted on it) is not handed on
// at the end, unless it is the only one.
class FormLayout {
 public:
  // At most this many notes are kept for the list of the whole printing; the rest are counted.
  static constexpr std::size_t KeptNotes = 1000;

  explicit FormLayout(FormSink& sink, ByteSource source = ByteSource::Program);
  ~FormLayout();
  FormLayout(const FormLayout&) = delete;
  FormLayout& operator=(const FormLayout&) = delete;

  // Throws NotPrinterOutput (a Capture only).
  void feed(std::string_view bytes);
  // The end of the bytes: a command cut off by it is shown, and the last form is finished.
  void finish();

  std::size_t formsFinished() const;
  // The notes of the whole printing in order, the first KeptNotes of them.
  const std::vector<PrinterNote>& notes() const;
  std::size_t noteCount() const;  // all of them

 private:
  class Head;
  std::unique_ptr<Head> head_;
};

// The forms of a whole printing, kept together (for small printings and tests).
struct PrintedForms {
  std::vector<Page> pages;  // never empty
  std::vector<PrinterNote> notes;
};

// Lays out the bytes sent to the printer as forms, all at once.
PrintedForms layOutPrinterBytes(std::string_view bytes);

// "page 2, line 5, column 12: 1B 71 unknown ESC command"
std::string describe(const PrinterNote& note);

// The character a stroke shows (Unicode).
char32_t strokeGlyph(const Stroke& stroke);

}  // namespace t4::preview
