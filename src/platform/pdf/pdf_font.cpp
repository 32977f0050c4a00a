/*
 * Turns an installed font file into everything a PDF needs to draw with it and embed it. The
 * constructor does the work once per font: it subsets the file with HarfBuzz, measures the subset,
 * then builds the deflated and textual pieces that are later only read. What ties the pieces
 * together is the CID, a character's place in the sorted characters_ plus one. Advances, inks,
 * glyph map, widths and Unicode map all follow that numbering, so a change of order in one must be
 * made in all.
 */
#include "platform/pdf/pdf_font.h"

#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/pdf/pdf_syntax.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace t4::pdf {
namespace {

// The characters of every subset: code page 437, and the box shown for an uninterpreted code 0.
std::vector<char32_t> subsetCharacters() {
  std::vector<char32_t> all;
  for (int code = 0; code < 256; ++code) all.push_back(cp437ToUnicode(static_cast<unsigned char>(code)));
  all.push_back(U'\u25A1');
  // The order matters beyond tidiness: CIDs are positions in this list, and Font::glyph() finds
  // them by binary search. A duplicate left in would give one character two CIDs.
  std::sort(all.begin(), all.end());
  all.erase(std::unique(all.begin(), all.end()), all.end());
  return all;
}

// Tables a PDF viewer does not read in an embedded TrueType font: those of shaping and of
// hinting. Without them the subset is a fraction of its size.
constexpr hb_tag_t DroppedTables[] = {
    HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
    HB_TAG('k', 'e', 'r', 'n'), HB_TAG('h', 'd', 'm', 'x'), HB_TAG('V', 'D', 'M', 'X'),
    HB_TAG('L', 'T', 'S', 'H'), HB_TAG('g', 'a', 's', 'p'), HB_TAG('M', 'A', 'T', 'H'),
};

// Puts the HarfBuzz destroy function in the deleter's type, so the handles below release
// themselves on every path, including when the constructor throws.
template <typename T, void (*Destroy)(T*)>
struct Release {
  void operator()(T* p) const { Destroy(p); }
};
using Blob = std::unique_ptr<hb_blob_t, Release<hb_blob_t, hb_blob_destroy>>;
using Face = std::unique_ptr<hb_face_t, Release<hb_face_t, hb_face_destroy>>;
using HbFont = std::unique_ptr<hb_font_t, Release<hb_font_t, hb_font_destroy>>;
using SubsetInput =
    std::unique_ptr<hb_subset_input_t, Release<hb_subset_input_t, hb_subset_input_destroy>>;

// A big-endian signed 16-bit value of a font table.
int tableShort(hb_face_t* face, hb_tag_t tag, unsigned offset) {
  // Holds the reference until the value is read, as the data pointer is good only while the blob
  // lives.
  const Blob table(hb_face_reference_table(face, tag));
  unsigned length = 0;
  const char* data = hb_blob_get_data(table.get(), &length);
  // A table the font lacks comes back as an empty blob, so it reads as 0 here too.
  if (offset + 2 > length) return 0;
  // The bytes go through unsigned char so that a high one does not sign-extend; the last cast
  // restores the sign: FF 38 is 65336, which becomes -200.
  return static_cast<std::int16_t>((static_cast<unsigned char>(data[offset]) << 8) |
                                   static_cast<unsigned char>(data[offset + 1]));
}

// The six capitals before a subset font's name, the same for the same font in every run.
std::string subsetTag(std::string_view name) {
  unsigned hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  std::string tag;
  // Takes base-26 digits, lowest first: a hash of 27 would give "BBAAAA".
  for (int k = 0; k < 6; ++k, hash /= 26) tag += static_cast<char>('A' + hash % 26);
  return tag + "+";
}

// PDF states font metrics in thousandths of an em: 0.5 is written as 500.
void appendPerMille(std::string& out, double ems) {
  appendNumber(out, ems * 1000);
}

// The CMap that gives the text of each CID.
std::string toUnicodeCMap(const std::vector<char32_t>& characters) {
  std::string map =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  constexpr std::size_t PerBlock = 100;  // the most one bfchar block may hold
  // For 250 characters this writes blocks of 100, 100 and 50; each block's stated count must match
  // its lines.
  for (std::size_t first = 0; first < characters.size(); first += PerBlock) {
    const std::size_t last = std::min(characters.size(), first + PerBlock);
    appendInteger(map, static_cast<long long>(last - first));
    map += " beginbfchar\n";
    for (std::size_t k = first; k < last; ++k) {
      map += '<';
      // CIDs start at 1 here, since 0 is the missing glyph and stands for no character.
      appendHex4(map, static_cast<unsigned>(k + 1));
      map += "> <";
      const char32_t c = characters[k];
      if (c < 0x10000) {
        appendHex4(map, c);
      } else {  // as a surrogate pair
        // For example U+1F600 leaves F600 after the subtraction, which gives D83D and then DE00.
        appendHex4(map, 0xD800 + ((c - 0x10000) >> 10));
        appendHex4(map, 0xDC00 + ((c - 0x10000) & 0x3FF));
      }
      map += ">\n";
    }
    map += "endbfchar\n";
  }
  map += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return map;
}

}  // namespace

