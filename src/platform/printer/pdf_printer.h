// The printer target "pdf:FILE": the printer "LST:" rendered into a PDF file.
#pragma once

#include <filesystem>
#include <memory>

#include "platform/files/output_file.h"
#include "platform/line_device.h"
#include "platform/preview/pdf_pages.h"

namespace t4 {

// Each opening of the printer makes a temporary file beside its file and draws what it receives
// into it as a PDF, page by page as the forms are printed (only the page being printed is
// held); closing it ends the PDF (the whole report, or the whole slip run) and renames it over
// the file. The first printing of the run goes to `file`, the second to numberedFileOf(`file`,
// 2), and so on, so that no printing replaces one that an earlier printing of the run wrote.
// The files follow the output service's rules (`rules`): an opening whose file is refused or
// whose temporary file cannot be made, and a write or close that cannot write, throw
// FileServiceFailure, and the file keeps its earlier content. A printing that ends otherwise
// than by its close (abandoned after a failure or a signal, or a printer destroyed while open)
// leaves its file as it was and finishes the pages printed so far into partialFileOf(its file);
// its abandoned note says so. No temporary file is left either way. A FIFO or a device gets the
// pages as they are drawn. Every completed printing is in printings(), with its pages (the
// forms printed).
std::unique_ptr<LineDevice> makePdfPrinter(std::filesystem::path file,
                                           preview::PreviewOptions options = {},
                                           files::OutputRules rules = {});

// Where an unfinished printing to `file` is kept: ".partial" before the extension
// (slips.pdf -> slips.partial.pdf; a name without an extension just gains ".partial").
std::filesystem::path partialFileOf(const std::filesystem::path& file);

// The file of the `printing`-th printing of a run to `file`: `file` itself for the first, then
// "-N" before the extension (slips.pdf -> slips-2.pdf; a name without an extension gains "-2").
std::filesystem::path numberedFileOf(const std::filesystem::path& file, std::size_t printing);

}  // namespace t4
