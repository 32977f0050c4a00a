// A PDF file written as it is drawn, into the output service: each object goes out as soon as it
// is complete, and only the objects' offsets are kept (for the cross-reference at the end), so a
// file of any number of pages takes the same memory. Page contents are deflated on the run's one
// zlib stream, reused from page to page and from file to file; the fonts, subset once in the run
// (pdf_font.h), are embedded as CID fonts (Identity-H, with the map from CIDs to Unicode that
// text extraction reads).
//
// Every file says that its pages are not to be scaled when printed (/PrintScaling /None): they
// go on pre-printed forms, where print moved by a printer's "fit to page" misses its boxes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files/output_file.h"
#include "platform/pdf/pdf_font.h"

namespace t4::pdf {

struct Rgb {
  double r, g, b;
};

// A font or a form as the document's pages name it.
struct FontId {
  std::size_t index;
};
struct FormId {
  std::size_t index;
};

// What a page or a form draws, in its own space: points from the top left corner, y down.
// Text is placed by its baseline's left end.
class Content {
 public:
  void fillColour(Rgb c);
  void strokeColour(Rgb c);
  void lineWidth(double width);
  // Fills drawn from now on (until restore()) let `alpha` of their colour through.
  void fillAlpha(double alpha);
  void rectangle(double x, double y, double width, double height);
  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void closePath();
  void fill();
  void stroke();
  void save();
  void restore();
  // Scales by (sx, sy) about the origin, then moves by (dx, dy) (as PDF's cm operator).
  void transform(double sx, double sy, double dx, double dy);
  // Glyphs of `font` at `size` points, one advance after another, from (x, baseline); widened
  // or narrowed by `xScale`.
  void text(FontId font, double size, double x, double baseline, std::span<const Glyph> glyphs,
            double xScale = 1);
  void form(FormId form);

  // The operators so far, ended as a whole content stream; the content is then empty again.
  const std::string& finished();
  // The alphas that fillAlpha() used, each once, in thousandths.
  const std::vector<int>& alphas() const { return alphas_; }

 private:
  void endText();
  // An operation outside any text object, with its operands.
  void operation(std::string_view op);
  void operation(std::initializer_list<double> operands, std::string_view op);
  void point(double x, double y);

  std::string bytes_;
  std::vector<int> alphas_;
  bool inText_ = false;
  // In a text object: its font and size, its matrix's widening (0 before it is set) and where
  // its last text started.
  std::size_t font_ = SIZE_MAX;
  double size_ = 0;
  double xScale_ = 0;
  double lineX_ = 0;
  double lineY_ = 0;
};

// What the document information says.
struct DocumentInfo {
  std::string title;
  std::string creator;
};

class Document {
 public:
  // Writes the file's header into `out`.
  Document(files::OutputFile& out, const DocumentInfo& info);
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // A font for the pages; its objects are written at finish().
  FontId font(const Font& font);
  // A form drawn once in the file and shown on any page by Content::form(): `content` in a box
  // `width` by `height` points, in the space of the page that shows it (from its top left).
  FormId form(double width, double height, Content& content);
  // A page `width` by `height` points, drawn by `content` (emptied for the next page).
  void page(double width, double height, Content& content);
  // The fonts, the page tree and the cross-reference: the file is complete, ready to commit.
  // Answers why it is not, "" when it is (a failed write is kept by `out`, which reports it).
  std::string finish();

  std::size_t pages() const { return pageCount_; }
  bool writeFailed() const { return failed_; }

 private:
  using ObjectNumber = std::uint32_t;
  ObjectNumber reserve();
  void begin(ObjectNumber object);  // "N 0 obj"
  // A stream object: its dictionary's other keys, then what deflating `prefix` and `body` gives.
  void deflatedStream(ObjectNumber object, std::string_view keys, std::string_view prefix,
                      std::string_view body);
  void stream(ObjectNumber object, std::string_view keys, std::string_view bytes,
              std::string_view more = {});
  void end();  // "endobj"
  void append(std::string_view bytes);
  void flush();
  void useAlphas(const Content& content);
  void addPage(ObjectNumber page);
  void writeFont(const Font& font, ObjectNumber object);
  void writeResources();

  files::OutputFile& out_;
  std::string buffer_;              // written, not yet handed to out_
  std::uint64_t position_ = 0;      // of the next byte in the file
  std::vector<std::uint64_t> offsets_;  // of each object, by number - 1
  bool failed_ = false;
  std::string zlibFailure_;

  ObjectNumber catalog_, pageTree_, info_, resources_, formResources_;
  // The page objects in order, as runs of numbers a step apart (each page's number comes two
  // after the one before, its contents between them), so that a file of any number of pages
  // keeps a few of them.
  struct PageRun {
    ObjectNumber first;
    ObjectNumber step;
    std::size_t count;
  };
  std::vector<PageRun> pageRuns_;
  std::size_t pageCount_ = 0;
  std::vector<const Font*> fonts_;
  std::vector<ObjectNumber> fontObjects_;
  std::vector<ObjectNumber> forms_;
  std::vector<int> alphas_;
  std::string dictionary_;  // a page's dictionary being made, reused
};

}  // namespace t4::pdf
