// Expected printed lines of the error check report, placed column by column from the report's
// layout as written down for the operator, independently of the code's own tables.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "support/error_report_lines.h"
#include "support/expected_line.h"
#include "support/printed_bytes.h"

namespace t4::testing {

// The bytes a printed line reaches the printer as: the paper movement, 80 characters, CR.
inline std::string printed(char advance, const std::string& line) {
  const std::string_view movement = advance == '1' ? "\f" : advance == '0' ? "\n\n" : "\n";
  return std::string(movement) + line + "\r";
}

// The five heading lines of page `page` as "  n" in columns 78 to 80.
inline std::string headingBytes(std::string_view date, std::string_view page) {
  std::string bytes = printed(ReportHeadingAdvances[0], reportHeadingLine1(date, page));
  for (std::size_t k = 1; k < std::size(ReportHeading); ++k)
    bytes += printed(ReportHeadingAdvances[k], std::string(ReportHeading[k]));
  return bytes;
}

// The legend, maximums and rate lines that close every report, each after a blank line.
inline std::string closingReferenceBytes() {
  std::string bytes;
  for (std::string_view line : ReportClosing)
    bytes += printed(ReportClosingAdvance, std::string(line));
  return bytes;
}

}  // namespace t4::testing
