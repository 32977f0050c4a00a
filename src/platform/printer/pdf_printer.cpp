#include "platform/printer/pdf_printer.h"

#include <exception>
#include <string>

#include "platform/preview/lst_pages.h"

namespace t4 {
namespace {

class PdfPrinter : public LineDevice {
 public:
  PdfPrinter(std::filesystem::path file, preview::PreviewOptions options, files::OutputRules rules)
      : file_(std::move(file)), options_(options), rules_(std::move(rules)) {}
  ~PdfPrinter() override { abandon(); }
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;

  // The temporary file is made at once, so a folder that cannot take the PDF fails here,
  // before anything is printed, as a printer file that cannot be opened does.
  void open() override {
    bytes_.clear();
    note_.clear();
    kind_ = PrintingKind::Unnamed;
    current_ = numberedFileOf(file_, ++openings_);
    out_ = std::make_unique<files::OutputFile>(current_, std::string(preview::PreviewWhat), rules_);
  }
  void write(std::string_view bytes) override { bytes_ += bytes; }
  void close() override {
    if (!out_) return;
    std::unique_ptr<files::OutputFile> out = std::move(out_);
    std::string bytes = std::move(bytes_);
    bytes_.clear();
    const preview::PrintedForms forms = preview::layOutPrinterBytes(bytes);
    preview::writePdfPages(forms, *out, options_);
    printings_.push_back({kind_, forms.pages.size(), current_.string()});
  }
  // The printing's file keeps its earlier content; what was printed goes to the partial file.
  void abandon() noexcept override {
    if (!out_) return;
    out_.reset();  // its temporary file goes with it
    std::string bytes = std::move(bytes_);
    bytes_.clear();
    if (bytes.empty()) return;  // nothing was printed: nothing to keep
    const std::filesystem::path partial = partialFileOf(current_);
    try {
      files::OutputFile out(partial, std::string(preview::PreviewWhat), rules_,
                            files::OnSignal::Finish);
      preview::writePdfPages(preview::layOutPrinterBytes(bytes), out, options_);
      note_ = "the printing did not end normally: " + current_.string() +
              " is as it was, and what was printed is kept in " + partial.string();
    } catch (const std::exception& failure) {
      note_ = "the printing did not end normally: " + current_.string() +
              " is as it was, and what was printed could not be kept: " + failure.what();
    } catch (...) {
      note_ = "the printing did not end normally: " + current_.string() + " is as it was";
    }
  }
  std::string abandonedNote() const override { return note_; }
  void name(PrintingKind kind) override { kind_ = kind; }
  std::vector<PrintingRecord> printings() const override { return printings_; }

 private:
  std::filesystem::path file_;
  preview::PreviewOptions options_;
  files::OutputRules rules_;
  std::size_t openings_ = 0;       // printings begun in this run
  std::filesystem::path current_;  // the file of the printing begun last
  PrintingKind kind_ = PrintingKind::Unnamed;
  std::string bytes_;
  std::unique_ptr<files::OutputFile> out_;  // while open
  std::string note_;                        // after an abandoned printing
  std::vector<PrintingRecord> printings_;   // the completed ones
};

}  // namespace

std::filesystem::path partialFileOf(const std::filesystem::path& file) {
  std::filesystem::path partial = file;
  partial.replace_filename(file.stem().string() + ".partial" + file.extension().string());
  return partial;
}

std::filesystem::path numberedFileOf(const std::filesystem::path& file, std::size_t printing) {
  if (printing <= 1) return file;
  std::filesystem::path numbered = file;
  numbered.replace_filename(file.stem().string() + "-" + std::to_string(printing) +
                            file.extension().string());
  return numbered;
}

std::unique_ptr<LineDevice> makePdfPrinter(std::filesystem::path file,
                                           preview::PreviewOptions options,
                                           files::OutputRules rules) {
  return std::make_unique<PdfPrinter>(std::move(file), options, std::move(rules));
}

}  // namespace t4
