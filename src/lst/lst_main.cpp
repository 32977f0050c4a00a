// t4slips-lst: renders a capture of the printer "LST:" (the bytes the program sent, as the file
// printer target keeps them) as plain text pages or as a PDF file.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "options/option_table.h"
#include "options/shared_options.h"
#include "platform/failures.h"
#include "platform/preview/lst_pages.h"
#include "platform/preview/pdf_pages.h"
#include "platform/preview/text_pages.h"
#include "printing/slip_captions.h"

namespace {

using namespace t4;

constexpr std::string_view Program = "t4slips-lst";

constexpr options::Option OutputOption{
    "--output",
    options::OptionKind::Value,
    "FILE.pdf",
    "",
    "",
    "Write a PDF file (8.5 inches wide), replaced only when complete. Without it, plain text "
    "pages (UTF-8) go to standard output, a form feed before every page after the first, "
    "trailing spaces trimmed.",
    'o'};
constexpr options::Option CaptionsOption{
    "--captions", options::OptionKind::Flag,
    "",           "",
    "",           "With --output: name each printed field on the 24-line T4 slip forms."};
constexpr std::array LstOptions{OutputOption, CaptionsOption, options::HelpOption,
                                options::VersionOption};
constexpr options::ProgramUsage LstUsage{
    Program, "[--captions] [-o FILE.pdf] [CAPTURE]",
    "Renders what the program sent to the printer (a capture such as LST.PRN; standard input "
    "when CAPTURE is absent or -) as the pages an Epson printer with continuous forms would "
    "print: 80 columns at 10 characters per inch, 6 lines per inch, each page as long as its "
    "form.",
    "Bytes that could not be interpreted are shown where they fell (in red in the PDF, which "
    "lists them on a last page) and listed on standard error.\n\nExit status: 0 done, 2 the "
    "capture could not be read or the PDF not written, 64 bad usage."};

struct Arguments {
  bool help = false;
  bool version = false;
  bool captions = false;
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
  arguments.captions = parsed.flag(CaptionsOption.name);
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
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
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

int run(const Arguments& args) {
  if (args.help) {
    std::fputs(options::helpText(LstUsage, LstOptions).c_str(), stdout);
    return 0;
  }
  if (args.version) {
    std::printf("%.*s %.*s\n", int(Program.size()), Program.data(), int(options::Version.size()),
                options::Version.data());
    return 0;
  }
  preview::PrintedForms forms = preview::layOutPrinterBytes(readCapture(args.capture));
  if (args.output)
    preview::writePdfPages(
        forms, *args.output,
        preview::PreviewOptions{args.captions ? std::span<const preview::FieldCaption>(SlipCaptions)
                                              : std::span<const preview::FieldCaption>()});
  else
    writeText(preview::textPages(forms));
  reportNotes(forms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    return run(parse(args));
  } catch (const options::BadUsage& bad) {
    std::fputs(options::badUsageMessage(Program, bad).c_str(), stderr);
    return ExitStatus::BadOption;
  } catch (const FileServiceFailure& failure) {
    std::fprintf(stderr, "%.*s: %s\n", int(Program.size()), Program.data(), failure.what());
    return ExitStatus::FileFailure;
  }
}
