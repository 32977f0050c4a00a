// Helpers for the slip printer output in tests: expected lines built column by column, the
// control lines and slips as the print run sends them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/line_device.h"
#include "support/expected_line.h"
#include "support/files.h"
#include "support/printed_bytes.h"
#include "support/recording_printer.h"

namespace t4::testing {

// The bytes of one printed line: the advance, the 80 characters, a carriage return.
inline std::string printed(std::string_view advance, const ExpectedLine& line) {
  return std::string(advance) + line.str() + "\r";
}
inline constexpr std::string_view FormFeed = "\f";
inline constexpr std::string_view OneLine = "\n";
inline constexpr std::string_view ThreeLines = "\n\n\n";

// A text placed on one line of a slip.
struct Placed {
  int line;  // 1 to 10
  int column;
  std::string text;
};

// The bytes of a whole slip: its ten lines with their advances, filled from `placed`.
inline std::string expectedSlip(const std::vector<Placed>& placed,
                                std::string_view firstAdvance = FormFeed) {
  const std::string_view advances[] = {firstAdvance, ThreeLines, ThreeLines, ThreeLines, OneLine,
                                       OneLine,      OneLine,    OneLine,    OneLine,    OneLine};
  std::string bytes;
  for (int line = 1; line <= 10; ++line) {
    ExpectedLine text;
    for (const auto& p : placed)
      if (p.line == line) text.at(p.column, p.text);
    bytes += printed(advances[line - 1], text);
  }
  return bytes;
}

// The set-up line: page length 24, no skip over the perforation, carriage return, form feed.
inline std::string setupBytes() {
  return printed(OneLine, ExpectedLine().at(1,
                                            "\x1b"
                                            "C\x18\x1bO\r\f"));
}

// The reset line with the 10 digits of the insurable total.
inline std::string resetBytes(std::string_view insurableDigits) {
  std::string controls(
      "\x1b"
      "CB\r\x1bT\x12\x1b"
      "F\x14\x1bH\x1bWH\x1b-");
  controls += '\0';
  controls += "\x1bT\f UIC INSURABLE ";
  return printed(OneLine, ExpectedLine().at(1, controls + std::string(insurableDigits)));
}

inline std::string summaryBytes(std::string_view runTotalsLine) {
  return printed(OneLine, ExpectedLine().at(1, runTotalsLine));
}

// What the lineup slip prints: X over every text, the test amounts, and the run settings.
inline std::vector<Placed> lineupSlip(std::string_view province, std::string_view company,
                                      std::string_view account) {
  auto x = [](std::size_t n) { return std::string(n, 'X'); };
  return {
      {1, 1, "765432100"},  {1, 11, "4321.00"},   {1, 18, "432100"},
      {1, 25, "4321.00"},   {1, 32, "65432100"},  {1, 41, "654321.00"},
      {1, 51, "65432100"},  {1, 60, "65432100"},  {1, 69, "XX"},
      {1, 72, "XX"},        {2, 12, "65432100"},  {2, 21, "65432100"},
      {2, 30, "65432100"},  {2, 38, "765432100"}, {2, 56, "765432100"},
      {2, 65, "654321.00"}, {3, 1, "54321.00"},   {3, 10, "54321.00"},
      {3, 27, x(11)},       {3, 38, "54321.00"},  {3, 47, std::string(province)},
      {3, 53, x(11)},       {5, 2, x(18)},        {5, 21, x(15)},
      {5, 37, "X"},         {6, 2, x(25)},        {6, 43, std::string(company)},
      {7, 2, x(25)},        {8, 2, x(25)},        {8, 43, std::string(account)},
      {8, 59, "XXXXX"},     {9, 2, x(7)},
  };
}

}  // namespace t4::testing
