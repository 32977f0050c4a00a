#include "platform/printer/printer_device.h"

#include <string>

#include "platform/printer/pdf_printer.h"
#include "platform/printer/printer_targets.h"

namespace t4 {

std::unique_ptr<LineDevice> makePrinterDevice(std::string_view target,
                                              preview::PreviewOptions pdfOptions) {
  if (target.starts_with(PrinterTarget::CommandMark))
    return std::make_unique<PipePrinter>(
        std::string(target.substr(PrinterTarget::CommandMark.size())));
  if (target.starts_with(PrinterTarget::CaptionedPdfPrefix))
    return makePdfPrinter(
        std::filesystem::path(target.substr(PrinterTarget::CaptionedPdfPrefix.size())), pdfOptions);
  if (target.starts_with(PrinterTarget::PdfPrefix)) {
    pdfOptions.slipCaptions = {};
    return makePdfPrinter(std::filesystem::path(target.substr(PrinterTarget::PdfPrefix.size())),
                          pdfOptions);
  }
  return std::make_unique<FilePrinter>(std::string(target));
}

}  // namespace t4
