#include "platform/printer/pdf_printer.h"

#include <string>

#include "platform/preview/lst_pages.h"

namespace t4 {
namespace {

class PdfPrinter : public LineDevice {
 public:
  PdfPrinter(std::filesystem::path file, preview::PreviewOptions options)
      : file_(std::move(file)), options_(options) {}

  // The temporary file is made at once, so a folder that cannot take the PDF fails here,
  // before anything is printed, as a printer file that cannot be opened does.
  void open() override {
    bytes_.clear();
    out_ = std::make_unique<preview::ReplacingFile>(file_, std::string(preview::PreviewWhat));
  }
  void write(std::string_view bytes) override { bytes_ += bytes; }
  void close() override {
    if (!out_) return;
    std::unique_ptr<preview::ReplacingFile> out = std::move(out_);
    std::string bytes = std::move(bytes_);
    bytes_.clear();
    preview::writePdfPages(preview::layOutPrinterBytes(bytes), *out, options_);
  }

 private:
  std::filesystem::path file_;
  preview::PreviewOptions options_;
  std::string bytes_;
  std::unique_ptr<preview::ReplacingFile> out_;  // while open
};

}  // namespace

std::unique_ptr<LineDevice> makePdfPrinter(std::filesystem::path file,
                                           preview::PreviewOptions options) {
  return std::make_unique<PdfPrinter>(std::move(file), options);
}

}  // namespace t4
