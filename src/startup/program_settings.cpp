/*
 * Turns the command line and environment into ProgramSettings through the shared option table, and
 * makes the help text from the same table. A help or version request returns before the drives
 * folder and the printer are looked at, leaving those members at their defaults. For a run, a
 * printer target with nothing after its prefix throws BadOption here.
 */
#include "startup/program_settings.h"

namespace t4 {
namespace {

constexpr std::string_view DefaultPrinter = "LST.PRN";
constexpr std::string_view PdfTargets[] = {"pdf:", "pdf+captions:"};
constexpr std::string_view CommandPrefix = "|";

std::string joined(std::span<const std::string_view> words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  return text;
}

// A printer target that names no file or command is refused at the start, not after the
// operator has worked up to the first printing.
void checkPrinterTarget(std::string_view target) {
  // The comparison is with the whole target, so "pdf:" alone is refused while "pdf:a.pdf" passes.
  for (std::string_view pdf : PdfTargets)
    if (target == pdf)
      throw BadOption("printer target \"" + std::string(pdf) + "\" needs a file name after " +
                      std::string(pdf));
  // The search starts after the bar: "| " holds only blanks and is refused, "| lpr" stops at the l
  // and passes.
  if (target.starts_with(CommandPrefix) &&
      target.find_first_not_of(" \t", CommandPrefix.size()) == std::string_view::npos)
    throw BadOption("printer target \"" + std::string(target) + "\" needs a command after |");
}

}  // namespace

ProgramSettings parseProgramSettings(std::span<const std::string_view> arguments,
                                     const options::Environment& env) {
  const options::ParsedOptions parsed = options::parseOptions(ProgramOptions, arguments, env);
  ProgramSettings settings;
  if (parsed.help) settings.action = ProgramSettings::Action::Help;
  // Tested after help, so version wins when both are set.
  if (parsed.version) settings.action = ProgramSettings::Action::Version;
  if (settings.action != ProgramSettings::Action::Run) return settings;
  settings.drives = options::drivesFolder(parsed, env);
  settings.printer = parsed.value(PrinterOption.name).value_or(std::string(DefaultPrinter));
  checkPrinterTarget(settings.printer);
  settings.plain = parsed.flag(PlainOption.name);
  settings.bell = !parsed.flag(NoBellOption.name);
  // Without operands the text stays nullopt, which is not the same as an empty text.
  if (!parsed.operands.empty()) settings.commandLineText = joined(parsed.operands);
  return settings;
}

std::string usageText() {
  return options::helpText(ProgramUsageText, ProgramOptions);
}

}  // namespace t4
