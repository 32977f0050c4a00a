/*
 * Gathers the bytes of one printing in memory, from open through each write, and lays them out as
 * a PDF only at close, since the pages are made from the complete stream.
 */
#include "preview/pdf_printer.h"

#include <string>

#include "preview/lst_pages.h"

namespace t4 {
namespace {

class PdfPrinter : public LineDevice {
 public:
  PdfPrinter(std::filesystem::path file, preview::PreviewOptions options)
      : file_(std::move(file)), options_(options) {}

  void open() override {
    bytes_.clear();
    open_ = true;
  }
  void write(std::string_view bytes) override { bytes_ += bytes; }
  void close() override {
    // The flag drops before rendering starts, so a second close, even after one that threw, does
    // nothing.
    if (!open_) return;
    open_ = false;
    std::string bytes = std::move(bytes_);
    bytes_.clear();
    preview::writePdfPages(preview::layOutPrinterBytes(bytes), file_, options_);
  }

 private:
  std::filesystem::path file_;
  preview::PreviewOptions options_;
  std::string bytes_;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<LineDevice> makePdfPrinter(std::filesystem::path file,
                                           preview::PreviewOptions options) {
  return std::make_unique<PdfPrinter>(std::move(file), options);
}

}  // namespace t4
