// A printer "LST:" that keeps what it is sent and counts its openings and closings, for tests
// where the printer device itself is not under test.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/line_device.h"

namespace t4::testing {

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
