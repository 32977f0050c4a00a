/*
 * Turns drawing calls into a PDF and streams it to an output file while the pages are still being
 * made. Content gathers the operators of one page or form as text; Document deflates that text,
 * writes it as a numbered object and notes the byte offset of the object. Pages refer to the page
 * tree and the resources by numbers reserved in the constructor, long before those objects are
 * written. So finish has to come once and last: it writes the fonts, resources, page tree and
 * catalog, then the cross-reference table built from the offsets, and sends what is still
 * buffered.
 */
#include "platform/pdf/pdf_document.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/pdf/pdf_syntax.h"
#include "text/utf8.h"

namespace t4::pdf {
namespace {

// The file goes to the output service in pieces of this size.
constexpr std::size_t WriteSize = 1 << 16;
// Pages of print deflate to a tenth at zlib's fastest level; more effort gains little on them.
constexpr int ContentLevel = Z_BEST_SPEED;
// A page's content is a few kilobytes: a window of 16 KB holds it whole, and a small hash table
// is quick to clear for every page.
constexpr int ContentWindowBits = 14;
constexpr int ContentMemoryLevel = 4;

// `op` brings its own leading space and line end, as in " rg\n", since nothing separates it from
// the last number here.
void appendColour(std::string& out, Rgb c, const char* op) {
  appendNumber(out, c.r);
  out += ' ';
  appendNumber(out, c.g);
  out += ' ';
  appendNumber(out, c.b);
  out += op;
}

// A text string of the document information, as UTF-16 in hexadecimal.
std::string textString(std::string_view utf8) {
  std::string out = "<FEFF";
  // The loop has no step of its own: decodeUtf8 moves `at` on, and a malformed sequence becomes
  // U+FFFD.
  for (std::size_t at = 0; at < utf8.size();) {
    const char32_t c = decodeUtf8(utf8, at).value_or(U'\uFFFD');
    if (c < 0x10000) {
      appendHex4(out, c);
    } else {
      // Above U+FFFF a character takes a surrogate pair: U+1F600 less 0x10000 is 0xF600, which
      // gives D83D and then DE00.
      appendHex4(out, 0xD800 + ((c - 0x10000) >> 10));
      appendHex4(out, 0xDC00 + ((c - 0x10000) & 0x3FF));
    }
  }
  return out + ">";
}

// A byte of a literal string, two for each CID: the string's delimiters and the backslash are
// escaped, and a carriage return, which a string would read as a line feed.
void appendStringByte(std::string& out, unsigned char byte) {
  // Glyph 0x0128 has the low byte 0x28, an opening bracket, and so goes out as a backslash and the
  // bracket. The carriage return returns early because the letter r stands in for the byte itself.
  switch (byte) {
    case '(':
    case ')':
    case '\\':
      out += '\\';
      break;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  out += static_cast<char>(byte);
}

// The page's space, from its top left with y down, is PDF's own turned over.
std::string flipped(double height) {
  // A point at y = 100 on a page 842 high lands at 842 - 100 = 742 in PDF's upward space.
  std::string out = "1 0 0 -1 0 ";
  appendNumber(out, height);
  return out + " cm\n";
}

std::string reference(std::uint32_t object) {
  std::string out;
  appendInteger(out, object);
  return out + " 0 R";
}

// The run's one zlib stream for page contents, set up at its first use and reset after each
// stream, whichever file the stream is for.
class Deflater {
 public:
  Deflater() {
    ready_ = deflateInit2(&zlib_, ContentLevel, Z_DEFLATED, ContentWindowBits, ContentMemoryLevel,
                          Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~Deflater() {
    if (ready_) deflateEnd(&zlib_);
  }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  // `prefix` and `body` deflated as one stream, valid until the next call; empty when zlib
  // fails.
  std::string_view deflated(std::string_view prefix, std::string_view body) {
    if (!ready_) return {};
    // The output must fit in one go, for nothing here drains a full buffer: a stream that did not
    // fit would end without Z_STREAM_END and come back as empty.
    const std::size_t room =
        deflateBound(&zlib_, static_cast<uLong>(prefix.size() + body.size())) + 64;
    if (out_.size() < room) out_.resize(room);
    zlib_.next_out = reinterpret_cast<Bytef*>(out_.data());
    zlib_.avail_out = static_cast<uInt>(out_.size());
    zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(prefix.data()));
    zlib_.avail_in = static_cast<uInt>(prefix.size());
    int status = deflate(&zlib_, Z_NO_FLUSH);
    // Only the input is changed between the two calls; the output position carries on, so prefix
    // and body form one stream without being copied together first.
    zlib_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    zlib_.avail_in = static_cast<uInt>(body.size());
    if (status == Z_OK) status = deflate(&zlib_, Z_FINISH);
    const std::size_t length = out_.size() - zlib_.avail_out;
    // Reset on failure too, so that one bad page does not spoil the next. It keeps zlib's
    // allocated tables, which a new deflateInit2 would have to build again.
    deflateReset(&zlib_);
    if (status != Z_STREAM_END) return {};
    return std::string_view(out_).substr(0, length);
  }

 private:
  z_stream zlib_{};
  bool ready_ = false;
  std::string out_;  // reused
};

Deflater& contentDeflater() {
  static Deflater deflater;
  return deflater;
}

}  // namespace

// ---- Content ----

void Content::endText() {
  // A text object stays open from one text call to the next, so this is called by whatever may not
  // stand between BT and ET. It does nothing when no text is open.
  if (!inText_) return;
  bytes_ += "ET\n";
  inText_ = false;
}

void Content::operation(std::string_view op) {
  endText();
  bytes_ += op;
}

void Content::operation(std::initializer_list<double> operands, std::string_view op) {
  endText();
  for (double operand : operands) {
    appendNumber(bytes_, operand);
    bytes_ += ' ';
  }
  bytes_ += op;
}

void Content::point(double x, double y) {
  appendNumber(bytes_, x);
  bytes_ += ' ';
  appendNumber(bytes_, y);
}

void Content::fillColour(Rgb c) {
  // Text is left open here: PDF allows colour changes inside a text object, so pieces of text in
  // different colours can still follow each other by short moves.
  appendColour(bytes_, c, " rg\n");
}
void Content::strokeColour(Rgb c) {
  endText();
  appendColour(bytes_, c, " RG\n");
}
void Content::lineWidth(double width) {
  operation({width}, "w\n");
}
void Content::fillAlpha(double alpha) {
  endText();
  // The state is named by its thousandths: 0.25 becomes "/A250 gs", and writeResources later
  // defines A250 with /ca 0.25. Alphas that round to the same thousandth share one state.
  const int thousandths = static_cast<int>(std::lround(alpha * 1000));
  if (std::find(alphas_.begin(), alphas_.end(), thousandths) == alphas_.end())
    alphas_.push_back(thousandths);
  bytes_ += "/A";
  appendInteger(bytes_, thousandths);
  bytes_ += " gs\n";
}
void Content::rectangle(double x, double y, double width, double height) {
  operation({x, y, width, height}, "re\n");
}
void Content::moveTo(double x, double y) {
  operation({x, y}, "m\n");
}
void Content::lineTo(double x, double y) {
  operation({x, y}, "l\n");
}
void Content::closePath() {
  // No endText here, nor in fill and stroke: the operator that began the path has already closed
  // the text. Text must not be added between building a path and painting it.
  bytes_ += "h\n";
}
void Content::fill() {
  bytes_ += "f\n";
}
void Content::stroke() {
  bytes_ += "S\n";
}
void Content::save() {
  operation("q\n");
}
void Content::restore() {
  operation("Q\n");
}
void Content::transform(double sx, double sy, double dx, double dy) {
  // Scales first and then shifts: with 2, 2, 10, 20 the point (5, 5) lands at (20, 30).
  operation({sx, 0, 0, sy, dx, dy}, "cm\n");
}

// The text matrix turns the glyphs upright again in the page's downward space and widens them
// by xScale. The next text of the same font, size and width in the same text object is placed
// from the one before by a move (Td), in points, which is shorter; its start is kept as the
// numbers written give it, so that the moves add up to the places asked for.
void Content::text(FontId font, double size, double x, double baseline,
                   std::span<const Glyph> glyphs, double xScale) {
  if (!inText_) {
    bytes_ += "BT\n";
    inText_ = true;
    // No font has this index, so the first text after BT names its font again. That matters
    // because a restore in between may have brought back another font, and because BT resets the
    // text matrix, which the font change below also causes to be set.
    font_ = SIZE_MAX;
  }
  if (font_ != font.index || size != size_) {
    bytes_ += "/F";
    appendInteger(bytes_, static_cast<long long>(font.index));
    bytes_ += ' ';
    appendNumber(bytes_, size);
    bytes_ += " Tf\n";
    font_ = font.index;
    size_ = size;
    xScale_ = 0;  // the matrix is set anew
  }
  const auto rounded = [](double v) { return std::nearbyint(v * 1000) / 1000; };
  // A match means that the matrix in force already has this width. As 0 marks a matrix not yet
  // set, xScale must not be 0; it is also the divisor below.
  if (xScale == xScale_) {
    // Td counts from the start of the previous text, not its end, and in units the matrix then
    // scales and turns. At xScale 0.8, going from x 100 to 140 gives dx = 50, and lineX_ grows by
    // 50 * 0.8 = 40. A baseline going from 200 to 212 gives dy = -12, and lineY_ becomes 212.
    const double dx = rounded((x - lineX_) / xScale);
    const double dy = rounded(lineY_ - baseline);
    appendNumber(bytes_, dx);
    bytes_ += ' ';
    appendNumber(bytes_, dy);
    bytes_ += " Td\n(";
    lineX_ += dx * xScale;
    lineY_ -= dy;
  } else {
    appendNumber(bytes_, xScale);
    bytes_ += " 0 0 -1 ";
    point(x, baseline);
    bytes_ += " Tm\n(";
    xScale_ = xScale;
    // The matrix was written from the unrounded x and baseline, so this tracking counts on
    // appendNumber writing thousandths. With another precision there, the later moves would drift.
    lineX_ = rounded(x);
    lineY_ = rounded(baseline);
  }
  for (Glyph glyph : glyphs) {
    // High byte first, as the Identity-H encoding named in writeFont reads each two-byte code.
    appendStringByte(bytes_, static_cast<unsigned char>(glyph >> 8));
    appendStringByte(bytes_, static_cast<unsigned char>(glyph & 0xFF));
  }
  bytes_ += ") Tj\n";
}

void Content::form(FormId form) {
  endText();
  bytes_ += "/X";
  appendInteger(bytes_, static_cast<long long>(form.index));
  bytes_ += " Do\n";
}

const std::string& Content::finished() {
  endText();
  return bytes_;
}

// ---- Document ----

Document::Document(files::OutputFile& out, const DocumentInfo& info) : out_(out) {
  // A flush comes after the append that reaches WriteSize, so the buffer runs over it a little;
  // the extra quarter usually spares a reallocation.
  buffer_.reserve(WriteSize + WriteSize / 4);
  // The four bytes above 127 in the comment line tell transfer programs that the file is binary.
  append("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  catalog_ = reserve();
  pageTree_ = reserve();
  info_ = reserve();
  resources_ = reserve();
  formResources_ = reserve();
  begin(info_);
  append("<< /Title " + textString(info.title) + " /Creator " + textString(info.creator) +
         " /Producer " + textString(info.creator) + " >>\n");
  end();
}

Document::~Document() = default;

Document::ObjectNumber Document::reserve() {
  // Object numbers start at 1, so object n has its offset in slot n - 1. A reserved object has to
  // be begun before finish writes the table, or its entry stays 0.
  offsets_.push_back(0);
  return static_cast<ObjectNumber>(offsets_.size());
}

void Document::begin(ObjectNumber object) {
  offsets_[object - 1] = position_;
  std::string head;
  appendInteger(head, object);
  head += " 0 obj\n";
  append(head);
}

void Document::end() {
  append("endobj\n");
}

void Document::append(std::string_view bytes) {
  // Counted when buffered, not when sent, so that offsets are right whatever is still waiting.
  // After a failed write the bytes are dropped, and the buffer does not grow.
  position_ += bytes.size();
  if (failed_) return;
  buffer_.append(bytes);
  if (buffer_.size() >= WriteSize) flush();
}

void Document::flush() {
  if (!failed_ && !buffer_.empty() && !out_.write(buffer_)) failed_ = true;
  buffer_.clear();
}

void Document::stream(ObjectNumber object, std::string_view keys, std::string_view bytes,
                      std::string_view more) {
  begin(object);
  std::string head = "<< ";
  head += keys;
  head += " /Length ";
  // The length covers both parts but not the line end put before endstream.
  appendInteger(head, static_cast<long long>(bytes.size() + more.size()));
  head += " >>\nstream\n";
  append(head);
  append(bytes);
  append(more);
  append("\nendstream\n");
  end();
}

void Document::deflatedStream(ObjectNumber object, std::string_view keys, std::string_view prefix,
                              std::string_view body) {
  const std::string_view bytes = contentDeflater().deflated(prefix, body);
  // A deflated stream has at least its zlib header, so empty means failure. The object is written
  // all the same, to keep its number and offset valid, and the first failure is kept for finish to
  // return.
  if (bytes.empty() && zlibFailure_.empty()) zlibFailure_ = "zlib could not deflate a page";
  std::string allKeys(keys);
  allKeys += " /Filter /FlateDecode";
  stream(object, allKeys, bytes);
}

void Document::useAlphas(const Content& content) {
  for (int alpha : content.alphas())
    if (std::find(alphas_.begin(), alphas_.end(), alpha) == alphas_.end())
      alphas_.push_back(alpha);
}

FontId Document::font(const Font& font) {
  // Fonts are told apart by address, and the pointer is used again in finish, so a Font must
  // outlive that call.
  for (std::size_t k = 0; k < fonts_.size(); ++k)
    if (fonts_[k] == &font) return FontId{k};
  fonts_.push_back(&font);
  fontObjects_.push_back(reserve());
  return FontId{fonts_.size() - 1};
}

FormId Document::form(double width, double height, Content& content) {
  const ObjectNumber object = reserve();
  forms_.push_back(object);
  std::string keys = "/Type /XObject /Subtype /Form /BBox [0 0 ";
  appendNumber(keys, width);
  keys += ' ';
  appendNumber(keys, height);
  // These resources list fonts and alphas but no forms, so a form's content cannot show another
  // form.
  keys += "] /Resources " + reference(formResources_);
  // Shown on a page, the form is in the page's space already: it is not turned again.
  deflatedStream(object, keys, "", content.finished());
  useAlphas(content);
  content = Content();
  return FormId{forms_.size() - 1};
}

void Document::page(double width, double height, Content& content) {
  const ObjectNumber contents = reserve();
  const ObjectNumber page = reserve();
  deflatedStream(contents, "", flipped(height), content.finished());
  useAlphas(content);
  // The caller's Content is emptied for the next page; its alphas had to be taken over before
  // this.
  content = Content();
  begin(page);
  dictionary_ = "<< /Type /Page /Parent ";
  dictionary_ += reference(pageTree_);
  dictionary_ += " /MediaBox [0 0 ";
  appendNumber(dictionary_, width);
  dictionary_ += ' ';
  appendNumber(dictionary_, height);
  dictionary_ += "] /Resources ";
  dictionary_ += reference(resources_);
  dictionary_ += " /Contents ";
  dictionary_ += reference(contents);
  dictionary_ += " >>\n";
  append(dictionary_);
  end();
  addPage(page);
}

void Document::addPage(ObjectNumber page) {
  ++pageCount_;
  // Page objects mostly come at even steps, so a long document needs few entries. Pages 7, 9 and
  // 11 make one run {7, 2, 3}. If a form then takes number 12, the next page is 14 rather than the
  // expected 7 + 3 * 2 = 13, and starts a new run.
  if (!pageRuns_.empty()) {
    PageRun& last = pageRuns_.back();
    if (last.count == 1 && page > last.first) {  // the second page gives the run its step
      last.step = page - last.first;
      ++last.count;
      return;
    }
    if (last.count > 1 && page == last.first + last.count * last.step) {
      ++last.count;
      return;
    }
  }
  pageRuns_.push_back({page, 0, 1});
}

void Document::writeFont(const Font& font, ObjectNumber object) {
  const ObjectNumber cidFont = reserve();
  const ObjectNumber descriptor = reserve();
  const ObjectNumber program = reserve();
  const ObjectNumber toUnicode = reserve();
  const ObjectNumber glyphMap = reserve();
  begin(object);
  append("<< /Type /Font /Subtype /Type0 /BaseFont /" + font.name() +
         " /Encoding /Identity-H /DescendantFonts [" + reference(cidFont) +
         "] /ToUnicode " + reference(toUnicode) + " >>\n");
  end();
  begin(cidFont);
  // The codes in the page text are CIDs; the glyph map stream turns them into glyph numbers of the
  // embedded program.
  append("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + font.name() +
         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>"
         " /FontDescriptor " +
         reference(descriptor) + " /CIDToGIDMap " + reference(glyphMap) + " /W " +
         font.widths() + " >>\n");
  end();
  begin(descriptor);
  append("<< /Type /FontDescriptor /FontName /" + font.name() + " " + font.descriptor() +
         " /FontFile2 " + reference(program) + " >>\n");
  end();
  // Length1 is the size of the font program once inflated. The three streams below go through
  // stream and not deflatedStream, so the Font must hand them over already deflated.
  std::string keys = "/Length1 ";
  appendInteger(keys, static_cast<long long>(font.programLength()));
  stream(program, keys + " /Filter /FlateDecode", font.program());
  stream(toUnicode, "/Filter /FlateDecode", font.toUnicode());
  stream(glyphMap, "/Filter /FlateDecode", font.glyphMap());
}

void Document::writeResources() {
  // Fonts and alphas go into both resource dictionaries, under the names that Content wrote. They
  // are complete only when the last page and form have been added.
  std::string shared = "/Font <<";
  for (std::size_t k = 0; k < fonts_.size(); ++k) {
    shared += " /F";
    appendInteger(shared, static_cast<long long>(k));
    shared += ' ' + reference(fontObjects_[k]);
  }
  shared += " >> /ExtGState <<";
  for (int alpha : alphas_) {
    shared += " /A";
    appendInteger(shared, alpha);
    shared += " << /ca ";
    appendNumber(shared, alpha / 1000.0);
    shared += " >>";
  }
  shared += " >>";
  begin(formResources_);
  append("<< " + shared + " >>\n");
  end();
  std::string forms = " /XObject <<";
  for (std::size_t k = 0; k < forms_.size(); ++k) {
    forms += " /X";
    appendInteger(forms, static_cast<long long>(k));
    forms += ' ' + reference(forms_[k]);
  }
  begin(resources_);
  append("<< " + shared + forms + " >> >>\n");
  end();
}

std::string Document::finish() {
  // Fonts come first, because writeFont reserves further objects; none may be added once the table
  // is begun.
  for (std::size_t k = 0; k < fonts_.size(); ++k) writeFont(*fonts_[k], fontObjects_[k]);
  writeResources();
  begin(pageTree_);
  append("<< /Type /Pages /Count ");
  std::string count;
  appendInteger(count, static_cast<long long>(pageCount_));
  append(count);
  append(" /Kids [");
  std::string kids;
  for (const PageRun& run : pageRuns_)
    for (std::size_t k = 0; k < run.count; ++k) {
      // The run {7, 2, 3} becomes "7 0 R 9 0 R 11 0 R ".
      kids += reference(static_cast<ObjectNumber>(run.first + k * run.step));
      kids += ' ';
      if (kids.size() >= WriteSize) {
        append(kids);
        kids.clear();
      }
    }
  append(kids);
  append("] >>\n");
  end();
  begin(catalog_);
  // PrintScaling None asks the viewer to print at true size instead of fitting the page to the
  // paper.
  append("<< /Type /Catalog /Pages " + reference(pageTree_) +
         " /ViewerPreferences << /PrintScaling /None >> >>\n");
  end();
  // Taken before the table is appended, as startxref must give the offset of the word xref.
  const std::uint64_t crossReference = position_;
  std::string table = "xref\n0 ";
  // One more than the objects, for entry 0, the head of the free list.
  appendInteger(table, static_cast<long long>(offsets_.size() + 1));
  table += "\n0000000000 65535 f \n";
  for (std::uint64_t offset : offsets_) {
    char entry[24];
    // Each entry must be exactly 20 bytes, the space before the line end included, because readers
    // find an entry by multiplying.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(offset));
    table += entry;
    if (table.size() >= WriteSize) {
      append(table);
      table.clear();
    }
  }
  table += "trailer\n<< /Size ";
  appendInteger(table, static_cast<long long>(offsets_.size() + 1));
  table += " /Root " + reference(catalog_) + " /Info " + reference(info_) + " >>\nstartxref\n";
  appendInteger(table, static_cast<long long>(crossReference));
  table += "\n%%EOF\n";
  append(table);
  flush();
  // Empty when every page and form was deflated.
  return zlibFailure_;
}

}  // namespace t4::pdf
