#include "platform/printer/printer_device.h"

#include <string>

#include "platform/printer/printer_targets.h"

namespace t4 {

namespace {
constexpr char CommandMark = '|';  // a target starting with it names a command
}

std::unique_ptr<LineDevice> makePrinterDevice(std::string_view target) {
  if (!target.empty() && target.front() == CommandMark)
    return std::make_unique<PipePrinter>(std::string(target.substr(1)));
  return std::make_unique<FilePrinter>(std::string(target));
}

}  // namespace t4
