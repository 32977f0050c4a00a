#include "platform/printer/pdf_printer.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/preview/pdf_pages.h"
#include "platform/signals/run_signals.h"

namespace t4 {
namespace {

constexpr std::string_view PartialMark = ".partial";  // in the name of a printing's partial file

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
    pdf_.reset();
    out_.reset();
    note_.clear();
    received_ = false;
    kind_ = PrintingKind::Unnamed;
    current_ = numberedFileOf(file_, ++openings_);
    out_ = std::make_unique<files::OutputFile>(current_, std::string(preview::PreviewWhat), rules_);
    if (openings_ == 1) removeLeftTemporaries();
    pdf_ = std::make_unique<preview::PdfRendering>(*out_, options_);
  }
  // Each form is drawn as soon as the paper leaves it. A signal that ends the run stops the
  // printing before the next bytes, as a printer file's writes do; a write that fails ends the
  // printing at once, its file as it was.
  void write(std::string_view bytes) override {
    if (!pdf_) return;
    InterruptGuard::throwIfCaught();
    received_ = received_ || !bytes.empty();
    pdf_->feed(bytes);
    if (pdf_->writeFailed()) close();  // throws the write's failure
  }
  void close() override {
    if (!pdf_) return;
    std::unique_ptr<files::OutputFile> out = std::move(out_);
    std::unique_ptr<preview::PdfRendering> pdf = std::move(pdf_);
    out->commit(pdf->finish());
    printings_.push_back({kind_, pdf->layout().formsFinished(), current_.string()});
  }
  // The printing's file keeps its earlier content; the pages drawn so far, and the form being
  // printed, are finished into the partial file. What went straight to a FIFO or a device
  // stays sent.
  void abandon() noexcept override {
    if (!pdf_) return;
    std::unique_ptr<files::OutputFile> out = std::move(out_);
    std::unique_ptr<preview::PdfRendering> pdf = std::move(pdf_);
    if (!received_) return;  // nothing was printed: nothing to keep; the temporary file goes
    const std::string ended = "the printing did not end normally: ";
    if (out->way() != files::OutputWay::Replaced) {
      note_ = ended + "what was printed went straight to " + current_.string() + ", cut short";
      return;
    }
    const std::filesystem::path partial = partialFileOf(current_);
    try {
      out->keepAs(partial);
      out->commit(pdf->finish());
      note_ = ended + current_.string() + " is as it was, and what was printed is kept in " +
              partial.string();
    } catch (const std::exception& failure) {
      note_ = ended + current_.string() +
              " is as it was, and what was printed could not be kept: " + failure.what();
    } catch (...) {
      note_ = ended + current_.string() + " is as it was";
    }
  }
  std::string abandonedNote() const override { return note_; }

  // The temporary files that printings of an earlier run left when a kill ended it, those of
  // FILE and of the files named after it (FILE-2.pdf, FILE.partial.pdf, FILE-2.partial.pdf),
  // are removed once the folder is known to be one that the printings may use.
  void removeLeftTemporaries() const {
    const std::string stem = file_.stem().string();
    const std::string extension = file_.extension().string();
    const auto isPrinting = [&](std::string_view name) {
      if (!name.starts_with(stem) || !name.ends_with(extension)) return false;
      name = name.substr(stem.size(), name.size() - stem.size() - extension.size());
      if (name.ends_with(PartialMark)) name.remove_suffix(PartialMark.size());
      if (name.empty()) return true;
      return name.size() > 1 && name.front() == '-' &&
             std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    const std::filesystem::path folder =
        file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    files::removeLeftTemporaries(folder, isPrinting);
  }
  void name(PrintingKind kind) override { kind_ = kind; }
  std::vector<PrintingRecord> printings() const override { return printings_; }

 private:
  std::filesystem::path file_;
  preview::PreviewOptions options_;
  files::OutputRules rules_;
  std::size_t openings_ = 0;       // printings begun in this run
  std::filesystem::path current_;  // the file of the printing begun last
  PrintingKind kind_ = PrintingKind::Unnamed;
  // While open: the printing's output and the pages drawn into it (destroyed first).
  std::unique_ptr<files::OutputFile> out_;
  std::unique_ptr<preview::PdfRendering> pdf_;
  bool received_ = false;                  // bytes came in since the opening
  std::string note_;                       // after an abandoned printing
  std::vector<PrintingRecord> printings_;  // the completed ones
};

}  // namespace

std::filesystem::path partialFileOf(const std::filesystem::path& file) {
  std::filesystem::path partial = file;
  partial.replace_filename(file.stem().string() + std::string(PartialMark) +
                           file.extension().string());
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
