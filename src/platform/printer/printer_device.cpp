/*
 * Sorts a printer target by its prefix to build its device, to name the file it writes, or to say
 * what is wrong with it. The prefixes are compared case-sensitively, and a target that matches
 * none is a plain file path. printerTargetProblem looks for a prefix with nothing after it; the
 * other two functions take the rest as it is.
 */
#include "platform/printer/printer_device.h"

#include <string>

#include "platform/printer/pdf_printer.h"
#include "platform/printer/printer_targets.h"

namespace t4 {

std::unique_ptr<LineDevice> makePrinterDevice(std::string_view target,
                                              preview::PreviewOptions pdfOptions,
                                              const files::OutputRules& rules) {
  if (target.starts_with(printer_target::CommandMark))
    return std::make_unique<PipePrinter>(
        std::string(target.substr(printer_target::CommandMark.size())));
  if (target.starts_with(printer_target::CaptionedPdfPrefix))
    return makePdfPrinter(
        std::filesystem::path(target.substr(printer_target::CaptionedPdfPrefix.size())), pdfOptions,
        rules);
  if (target.starts_with(printer_target::PdfPrefix)) {
    // pdfOptions is a by-value parameter, so clearing the captions leaves the caller's options
    // alone.
    pdfOptions.slipCaptions = {};
    return makePdfPrinter(std::filesystem::path(target.substr(printer_target::PdfPrefix.size())),
                          pdfOptions, rules);
  }
  return std::make_unique<FilePrinter>(std::string(target), rules);
}

std::optional<std::filesystem::path> printerTargetFile(std::string_view target) {
  if (target.starts_with(printer_target::CommandMark)) return std::nullopt;
  // Neither prefix starts the other ("pdf:" and "pdf+" differ at the fourth character), so their
  // order does not matter.
  for (const std::string_view prefix :
       {printer_target::CaptionedPdfPrefix, printer_target::PdfPrefix})
    if (target.starts_with(prefix)) return std::filesystem::path(target.substr(prefix.size()));
  return std::filesystem::path(target);
}

std::string printerTargetProblem(std::string_view target) {
  for (std::string_view pdf : {printer_target::PdfPrefix, printer_target::CaptionedPdfPrefix})
    if (target == pdf)
      return "the printer target " + std::string(pdf) + " names no PDF file after it";
  // The search starts after the mark: "| " finds nothing and is a problem, "| lpr" finds the l at
  // index 2.
  if (target.starts_with(printer_target::CommandMark) &&
      target.find_first_not_of(" \t", printer_target::CommandMark.size()) == std::string_view::npos)
    return "the printer target " + std::string(target) + " names no command after |";
  return {};
}

}  // namespace t4
