// Printer bytes in a readable form, for comparisons whose failures must show what differs.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace t4::testing {

// Printer bytes shown one printed line per text line (a line ends after each carriage return),
// with every byte outside printable ASCII, and "<" itself, written as <NAME> or <hex>. The form
// is one-to-one, so comparing it compares the bytes.
inline std::string readable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    switch (c) {
      case 10:
        out += "<LF>";
        break;
      case 12:
        out += "<FF>";
        break;
      case 13:
        out += "<CR>\n";
        break;
      case 27:
        out += "<ESC>";
        break;
      case 0:
        out += "<NUL>";
        break;
      default:
        if (c >= 32 && c < 127 && c != '<') {
          out += static_cast<char>(c);
        } else {
          char hex[8];
          std::snprintf(hex, sizeof hex, "<%02X>", c);
          out += hex;
        }
    }
  }
  return out;
}

// Compares whole printouts byte for byte, spelling both out when they differ.
inline ::testing::AssertionResult samePrintout(std::string_view expected, std::string_view actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\nexpected:\n"
                                       << readable(expected) << "\nactual:\n"
                                       << readable(actual);
}

}  // namespace t4::testing
