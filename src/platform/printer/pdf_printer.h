// The printer target "pdf:FILE": the printer "LST:" rendered into a PDF file.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/line_device.h"
#include "platform/preview/pdf_pages.h"

namespace t4 {

// Each opening of the printer makes a temporary file beside `file` and collects what it
// receives; closing it writes one complete PDF (the whole report, or the whole slip run) there
// and renames it over `file`. An opening whose temporary file cannot be made, and a close that
// cannot write, throw FileServiceFailure; `file` then keeps its earlier content. A printer never
// closed (a run that ended while printing) writes nothing and leaves no temporary file.
std::unique_ptr<LineDevice> makePdfPrinter(std::filesystem::path file,
                                           preview::PreviewOptions options = {});

}  // namespace t4
