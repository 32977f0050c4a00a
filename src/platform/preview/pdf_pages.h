// The printed forms as a PDF file: each form one page, 8.5 inches wide and as high as its form
// length at 6 lines per inch, printed at 10 characters per inch in DejaVu Sans Mono. The pages
// are drawn one at a time, as the layout finishes the forms, and each goes out to the file when
// it is done: only the page being drawn is held.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/files/output_file.h"
#include "platform/preview/caption_layout.h"
#include "platform/preview/field_caption.h"
#include "platform/preview/lst_pages.h"

namespace t4::preview {

// What the failures of the PDF preview call the file they write.
inline constexpr std::string_view PreviewWhat = "the printer preview";

struct PreviewOptions {
  // Captions of the fields of the 24-line slip forms, drawn on every such form that has print
  // on it, each in a faint box over its field's positions (an amount's with the divider before
  // its cents); none when empty.
  std::span<const FieldCaption> slipCaptions;
};

// Where the captions of the 24-line slip forms are drawn, in the order of `captions`: in
// 7-point DejaVu Sans, each beside its field and clear of all print (see layOutCaptions).
std::vector<PlacedCaption> slipCaptionLayout(std::span<const FieldCaption> captions);

// A PDF file drawn form by form into `out`. Characters that could not be interpreted show in
// red, with a red mark in the left margin; finish() lists them on last pages. The fonts, the
// glyphs of the print and the captions are set up once for the whole file.
class PdfDocument : public FormSink {
 public:
  PdfDocument(files::OutputFile& out, PreviewOptions options);
  ~PdfDocument() override;  // unfinished: what is left is dropped, not written
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  void form(const Page& page, std::span<const PrinterNote> notes) override;
  // Draws the pages that list `notes` (`noteCount` of them in all, when more were noted than
  // kept) and ends the file. Answers why the file is not whole, "" when it is; `out` then holds
  // the file, ready to commit.
  std::string finish(std::span<const PrinterNote> notes, std::size_t noteCount);

  std::size_t pagesDrawn() const;
  bool writeFailed() const;  // a write to `out` failed: the rest is not drawn

 private:
  class Painter;
  std::unique_ptr<Painter> painter_;
};

// Printer bytes drawn into a PDF file as they arrive: the layout and the pages together.
class PdfRendering {
 public:
  PdfRendering(files::OutputFile& out, PreviewOptions options,
               ByteSource source = ByteSource::Program)
      : pages_(out, options), layout_(pages_, source) {}

  // Throws NotPrinterOutput (a Capture only).
  void feed(std::string_view bytes) { layout_.feed(bytes); }
  // Lays out what is left, lists the notes and ends the file; answers as PdfDocument::finish.
  std::string finish() {
    layout_.finish();
    return pages_.finish(layout_.notes(), layout_.noteCount());
  }

  std::size_t pagesDrawn() const { return pages_.pagesDrawn(); }
  bool writeFailed() const { return pages_.writeFailed(); }
  const FormLayout& layout() const { return layout_; }

 private:
  PdfDocument pages_;
  FormLayout layout_;
};

}  // namespace t4::preview
