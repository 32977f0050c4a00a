#include "platform/printer/pdf_printer.h"

#include <exception>
#include <string>

#include "platform/preview/lst_pages.h"

namespace t4 {
namespace {

class PdfPrinter : public LineDevice {
 public:
  PdfPrinter(std::filesystem::path file, preview::PreviewOptions options)
      : file_(std::move(file)), options_(options) {}
  ~PdfPrinter() override { abandon(); }
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;

  // The temporary file is made at once, so a folder that cannot take the PDF fails here,
  // before anything is printed, as a printer file that cannot be opened does.
  void open() override {
    bytes_.clear();
    note_.clear();
    out_ = std::make_unique<files::OutputFile>(file_, std::string(preview::PreviewWhat));
  }
  void write(std::string_view bytes) override { bytes_ += bytes; }
  void close() override {
    if (!out_) return;
    std::unique_ptr<files::OutputFile> out = std::move(out_);
    std::string bytes = std::move(bytes_);
    bytes_.clear();
    preview::writePdfPages(preview::layOutPrinterBytes(bytes), *out, options_);
  }
  // The destination keeps its earlier content; what was printed goes to the partial file.
  void abandon() noexcept override {
    if (!out_) return;
    out_.reset();  // its temporary file goes with it
    std::string bytes = std::move(bytes_);
    bytes_.clear();
    if (bytes.empty()) return;  // nothing was printed: nothing to keep
    const std::filesystem::path partial = partialFileOf(file_);
    try {
      preview::writePdfPages(preview::layOutPrinterBytes(bytes), partial, options_);
      note_ = "the printing did not end normally: " + file_.string() +
              " is as it was, and what was printed is kept in " + partial.string();
    } catch (const std::exception& failure) {
      note_ = "the printing did not end normally: " + file_.string() +
              " is as it was, and what was printed could not be kept: " + failure.what();
    } catch (...) {
      note_ = "the printing did not end normally: " + file_.string() + " is as it was";
    }
  }
  std::string abandonedNote() const override { return note_; }

 private:
  std::filesystem::path file_;
  preview::PreviewOptions options_;
  std::string bytes_;
  std::unique_ptr<files::OutputFile> out_;  // while open
  std::string note_;                        // after an abandoned printing
};

}  // namespace

std::filesystem::path partialFileOf(const std::filesystem::path& file) {
  std::filesystem::path partial = file;
  partial.replace_filename(file.stem().string() + ".partial" + file.extension().string());
  return partial;
}

std::unique_ptr<LineDevice> makePdfPrinter(std::filesystem::path file,
                                           preview::PreviewOptions options) {
  return std::make_unique<PdfPrinter>(std::move(file), options);
}

}  // namespace t4
