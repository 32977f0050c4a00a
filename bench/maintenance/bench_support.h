// A stage-1 unit over a quiet terminal, for the benchmarks: the keys come from a list, and
// the time of every key read is kept.
#pragma once

#include <chrono>
#include <deque>
#include <filesystem>
#include <string_view>
#include <vector>

#include "abort/abortprg.h"
#include "maintenance/prmaket4.h"
#include "platform/files/file_append_file.h"
#include "screens/screener.h"
#include "support/fake_platform.h"

namespace t4::bench {

class QuietTerminal : public Terminal {
 public:
  std::deque<KeyEvent> keys;
  std::vector<std::chrono::steady_clock::time_point> keyTimes;

  void writeImage(std::string_view) override {}
  void clearScreen() override {}
  void writeStretch(int, int, std::string_view) override {}
  void moveCursor(int, int) override {}
  void markField(int, int, std::size_t, bool) override {}
  void bell() override {}
  KeyEvent readKey() override {
    keyTimes.push_back(std::chrono::steady_clock::now());
    if (keys.empty()) throw testing::ScriptExhausted();
    KeyEvent k = keys.front();
    keys.pop_front();
    return k;
  }
};

class NoPrinter : public LineDevice {
 public:
  void open() override {}
  void write(std::string_view) override {}
  void close() override {}
};

// The real screen handler, abort handler and normaliser around the unit.
struct Stage1 {
  Stage1(IndexedFile& file, const std::filesystem::path& folder)
      : abortFile(folder / "ABORTOUT.DTA"),
        platform{terminal, clock, console, file, printer, abortFile},
        abortHandler(terminal, clock, abortFile),
        screener(terminal, clock, abortHandler),
        unit(platform, screener, abortHandler) {}

  QuietTerminal terminal;
  testing::FakeClock clock;
  testing::FakeConsole console;
  NoPrinter printer;
  FileAppendFile abortFile;
  Platform platform;
  ABORTPRG abortHandler;
  SCREENER screener;
  PRMAKET4 unit;
};

}  // namespace t4::bench
