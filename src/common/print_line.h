// The printed-line writer: every line the system prints goes through it.
// The printer receives the paper advance chosen by the AdvanceCode, then all 80 characters of
// the PrintLine (trailing spaces included), then one carriage return; no line feed follows.
#pragma once

#include <string>
#include <string_view>

#include "common/block.h"
#include "platform/line_device.h"

namespace t4 {

inline constexpr std::size_t PrintLineWidth = 80;
using PrintLine = Block<PrintLineWidth>;

// The bytes of the paper movement for an AdvanceCode: "1" form feed, "-" three line feeds,
// "0" two, "*" none (overprint), any other character one line feed.
constexpr std::string_view advanceBytes(char advanceCode) {
  switch (advanceCode) {
    case '1':
      return "\f";
    case '-':
      return "\n\n\n";
    case '0':
      return "\n\n";
    case '*':
      return "";
    default:
      return "\n";
  }
}

// The whole byte sequence of one printed line.
std::string printedLineBytes(char advanceCode, std::string_view line);

// Writes one printed line to the printer.
void writePrintedLine(LineDevice& printer, char advanceCode, const PrintLine& line);

}  // namespace t4