// Built at the first call and kept to the end of the program, so documents may hold pointers to
// it. If the constructor throws, the next call tries again.
const Font& Font::sansMono() {
  static const Font SansMono("DejaVuSansMono.ttf");
  return SansMono;
}
const Font& Font::sans() {
  static const Font Sans("DejaVuSans.ttf");
  return Sans;
}
const Font& Font::sansBold() {
  static const Font SansBold("DejaVuSans-Bold.ttf");
  return SansBold;
}

// characters_ starts as the characters wanted and ends as those the font really has.
Font::Font(std::string_view file) : characters_(subsetCharacters()) {
  const std::string path = std::string(FontFolder) + "/" + std::string(file);
  const Blob original(hb_blob_create_from_file_or_fail(path.c_str()));
  if (!original) throw std::runtime_error("cannot read the font " + path);
  const Face face(hb_face_create(original.get(), 0));
  const SubsetInput input(hb_subset_input_create_or_fail());
  if (!input) throw std::runtime_error("cannot subset the font " + path);
  hb_set_t* unicodes = hb_subset_input_unicode_set(input.get());
  for (char32_t c : characters_) hb_set_add(unicodes, c);
  // Adds to the set HarfBuzz already drops by default rather than replacing it.
  hb_set_t* dropped = hb_subset_input_set(input.get(), HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (hb_tag_t tag : DroppedTables) hb_set_add(dropped, tag);
  hb_subset_input_set_flags(input.get(), HB_SUBSET_FLAGS_NO_HINTING);
  const Face built(hb_subset_or_fail(face.get(), input.get()));
  if (!built) throw std::runtime_error("cannot subset the font " + path);
  // Owns the memory that `data` points into, so it must outlive the deflating of the font program
  // below.
  const Blob bytes(hb_face_reference_blob(built.get()));
  unsigned length = 0;
  const char* data = hb_blob_get_data(bytes.get(), &length);
  if (length == 0) throw std::runtime_error("cannot subset the font " + path);

  // Everything else is read from the subset itself, as the file embeds it.
  const Face subset(hb_face_create(bytes.get(), 0));
  const HbFont font(hb_font_create(subset.get()));
  const double upem = hb_face_get_upem(subset.get());
  // With the scale at units per em, HarfBuzz answers in font units, which ems() then divides: 1024
  // of 2048 is 0.5.
  hb_font_set_scale(font.get(), static_cast<int>(upem), static_cast<int>(upem));
  const auto ems = [upem](double units) { return units / upem; };
  ascent_ = ems(tableShort(subset.get(), HB_TAG('h', 'h', 'e', 'a'), 4));
  // The table holds the descent as a negative number; it is kept positive and negated again for
  // the descriptor.
  descent_ = -ems(tableShort(subset.get(), HB_TAG('h', 'h', 'e', 'a'), 6));

  std::string glyphMap;  // two bytes a CID: its glyph
  const auto mapTo = [&glyphMap](hb_codepoint_t glyph) {
    glyphMap += static_cast<char>(glyph >> 8);
    glyphMap += static_cast<char>(glyph & 0xFF);
  };
  // CID 0 takes the first place in the glyph map, advances and inks, so that later entries land at
  // their own CID.
  mapTo(0);
  advances_.push_back(ems(hb_font_get_glyph_h_advance(font.get(), 0)));
  inks_.push_back({});
  std::vector<char32_t> present;
  for (char32_t c : characters_) {
    hb_codepoint_t glyph = 0;
    // Skipping before anything is appended keeps the lists in step: an absent character uses up no
    // CID.
    if (!hb_font_get_nominal_glyph(font.get(), c, &glyph)) continue;  // not in this font
    present.push_back(c);
    mapTo(glyph);
    advances_.push_back(ems(hb_font_get_glyph_h_advance(font.get(), glyph)));
    hb_glyph_extents_t extents{};
    hb_font_get_glyph_extents(font.get(), glyph, &extents);
    // HarfBuzz measures height downwards as negative, so a bearing of 1500 and a height of -1900
    // put the bottom at -400.
    inks_.push_back({ems(extents.y_bearing), ems(extents.y_bearing + extents.height)});
  }
  characters_ = std::move(present);
  // Can stop at the first character past U+00FF because the list is sorted; entries not set stay
  // 0, the missing glyph.
  for (std::size_t k = 0; k < characters_.size() && characters_[k] < latin1_.size(); ++k)
    latin1_[characters_[k]] = static_cast<Glyph>(k + 1);

  const std::string base(file.substr(0, file.rfind('.')));
  name_ = subsetTag(base) + base;
  std::string_view fontFile(data, length);
  program_ = deflated(fontFile);
  programLength_ = length;
  toUnicode_ = deflated(toUnicodeCMap(characters_));
  glyphMap_ = deflated(glyphMap);
  // One run of widths for consecutive CIDs from 1; CID 0 is left out.
  widths_ = "[1 [";
  for (std::size_t cid = 1; cid < advances_.size(); ++cid) {
    if (cid > 1) widths_ += ' ';
    appendPerMille(widths_, advances_[cid]);
  }
  widths_ += "]]";
  // Stays 0 if the font states no cap height, as the call's result is not checked.
  hb_position_t capHeight = 0;
  hb_ot_metrics_get_position(font.get(), HB_OT_METRICS_TAG_CAP_HEIGHT, &capHeight);
  const auto head = [&](unsigned offset) {
    return ems(tableShort(subset.get(), HB_TAG('h', 'e', 'a', 'd'), offset));
  };
  descriptor_ = "/Flags 4 /FontBBox [";
  appendPerMille(descriptor_, head(36));
  descriptor_ += ' ';
  appendPerMille(descriptor_, head(38));
  descriptor_ += ' ';
  appendPerMille(descriptor_, head(40));
  descriptor_ += ' ';
  appendPerMille(descriptor_, head(42));
  descriptor_ += "] /ItalicAngle 0 /Ascent ";
  appendPerMille(descriptor_, ascent_);
  descriptor_ += " /Descent ";
  appendPerMille(descriptor_, -descent_);
  descriptor_ += " /CapHeight ";
  appendPerMille(descriptor_, ems(capHeight));
  descriptor_ += " /StemV 80";
}

Glyph Font::glyph(char32_t character) const {
  // The table answers for the whole range, absent characters included, so the search is only for
  // higher ones.
  if (character < latin1_.size()) return latin1_[character];
  const auto at = std::lower_bound(characters_.begin(), characters_.end(), character);
  if (at == characters_.end() || *at != character) return 0;
  return static_cast<Glyph>(at - characters_.begin() + 1);
}

std::vector<Glyph> Font::glyphs(std::string_view utf8) const {
  std::vector<Glyph> out;
  // The loop has no step of its own: decodeUtf8 moves `at` on. Bytes it cannot decode are looked
  // up as U+FFFD.
  for (std::size_t at = 0; at < utf8.size();)
    out.push_back(glyph(decodeUtf8(utf8, at).value_or(U'\uFFFD')));
  return out;
}

double Font::width(std::string_view utf8) const {
  double width = 0;
  // Decodes just as glyphs() does, so the sum matches the glyphs drawn, without building their
  // list.
  for (std::size_t at = 0; at < utf8.size();)
    width += advance(glyph(decodeUtf8(utf8, at).value_or(U'\uFFFD')));
  return width;
}

GlyphInk Font::ink(Glyph glyph) const {
  return glyph < inks_.size() ? inks_[glyph] : GlyphInk{};
}

}  // namespace t4::pdf
