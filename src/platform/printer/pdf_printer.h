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
// cannot write, throw FileServiceFailure; `file` then keeps its earlier content. A printing
// that ends otherwise than by its close (abandoned after a failure or a signal, or a printer
// destroyed while open) leaves `file` as it was and keeps what it received as a PDF in
// partialFileOf(`file`); its abandoned note says so. No temporary file is left either way.
std::unique_ptr<LineDevice> makePdfPrinter(std::filesystem::path file,
                                           preview::PreviewOptions options = {});

// Where an unfinished printing to `file` is kept: ".partial" before the extension
// (slips.pdf -> slips.partial.pdf; a name without an extension just gains ".partial").
std::filesystem::path partialFileOf(const std::filesystem::path& file);

}  // namespace t4
