// The printer target "pdf:FILE": the printer "LST:" rendered into a PDF file.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/line_device.h"
#include "preview/pdf_pages.h"

namespace t4 {

// Each opening of the printer collects what it receives; closing it writes one complete PDF
// (the whole report, or the whole slip run) to `file`, through a temporary file renamed over
// it. A close that cannot write throws FileServiceFailure; `file` then keeps its earlier
// content. A printer never closed (a run that ended while printing) writes nothing.
std::unique_ptr<LineDevice> makePdfPrinter(std::filesystem::path file,
                                           preview::PreviewOptions options = {});

}  // namespace t4
