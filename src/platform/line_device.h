// LineDevice: the printer device "LST:", a sequential output of bytes.
#pragma once

#include <string_view>

namespace t4 {

class LineDevice {
 public:
  virtual ~LineDevice() = default;
  virtual void open() = 0;
  // Sends bytes exactly as given.
  virtual void write(std::string_view bytes) = 0;
  virtual void close() = 0;
};

}  // namespace t4
