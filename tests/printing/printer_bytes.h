// Helpers for printer output in tests: expected lines built column by column, and a readable
// form of printer bytes (one printed line per text line, control bytes named) for comparisons.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/line_device.h"

namespace t4::testing {

// Printer bytes shown one printed line per text line (a line ends after each carriage return),
// with every byte outside printable ASCII, and "<" itself, written as <NAME> or <hex>. The form
// is one-to-one, so comparing it compares the bytes.
inline std::string readable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    switch (c) {
      case 10: out += "<LF>"; break;
      case 12: out += "<FF>"; break;
      case 13: out += "<CR>\n"; break;
      case 27: out += "<ESC>"; break;
      case 0: out += "<NUL>"; break;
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

// An 80-character printed line written from texts at given columns (from 1).
class ExpectedLine {
 public:
  ExpectedLine() : text_(80, ' ') {}
  ExpectedLine& at(int column, std::string_view text) {
    text_.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    text_.resize(80, ' ');
    return *this;
  }
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// The bytes of one printed line: the advance, the 80 characters, a carriage return.
inline std::string printed(std::string_view advance, const ExpectedLine& line) {
  return std::string(advance) + line.text() + "\r";
}
inline constexpr std::string_view FormFeed = "\f";
inline constexpr std::string_view OneLine = "\n";
inline constexpr std::string_view ThreeLines = "\n\n\n";

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A printer that keeps what it was sent, for tests where the device itself is not under test.
class RecordingPrinter : public LineDevice {
 public:
  void open() override {
    ++opens;
    isOpen = true;
  }
  void write(std::string_view text) override {
    if (!isOpen) throw std::logic_error("printer written while closed");
    bytes += text;
  }
  void close() override {
    ++closes;
    isOpen = false;
  }
  std::string bytes;
  int opens = 0;
  int closes = 0;
  bool isOpen = false;
};

}  // namespace t4::testing
