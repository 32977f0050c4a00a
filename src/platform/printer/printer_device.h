// The printer device "LST:" on this platform: a file that every opening appends to, a command
// that every opening starts with the printed bytes on its standard input, or a PDF file that
// every opening renders what it receives into.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/files/output_file.h"
#include "platform/line_device.h"
#include "platform/preview/pdf_pages.h"

namespace t4 {

// The device for a printer target: "|COMMAND" runs COMMAND through /bin/sh -c for every
// opening; "pdf:FILE" renders every opening into the PDF file FILE (with `pdfOptions`, but
// without captions); "pdf+captions:FILE" does the same with the slip captions of `pdfOptions`;
// any other value is the path of a file that every opening appends to. The files follow the
// output service's `rules` (a T4 information file, a folder or a file of the drives folder is
// refused when the printer opens).
// Failures to open, write or close throw FileServiceFailure naming the target and the cause.
std::unique_ptr<LineDevice> makePrinterDevice(std::string_view target,
                                              preview::PreviewOptions pdfOptions = {},
                                              const files::OutputRules& rules = {});

// The file that a printer target writes, or none for a command ("|COMMAND").
std::optional<std::filesystem::path> printerTargetFile(std::string_view target);

// A printing still open when the run ends (a failure or a signal cut it short) is abandoned when
// this goes out of scope: the device keeps what it can and notes where (abandonedNote). After a
// normal close it does nothing.
class AbandonUnfinishedPrinting {
 public:
  explicit AbandonUnfinishedPrinting(LineDevice& printer) : printer_(printer) {}
  ~AbandonUnfinishedPrinting() { printer_.abandon(); }
  AbandonUnfinishedPrinting(const AbandonUnfinishedPrinting&) = delete;
  AbandonUnfinishedPrinting& operator=(const AbandonUnfinishedPrinting&) = delete;

 private:
  LineDevice& printer_;
};

// What is wrong with `target` as a printer target, for a bad-usage message: "pdf:" or
// "pdf+captions:" without a file, "|" without a command; "" when nothing is.
std::string printerTargetProblem(std::string_view target);

}  // namespace t4
