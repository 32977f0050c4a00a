// The slip run of PRINTT4S over a T4 information file of many records, for the benchmarks: a
// terminal that answers the settings, the lineup and the start of the slips, and the file of
// benchmark records built once in a child process, so that its memory does not count for the
// runs.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>

#include "common/amount.h"
#include "common/records.h"
#include "platform/files/file_append_file.h"
#include "platform/printer/printer_device.h"
#include "platform/sqlite/drive_map.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "printing/printt4s.h"
#include "printing/slip_captions.h"

namespace t4::bench {

namespace fs = std::filesystem;

inline constexpr std::string_view FileName = "A:T4INFMTN.IND";

// A terminal whose keys are Enter, Enter and Y (settings, forms loaded, start the slips).
class ScriptTerminal : public Terminal {
 public:
  void writeImage(std::string_view) override {}
  void clearScreen() override {}
  void writeStretch(int, int, std::string_view) override {}
  void moveCursor(int, int) override {}
  void markField(int, int, std::size_t, bool) override {}
  void bell() override {}
  KeyEvent readKey() override {
    if (keys_.empty()) throw std::runtime_error("the run asked for more keys");
    const KeyEvent k = keys_.front();
    keys_.pop_front();
    return k;
  }
  void script() {
    keys_ = {KeyEvent{KeyKind::Enter, 0}, KeyEvent{KeyKind::Enter, 0}, KeyEvent::of('Y'),
             KeyEvent{KeyKind::Enter, 0}};
  }

 private:
  std::deque<KeyEvent> keys_;
};

class FixedClock : public Clock {
 public:
  DateTime now() override { return {1992, 12, 31, 9, 5, 7, 42}; }
};

class NoConsole : public Console {
 public:
  std::string readLine() override { return {}; }
  void writeLine(std::string_view) override {}
};

// How the amounts of a benchmark record are filled; the texts always are.
enum class Filled {
  Everything,  // every amount, with as many figures as its record field holds
  AsEntered,   // every amount, within what the entry screen takes: the T4 passes its checks
  AsMostT4s,   // as entered, the five amounts that most T4s have; the others "0"
};
inline constexpr Field MostT4sAmounts[] = {t4_record::GrossPay, t4_record::Tax,
                                           t4_record::UicPremiums, t4_record::UicInsurable,
                                           t4_record::CanadaPension};

// A record with its texts and amounts filled, different for every record.
inline T4InformationRecord benchRecord(long n, Filled filled = Filled::Everything) {
  T4InformationRecord r;
  const std::string key = zeroPadded(static_cast<std::uint64_t>(n), 5);
  r.set(t4_record::Key, key);
  r.set(t4_record::Surname, "SURNAME" + key);
  r.set(t4_record::FirstName, "FIRST");
  r.set(t4_record::Sin, "123456789");
  r.set(t4_record::Address1, "1 MAIN STREET");
  r.set(t4_record::Address2, "TORONTO");
  r.set(t4_record::Address3, "ONTARIO");
  r.set(t4_record::PostCode, "M5V1A1");
  r.set(t4_record::RppNumber, "RPP" + key);
  for (const auto& def : T4InformationFields) {
    if (def.kind != Kind::Amount) continue;
    const Field f =
        T4InformationLayout.at(static_cast<std::size_t>(&def - &T4InformationFields[0]));
    const bool usual = std::any_of(std::begin(MostT4sAmounts), std::end(MostT4sAmounts),
                                   [&](Field m) { return m.offset == f.offset; });
    if (filled == Filled::AsMostT4s && !usual) {
      r.fill(f, '0');
      continue;
    }
    // As entered: 5.2 amounts under 10,000.00 and 7.2 ones under 100,000.00.
    const long range = filled != Filled::Everything && f.width == 7 ? 900000 : 9000000;
    std::string digits = std::to_string(1000 + (n * 7919 + static_cast<long>(f.offset)) % range);
    digits.insert(0, f.width - std::min(f.width, digits.size()), '0');
    r.set(f, digits.substr(digits.size() - f.width));
  }
  return r;
}

inline long recordsOnFile(const fs::path& drives) {
  if (!fs::exists(drives / "A" / "T4INFMTN.IND")) return -1;
  SqliteIndexedFile file{DriveMap(drives)};
  file.openForInput(FileName);
  T4InformationRecord r;
  long n = 0;
  while (file.readNext(r.all()).ok()) ++n;
  file.close();
  return n;
}

// The records in one transaction.
inline void buildFile(const fs::path& drives, long records, Filled filled) {
  fs::remove_all(drives / "A");
  SqliteIndexedFile file{DriveMap(drives)};
  file.openForUpdate(FileName);
  {
    SqliteIndexedFile::WriteBatch batch = file.beginBatch();
    for (long n = 0; n < records; ++n)
      if (!batch.write(benchRecord(n, filled).all(), false).ok())
        throw std::runtime_error("duplicate key");
    batch.commit();
  }
  file.close();
}

// Builds the file in a child process, so that its memory does not count for the runs.
inline void ensureFile(const fs::path& drives, long records, Filled filled = Filled::Everything) {
  if (recordsOnFile(drives) == records) return;
  std::fprintf(stderr, "building %ld records in %s...\n", records, drives.c_str());
  std::fflush(stdout);  // nothing of this process's output is copied into the child's
  const pid_t child = fork();
  if (child == 0) {
    try {
      buildFile(drives, records, filled);
      _exit(0);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      _exit(1);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("build failed");
}

inline double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// One whole print run of PRINTT4S over the file in DIR/drives to the printer target `target`
// (the slip captions offered, as the program offers them); answers its seconds.
inline double timeSlipRun(const fs::path& dir, const std::string& target) {
  ScriptTerminal terminal;
  FixedClock clock;
  NoConsole console;
  FileAppendFile abortFile(dir / "ABORTOUT.DTA");
  SqliteIndexedFile t4File{DriveMap(dir / "drives")};
  auto printer = makePrinterDevice(target, {.slipCaptions = SlipCaptions});
  Platform platform{terminal, clock, console, t4File, *printer, abortFile};
  ABORTPRG abortprg(terminal, clock, abortFile);
  SCREENER screener(terminal, clock, abortprg);
  PRINTT4S unit(platform, screener);
  terminal.script();
  const auto start = std::chrono::steady_clock::now();
  unit.call();
  return seconds(std::chrono::steady_clock::now() - start);
}

// The folder of a benchmark's files: the one given, or else a fresh temporary folder, removed
// at the end.
class ScratchFolder {
 public:
  explicit ScratchFolder(const fs::path& given) : path_(given) {
    if (!path_.empty()) return;
    std::string name = (fs::temp_directory_path() / "t4bench-XXXXXX").string();
    if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a temporary folder");
    path_ = name;
    temporary_ = true;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (temporary_) fs::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
  bool temporary_ = false;
};

}  // namespace t4::bench
