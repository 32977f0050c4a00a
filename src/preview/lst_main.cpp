// t4slips-lst: renders a capture of the printer "LST:" (the bytes the program sent, as the file
// printer target keeps them) as plain text pages or as a PDF file.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/failures.h"
#include "preview/lst_pages.h"
#include "preview/pdf_pages.h"
#include "preview/text_pages.h"

namespace {

using namespace t4;

constexpr std::string_view Program = "t4slips-lst";
constexpr std::string_view Usage =
    "Usage: t4slips-lst [--captions] [-o FILE.pdf] [CAPTURE]\n"
    "Renders what the program sent to the printer (a capture such as LST.PRN; standard input\n"
    "when CAPTURE is absent or -) as the pages an Epson printer with continuous forms would\n"
    "print: 80 columns at 10 characters per inch, 6 lines per inch, each page as long as its "
    "form.\n"
    "\n"
    "  -o FILE.pdf   write a PDF file (8.5 inches wide), replaced only when complete;\n"
    "                without it, plain text pages (UTF-8) go to standard output, a form feed\n"
    "                before every page after the first, trailing spaces trimmed\n"
    "  --captions    with -o: name each printed field on the 24-line T4 slip forms\n"
    "  --help        show this help and exit\n"
    "\n"
    "Bytes that could not be interpreted are shown where they fell (in red in the PDF, which\n"
    "lists them on a last page) and listed on standard error.\n"
    "Exit status: 0 done, 2 the capture could not be read or the PDF not written, 64 bad usage.\n";

// An absent `output` sends text pages to standard output; an absent `capture` reads standard
// input, as the name "-" does.
struct Arguments {
  bool help = false;
  bool captions = false;
  std::optional<std::string> output;
  std::optional<std::string> capture;
};

// Thrown by parse and caught in main, which prints the message with a hint to --help and exits
// with BadOption.
struct BadUsage {
  std::string message;
};

// Goes through the arguments once, left to right. For "-o a.pdf -- -x", the output becomes a.pdf,
// "--" ends the options, and "-x" then falls through to the last branch as the capture.
Arguments parse(const std::vector<std::string_view>& args) {
  Arguments parsed;
  bool optionsEnded = false;
  for (std::size_t k = 0; k < args.size(); ++k) {
    std::string_view arg = args[k];
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && arg == "--help") {
      parsed.help = true;
    } else if (!optionsEnded && arg == "--captions") {
      parsed.captions = true;
    } else if (!optionsEnded && arg == "-o") {
      if (k + 1 == args.size()) throw BadUsage{"-o needs a file name"};
      // The argument after -o is taken whatever it looks like, and the increment keeps the loop
      // from reading it again as an option or a capture. A later -o replaces an earlier one.
      parsed.output = std::string(args[++k]);
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is only one character long, so it misses this branch and is kept as the capture
      // name.
      throw BadUsage{"unknown option " + std::string(arg)};
    } else if (parsed.capture) {
      throw BadUsage{"only one capture can be rendered at a time"};
    } else {
      parsed.capture = std::string(arg);
    }
  }
  // Checked after the loop, so --captions may stand before or after -o.
  if (parsed.captions && !parsed.output) throw BadUsage{"--captions needs -o FILE.pdf"};
  return parsed;
}

// The whole capture; throws FileServiceFailure when it cannot be read.
std::string readCapture(const std::optional<std::string>& name) {
  bool standardInput = !name || *name == "-";
  std::string shownName = standardInput ? "standard input" : *name;
  // Binary mode keeps the printer's control bytes as they were sent, with no line end translation.
  std::FILE* file = standardInput ? stdin : std::fopen(name->c_str(), "rb");
  if (!file) throw FileServiceFailure("cannot read " + shownName + ": " + std::strerror(errno));
  std::string bytes;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
  // fread gives 0 both at the end and on an error, so ferror tells them apart. errno is saved here
  // because fclose may change it.
  int error = std::ferror(file) ? errno : 0;
  // Standard input was not opened here, so it is left open.
  if (!standardInput) std::fclose(file);
  if (error != 0)
    throw FileServiceFailure("cannot read " + shownName + ": " + std::strerror(error));
  return bytes;
}

// Output is buffered, so a full disk may show only at the flush; success needs both the full count
// and a clean flush.
void writeText(const std::string& text) {
  bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) != 0 || !written)
    throw FileServiceFailure("cannot write standard output: " + std::string(std::strerror(errno)));
}

// Notes go to standard error, which keeps them out of text pages sent to a pipe or file.
void reportNotes(const preview::PrintedForms& forms) {
  if (forms.notes.empty()) return;
  std::fprintf(stderr, "%.*s: %zu place(s) not printed as sent:\n", int(Program.size()),
               Program.data(), forms.notes.size());
  for (const preview::PrinterNote& note : forms.notes)
    std::fprintf(stderr, "  %s\n", preview::describe(note).c_str());
}

int run(const Arguments& args) {
  if (args.help) {
    // data() works as a C string here because Usage views a whole literal, which ends in a zero
    // byte.
    std::fputs(Usage.data(), stdout);
    return 0;
  }
  // The capture is read and laid out in full before output starts, so a failed read leaves no
  // partial pages.
  preview::PrintedForms forms = preview::layOutPrinterBytes(readCapture(args.capture));
  if (args.output)
    preview::writePdfPages(forms, *args.output, preview::PreviewOptions{args.captions});
  else
    writeText(preview::textPages(forms));
  // Reached only once the pages are written; notes do not change the exit status.
  reportNotes(forms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  try {
    return run(parse(args));
  } catch (const BadUsage& bad) {
    std::fprintf(stderr, "%.*s: %s\nTry '%.*s --help'.\n", int(Program.size()), Program.data(),
                 bad.message.c_str(), int(Program.size()), Program.data());
    return ExitStatus::BadOption;
  } catch (const FileServiceFailure& failure) {
    std::fprintf(stderr, "%.*s: %s\n", int(Program.size()), Program.data(), failure.what());
    return ExitStatus::FileFailure;
  }
}
