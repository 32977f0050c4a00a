// The pages of paper that the printer "LST:" would produce from the bytes it receives.
//
// The printer is an 80-column Epson ESC/P line printer at 10 characters per inch and 6 lines per
// inch on continuous forms. Its paper starts at the top of the first form, 66 lines long. The
// reader keeps every character struck on each page, in order, so that overprinted characters
// stay as layers, and lists everything it could not print as sent.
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

struct PrintedForms {
  std::vector<Page> pages;  // never empty
  std::vector<PrinterNote> notes;
};

// Lays out the bytes sent to the printer as forms.
PrintedForms layOutPrinterBytes(std::string_view bytes);

// "page 2, line 5, column 12: 1B 71 unknown ESC command"
std::string describe(const PrinterNote& note);

// The character a stroke shows (Unicode).
char32_t strokeGlyph(const Stroke& stroke);

}  // namespace t4::preview
