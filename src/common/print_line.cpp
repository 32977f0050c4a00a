#include "common/print_line.h"

namespace t4 {

std::string_view advanceBytes(char advanceCode) {
  switch (advanceCode) {
    case '1': return "\f";
    case '-': return "\n\n\n";
    case '0': return "\n\n";
    case '*': return "";
    default: return "\n";
  }
}

std::string printedLineBytes(char advanceCode, std::string_view line) {
  std::string bytes(advanceBytes(advanceCode));
  bytes += padded(line, PrintLineWidth);
  bytes += '\r';
  return bytes;
}

void writePrintedLine(LineDevice& printer, char advanceCode, const PrintLine& line) {
  printer.write(printedLineBytes(advanceCode, line.view()));
}

}  // namespace t4
