// The fonts the PDF files are drawn in: DejaVu Sans Mono for the print, DejaVu Sans and DejaVu
// Sans Bold for the captions and the employee copies. Each is read and subset once in a run, by
// HarfBuzz, to the glyphs of code page 437 (every character a T4 record or a printer byte can
// hold; the fixed texts of the pages are within it): the same subset, deflated once, is embedded
// in every file that uses the font.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace t4::pdf {

// Where the fonts are installed (Debian fonts-dejavu-core).
inline constexpr std::string_view FontFolder = T4_FONT_FOLDER;

// A character of a subset font as the page content names it: its CID, one for each character
// of the subset (so that the text read back from a page is the text drawn, even where two
// characters share a glyph), 0 for the font's "missing" glyph.
using Glyph = std::uint16_t;

// A font's outline, in units of its em (1 = the font size).
struct GlyphInk {
  double top = 0;     // above the baseline
  double bottom = 0;  // below the baseline (negative)
};

class Font {
 public:
  // The font of the print, of the captions and the copies' text, and of the copies' bold text.
  // Thrown: std::runtime_error naming the file when it cannot be read or subset.
  static const Font& sansMono();
  static const Font& sans();
  static const Font& sansBold();

  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The glyph of a character; 0 for one that the subset lacks.
  Glyph glyph(char32_t character) const;
  // The advance of a glyph, in ems.
  double advance(Glyph glyph) const { return glyph < advances_.size() ? advances_[glyph] : 0; }
  // The glyphs of UTF-8 text, one a character, and their advances added up.
  std::vector<Glyph> glyphs(std::string_view utf8) const;
  double width(std::string_view utf8) const;
  GlyphInk ink(Glyph glyph) const;
  // The font's ascent above and descent below the baseline (positive), in ems.
  double ascent() const { return ascent_; }
  double descent() const { return descent_; }

  // What a file that embeds the font writes, the same for every file.
  const std::string& name() const { return name_; }  // "TFAAAA+DejaVuSans"
  const std::string& program() const { return program_; }  // the subset font, deflated
  std::size_t programLength() const { return programLength_; }  // before deflating
  const std::string& toUnicode() const { return toUnicode_; }  // the CMap, deflated
  const std::string& widths() const { return widths_; }        // the CIDFont's /W array
  const std::string& glyphMap() const { return glyphMap_; }    // CIDToGIDMap, deflated
  const std::string& descriptor() const { return descriptor_; }  // keys of its descriptor

 private:
  explicit Font(std::string_view file);

  std::vector<char32_t> characters_;  // in order, the one of CID k at k - 1
  std::array<Glyph, 256> latin1_{};    // the CIDs of U+0000-U+00FF, looked up most
  std::vector<double> advances_;      // by CID
  std::vector<GlyphInk> inks_;        // by CID
  double ascent_ = 0;
  double descent_ = 0;
  std::string name_;
  std::string program_;
  std::size_t programLength_ = 0;
  std::string toUnicode_;
  std::string widths_;
  std::string glyphMap_;
  std::string descriptor_;
};

}  // namespace t4::pdf
