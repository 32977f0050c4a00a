// The platform of a run as the unit and dialogue tests build it: a scripted terminal, a clock
// that stands still, a scripted console, the real T4 file service (SQLite) over a drives folder
// in a temporary folder, the real ABORTOUT.DTA beside it, a printer that records what it is
// sent, and the real abort handler and screen handler over them.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "abort/abortprg.h"
#include "common/records.h"
#include "platform/files/file_append_file.h"
#include "platform/platform.h"
#include "platform/sqlite/drive_map.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "screens/screener.h"
#include "support/fake_platform.h"
#include "support/files.h"
#include "support/recording_printer.h"
#include "support/temp_dir.h"

namespace t4::testing {

class RunPlatform {
 public:
  // The platform handed to a unit; a test may put its own T4 file or printer in their place.
  Platform platformWith(IndexedFile& t4File, LineDevice& lineDevice) {
    return {terminal, clock, console, t4File, lineDevice, abortFile};
  }
  Platform platformWith(IndexedFile& t4File) { return platformWith(t4File, printer); }

  // --- the T4 file outside the units ---
  void store(const std::vector<std::string>& records, std::string_view name = "A:T4INFMTN.IND") {
    sqlite.openForUpdate(name);
    for (const auto& r : records) ASSERT_TRUE(sqlite.write(r).ok()) << r.substr(0, 5);
    sqlite.close();
  }
  // Every record of the file, in key order.
  std::vector<std::string> stored(std::string_view name = "A:T4INFMTN.IND") {
    std::vector<std::string> out;
    sqlite.openForInput(name);
    std::string r(T4RecordLength, ' ');
    if (sqlite.start("     ").ok())
      while (sqlite.readNext(r).ok()) out.push_back(r);
    sqlite.close();
    return out;
  }

  // What ABORTOUT.DTA holds ("" while there is none).
  std::string abortLog() const { return fileBytes(abortPath); }

  TempDir temp;
  std::filesystem::path drives = temp.path() / "drives";
  std::filesystem::path abortPath = temp.path() / "ABORTOUT.DTA";
  FakeTerminal terminal;
  FakeClock clock;  // 92/12/31 09:05:07.42
  FakeConsole console;
  SqliteIndexedFile sqlite{DriveMap(drives)};
  FileAppendFile abortFile{abortPath};
  RecordingPrinter printer;
  ABORTPRG abortprg{terminal, clock, abortFile};
  SCREENER screener{terminal, clock, abortprg};
};

// A test with a run's platform.
class RunPlatformTest : public ::testing::Test, public RunPlatform {};

}  // namespace t4::testing
