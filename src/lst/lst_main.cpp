// t4slips-lst: renders a capture of the printer "LST:" (the bytes the program sent, as the file
// printer target keeps them) as plain text pages or as a PDF file.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "lst/lst_options.h"
#include "options/option_table.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/preview/lst_pages.h"
#include "platform/preview/pdf_pages.h"
#include "platform/preview/text_pages.h"
#include "platform/signals/run_signals.h"
#include "printing/slip_captions.h"
#include "text/shown.h"
#include "tools/command_table.h"

namespace {

using namespace t4;

using lst::CaptionsOption;
using lst::LstOptions;
using lst::LstUsage;
using lst::OutputOption;
constexpr std::string_view Program = program_names::Lst;

struct Arguments {
  bool captions = false;
  std::filesystem::path drives;  // the drives folder, which -o never writes into
  std::optional<std::string> output;
  std::optional<std::string> capture;
};

Arguments argumentsOf(const tools::Invocation& call) {
  const options::ParsedOptions& parsed = call.local;
  Arguments arguments;
  arguments.captions = parsed.flag(CaptionsOption.name);
  arguments.drives = call.drives;
  arguments.output = parsed.value(OutputOption.name);
  if (parsed.operands.size() > 1)
    throw options::BadUsage("only one capture can be rendered at a time");
  if (!parsed.operands.empty()) arguments.capture = std::string(parsed.operands.front());
  if (arguments.captions && !arguments.output)
    throw options::BadUsage("--captions needs -o FILE.pdf");
  return arguments;
}

// A capture read piece by piece: a file, or standard input.
class Capture {
 public:
  explicit Capture(const std::optional<std::string>& name)
      : standardInput_(!name || *name == "-"),
        name_(standardInput_ ? "standard input" : shownUtf8(*name)) {
    file_ = standardInput_ ? stdin : std::fopen(name->c_str(), "rb");
    if (!file_) throw FileServiceFailure("cannot read " + name_ + ": " + std::strerror(errno));
  }
  ~Capture() {
    if (!standardInput_) std::fclose(file_);
  }
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;

  // The capture's name as messages show it.
  const std::string& name() const { return name_; }

  // Hands every piece to `take`, to the end; throws FileServiceFailure when it cannot be read.
  template <typename Take>
  void readAll(Take take) {
    std::vector<char> buffer(ReadSize);
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0) {
      InterruptGuard::throwIfCaught();
      take(std::string_view(buffer.data(), got));
    }
    InterruptGuard::throwIfCaught();
    if (std::ferror(file_))
      throw FileServiceFailure("cannot read " + name_ + ": " + std::strerror(errno));
  }

 private:
  static constexpr std::size_t ReadSize = 1 << 16;
  bool standardInput_;
  std::string name_;  // as messages show it
  std::FILE* file_;
};

// The text pages, held in an anonymous temporary file until the whole capture is laid out, so
// that a capture found not to be printer output part way writes nothing.
class HeldText {
 public:
  HeldText() : file_(std::tmpfile()) {
    if (!file_)
      throw FileServiceFailure("cannot hold the text pages in a temporary file: " +
                               std::string(std::strerror(errno)));
  }
  ~HeldText() { std::fclose(file_); }
  HeldText(const HeldText&) = delete;
  HeldText& operator=(const HeldText&) = delete;

  void write(std::string_view text) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size())
      throw FileServiceFailure("cannot hold the text pages in a temporary file: " +
                               std::string(std::strerror(errno)));
  }
  // Copies what is held to standard output.
  void release() {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0)
      throw FileServiceFailure("cannot read the text pages back from their temporary file: " +
                               std::string(std::strerror(errno)));
    std::vector<char> buffer(1 << 16);
    std::size_t got;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file_)) > 0)
      files::writeStandardOutput(std::string_view(buffer.data(), got));
  }

 private:
  std::FILE* file_;
};

// The places not printed as sent, the first few of them.
void reportNotes(const preview::FormLayout& layout) {
  constexpr std::size_t Listed = 10;
  if (layout.noteCount() == 0) return;
  std::string message = std::to_string(layout.noteCount()) + " place(s) not printed as sent:";
  const auto& notes = layout.notes();
  for (std::size_t k = 0; k < notes.size() && k < Listed; ++k)
    message += "\n  " + preview::describe(notes[k]);
  if (layout.noteCount() > Listed)
    message += "\n  and " + std::to_string(layout.noteCount() - Listed) + " more";
  tools::tell(Program, message);
}

// A PDF written over the capture it is made from would lose the capture: the same file, after
// links are resolved (a symbolic or a hard link to it), is refused before anything is written.
void refuseOutputOverCapture(const Arguments& args) {
  if (!args.output || !args.capture || *args.capture == "-") return;
  struct stat output {};
  struct stat capture {};
  if (::stat(args.output->c_str(), &output) != 0 || ::stat(args.capture->c_str(), &capture) != 0)
    return;
  if (output.st_dev == capture.st_dev && output.st_ino == capture.st_ino)
    throw OutputRefused("will not write " + std::string(preview::PreviewWhat) + " " +
                        shownUtf8(*args.output) + ": it is the capture " +
                        shownUtf8(*args.capture) + " that it is made from");
}

// The capture rendered as the arguments say; answers the exit status.
int render(const Arguments& args) {
  // The PDF's destination is looked at before the capture is read: a refused one ends the run
  // before anything else is done.
  refuseOutputOverCapture(args);
  std::unique_ptr<files::OutputFile> out;
  if (args.output)
    out = std::make_unique<files::OutputFile>(*args.output, std::string(preview::PreviewWhat),
                                              files::OutputRules{args.drives});
  Capture capture(args.capture);
  try {
    if (out) {
      preview::PdfRendering pdf(
          *out,
          preview::PreviewOptions{args.captions
                                      ? std::span<const preview::FieldCaption>(SlipCaptions)
                                      : std::span<const preview::FieldCaption>()},
          preview::ByteSource::Capture);
      capture.readAll([&](std::string_view piece) { pdf.feed(piece); });
      out->commit(pdf.finish());
      reportNotes(pdf.layout());
    } else {
      HeldText text;
      preview::TextPages pages([&](std::string_view page) { text.write(page); });
      preview::FormLayout layout(pages, preview::ByteSource::Capture);
      capture.readAll([&](std::string_view piece) { layout.feed(piece); });
      layout.finish();
      text.release();
      reportNotes(layout);
    }
  } catch (const preview::NotPrinterOutput& bad) {
    tools::tell(Program, capture.name() + " is not printer output: at byte " +
                             std::to_string(bad.offset()) + " (line " +
                             std::to_string(bad.line()) + "), " + bad.what());
    return exit_status::Rejected;
  }
  return exit_status::Done;
}

RunOutcome renderCommand(const tools::Invocation& call) {
  return {render(argumentsOf(call)), {}};
}

constexpr tools::Command Render[] = {{"", {}, renderCommand}};

const tools::Tool LstTool{
    .program = Program, .options = LstOptions, .usage = LstUsage, .commands = Render};

}  // namespace

int main(int argc, char** argv) {
  return tools::runTool(LstTool, argc, argv);
}
