#include "common/print_line.h"

#include <algorithm>
#include <array>

namespace t4 {

std::string printedLineBytes(char advanceCode, std::string_view line) {
  std::string bytes(advanceBytes(advanceCode));
  bytes += padded(line, PrintLineWidth);
  bytes += '\r';
  return bytes;
}

// The longest paper movement, the line and its carriage return, built on the stack: a printed
// line costs no allocation.
constexpr std::size_t LongestAdvance = 3;
constexpr char CarriageReturn = '\r';

void writePrintedLine(LineDevice& printer, char advanceCode, const PrintLine& line) {
  std::array<char, LongestAdvance + PrintLineWidth + 1> bytes;
  const std::string_view advance = advanceBytes(advanceCode);
  const std::string_view text = line.view();
  if (advance.size() > LongestAdvance) return printer.write(printedLineBytes(advanceCode, text));
  char* end = std::copy(advance.begin(), advance.end(), bytes.begin());
  end = std::copy(text.begin(), text.end(), end);
  *end++ = CarriageReturn;
  printer.write(std::string_view(bytes.data(), static_cast<std::size_t>(end - bytes.data())));
}

}  // namespace t4
