// t4slips-lst: renders a capture of the printer "LST:" (the bytes the program sent, as the file
// printer target keeps them) as plain text pages or as a PDF file.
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
#include "options/shared_options.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/preview/lst_pages.h"
#include "platform/preview/pdf_pages.h"
#include "platform/preview/text_pages.h"
#include "platform/signals/run_signals.h"
#include "printing/slip_captions.h"

namespace {

using namespace t4;

using lst::CaptionsOption;
using lst::LstOptions;
using lst::LstUsage;
using lst::OutputOption;
constexpr std::string_view Program = lst::LstProgramName;

struct Arguments {
  bool help = false;
  bool version = false;
  bool captions = false;
  std::filesystem::path drives;  // the drives folder, which -o never writes into
  std::optional<std::string> output;
  std::optional<std::string> capture;
};

Arguments parse(const std::vector<std::string_view>& args) {
  const options::ParsedOptions parsed =
      options::parseOptions(LstOptions, args, options::processEnvironment);
  Arguments arguments;
  arguments.help = parsed.help;
  arguments.version = parsed.version;
  if (parsed.help || parsed.version) return arguments;
  // No step of this program has a fast path: the mask is read so that a bad T4_SHORTCUTS is
  // refused as every program refuses it.
  options::shortcutsFrom(options::processEnvironment);
  arguments.captions = parsed.flag(CaptionsOption.name);
  arguments.drives = options::drivesFolder(parsed, options::processEnvironment);
  arguments.output = parsed.value(OutputOption.name);
  if (parsed.operands.size() > 1)
    throw options::BadUsage("only one capture can be rendered at a time");
  if (!parsed.operands.empty()) arguments.capture = std::string(parsed.operands.front());
  if (arguments.captions && !arguments.output)
    throw options::BadUsage("--captions needs -o FILE.pdf");
  return arguments;
}

// The whole capture; throws FileServiceFailure when it cannot be read.
std::string readCapture(const std::optional<std::string>& name) {
  bool standardInput = !name || *name == "-";
  std::string shownName = standardInput ? "standard input" : *name;
  std::FILE* file = standardInput ? stdin : std::fopen(name->c_str(), "rb");
  if (!file) throw FileServiceFailure("cannot read " + shownName + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[1 << 16];
  std::size_t got;
  // A signal that ends the run cuts a read short: it is looked for after every piece.
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
    bytes.append(buffer, got);
    InterruptGuard::throwIfCaught();
  }
  int error = std::ferror(file) ? errno : 0;
  if (!standardInput) std::fclose(file);
  if (error != 0)
    throw FileServiceFailure("cannot read " + shownName + ": " + std::strerror(error));
  return bytes;
}

void writeText(const std::string& text) {
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written)
    throw FileServiceFailure("cannot write standard output: " + std::string(std::strerror(errno)));
}

void reportNotes(const preview::PrintedForms& forms) {
  if (forms.notes.empty()) return;
  std::fprintf(stderr, "%.*s: %zu place(s) not printed as sent:\n", int(Program.size()),
               Program.data(), forms.notes.size());
  for (const preview::PrinterNote& note : forms.notes)
    std::fprintf(stderr, "  %s\n", preview::describe(note).c_str());
}

// The answer to --help or --version; one that cannot be written is a failed write.
int answer(const std::string& text) {
  files::writeStandardOutput(text);
  return 0;
}

int run(const Arguments& args) {
  if (args.help) return answer(options::helpText(LstUsage, LstOptions));
  if (args.version) return answer(options::versionLine(Program) + "\n");
  // The PDF's destination is looked at before the capture is read: a refused one ends the run
  // before anything else is done.
  std::unique_ptr<files::OutputFile> out;
  if (args.output)
    out = std::make_unique<files::OutputFile>(*args.output, std::string(preview::PreviewWhat),
                                              files::OutputRules{args.drives});
  preview::PrintedForms forms = preview::layOutPrinterBytes(readCapture(args.capture));
  InterruptGuard::throwIfCaught();
  if (out)
    preview::writePdfPages(
        forms, *out,
        preview::PreviewOptions{args.captions ? std::span<const preview::FieldCaption>(SlipCaptions)
                                              : std::span<const preview::FieldCaption>()});
  else
    writeText(preview::textPages(forms));
  reportNotes(forms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  return runProgram(Program, [&]() -> RunOutcome {
    try {
      return {run(parse(words)), {}};
    } catch (const options::BadUsage& bad) {
      return {ExitStatus::BadOption, options::badUsageMessage(Program, bad)};
    }
  });
}
