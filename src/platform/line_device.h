// LineDevice: the printer device "LST:", a sequential output of bytes.
#pragma once

#include <string>
#include <string_view>

namespace t4 {

class LineDevice {
 public:
  virtual ~LineDevice() = default;
  virtual void open() = 0;
  // Sends bytes exactly as given.
  virtual void write(std::string_view bytes) = 0;
  // Ends a printing normally; a failure throws.
  virtual void close() = 0;
  // Ends, in place of close, a printing that a failure or a signal cut short (the run is
  // ending): nothing more is sent, and what the printing produced is kept as far as the device
  // can keep it. Never throws; does nothing when the device is not open. By default a close
  // whose failure is dropped, for the failure that cut the printing short is the one reported.
  virtual void abandon() noexcept {
    try {
      close();
    } catch (...) {
    }
  }
  // Where the last abandoned printing left what it produced, for the run's closing message;
  // "" when there is nothing to tell.
  virtual std::string abandonedNote() const { return {}; }
};

}  // namespace t4
