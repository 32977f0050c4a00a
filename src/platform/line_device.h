// LineDevice: the printer device "LST:", a sequential output of bytes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace t4 {

// What a printing holds, as the run's account of its printings names it.
enum class PrintingKind {
  Unnamed,           // nothing said what it holds
  ErrorCheckReport,  // the T4 error check report of stage 1
  Lineup,            // a stage-2 run that printed lineup slips only
  SlipRun            // a stage-2 run that printed the T4 slips
};

// A printing that a device completed: what it held, its pages and the file it went to.
struct PrintingRecord {
  PrintingKind kind = PrintingKind::Unnamed;
  std::size_t pages = 0;
  std::string file;
};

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
  // Names what the open printing holds; it may be said at any time before its close.
  virtual void name(PrintingKind) {}
  // The printings completed so far, in order, for a device that counts their pages and keeps
  // each in a file of its own (a PDF); none for the others.
  virtual std::vector<PrintingRecord> printings() const { return {}; }
};

}  // namespace t4
