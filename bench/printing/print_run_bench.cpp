// A whole print run over a T4 information file of many records, timed against the floor that
// the same machine gives in the same process: a scan of the same file through the indexed file
// service plus writing the same printed bytes to a file, one write per line as the printer
// device does.
//
//   print_run_bench [--records N] [--repeat R] [--dir DIR]
//
// The T4 file is built in DIR (a fresh temporary folder unless given; an existing file with N
// records is used again) by a child process, so the maximum resident size reported is that of
// the print runs alone.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "common/amount.h"
#include "common/records.h"
#include "platform/failures.h"
#include "platform/files/file_append_file.h"
#include "platform/printer/printer_device.h"
#include "platform/sqlite/drive_map.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "printing/printt4s.h"

namespace fs = std::filesystem;
using namespace t4;

namespace {

constexpr std::string_view FileName = "A:T4INFMTN.IND";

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

// A record with every amount and text filled, different for every record.
T4InformationRecord benchRecord(long n) {
  T4InformationRecord r;
  const std::string key = zeroPadded(static_cast<std::uint64_t>(n), 5);
  r.set(T4::Key, key);
  r.set(T4::Surname, "SURNAME" + key);
  r.set(T4::FirstName, "FIRST");
  r.set(T4::Sin, "123456789");
  r.set(T4::Address1, "1 MAIN STREET");
  r.set(T4::Address2, "TORONTO");
  r.set(T4::Address3, "ONTARIO");
  r.set(T4::PostCode, "M5V1A1");
  r.set(T4::RppNumber, "RPP" + key);
  for (const auto& def : kT4InformationFields) {
    if (def.kind != Kind::Amount) continue;
    const Field f =
        T4InformationLayout.at(static_cast<std::size_t>(&def - &kT4InformationFields[0]));
    std::string digits = std::to_string(1000 + (n * 7919 + static_cast<long>(f.offset)) % 9000000);
    digits.insert(0, f.width - std::min(f.width, digits.size()), '0');
    r.set(f, digits.substr(digits.size() - f.width));
  }
  return r;
}

long recordsOnFile(const fs::path& drives) {
  if (!fs::exists(drives / "A" / "T4INFMTN.IND")) return -1;
  SqliteIndexedFile file{DriveMap(drives)};
  file.openForInput(FileName);
  T4InformationRecord r;
  long n = 0;
  while (file.readNext(r.all()).ok()) ++n;
  file.close();
  return n;
}

void buildFile(const fs::path& drives, long records) {
  fs::remove_all(drives / "A");
  SqliteIndexedFile file{DriveMap(drives)};
  file.openForUpdate(FileName);
  for (long n = 0; n < records; ++n)
    if (!file.write(benchRecord(n).all()).ok()) throw std::runtime_error("duplicate key");
  file.close();
}

// Builds the file in a child process, so that its memory does not count for the runs.
void ensureFile(const fs::path& drives, long records) {
  if (recordsOnFile(drives) == records) return;
  std::fprintf(stderr, "building %ld records...\n", records);
  const pid_t child = fork();
  if (child == 0) {
    try {
      buildFile(drives, records);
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

double seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// One whole print run of PRINTT4S into a fresh printer file.
double timePrintRun(const fs::path& dir, const fs::path& printerFile) {
  fs::remove(printerFile);
  ScriptTerminal terminal;
  FixedClock clock;
  NoConsole console;
  FileAppendFile abortFile(dir / "ABORTOUT.DTA");
  SqliteIndexedFile t4File{DriveMap(dir / "drives")};
  auto printer = makePrinterDevice(printerFile.string());
  Platform platform{
      terminal, clock, console, t4File, *printer, abortFile, options::Shortcuts::all()};
  ABORTPRG abortprg(terminal, clock, abortFile);
  SCREENER screener(terminal, clock, abortprg);
  PRINTT4S unit(platform, screener);
  terminal.script();
  const auto start = std::chrono::steady_clock::now();
  unit.call();
  return seconds(std::chrono::steady_clock::now() - start);
}

// The printed lines of a run, each with its advance and carriage return.
std::vector<std::string> printedLines(const fs::path& printerFile) {
  std::vector<std::string> lines;
  std::FILE* in = std::fopen(printerFile.c_str(), "rb");
  if (!in) throw std::runtime_error("no printer file");
  std::string line;
  for (int c; (c = std::fgetc(in)) != EOF;) {
    line += static_cast<char>(c);
    if (c == '\r') lines.push_back(std::move(line)), line.clear();
  }
  std::fclose(in);
  return lines;
}

void writeLine(int fd, const std::string& line) {
  if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
    throw std::runtime_error("cannot write the floor file");
}

// The floor: the same scan through the indexed file service, and the same lines written with
// one write(2) each to a fresh file.
double timeFloor(const fs::path& dir, const fs::path& floorFile,
                 const std::vector<std::string>& lines) {
  fs::remove(floorFile);
  SqliteIndexedFile t4File{DriveMap(dir / "drives")};
  const auto start = std::chrono::steady_clock::now();
  const int fd = ::open(floorFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  t4File.openForInput(FileName);
  T4InformationRecord r;
  std::size_t next = 0;
  constexpr std::size_t LinesPerSlip = 10;
  constexpr std::size_t LinesBefore = 11;  // set-up line and one lineup slip
  for (; next < LinesBefore; ++next) writeLine(fd, lines[next]);
  while (t4File.readNext(r.all()).ok())
    for (std::size_t i = 0; i < LinesPerSlip && next < lines.size(); ++i, ++next)
      writeLine(fd, lines[next]);
  for (; next < lines.size(); ++next) writeLine(fd, lines[next]);
  t4File.close();
  ::close(fd);
  return seconds(std::chrono::steady_clock::now() - start);
}

}  // namespace

int main(int argc, char** argv) {
  long records = 100000;
  int repeat = 3;
  fs::path dir;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--records")
      records = std::atol(argv[i + 1]);
    else if (option == "--repeat")
      repeat = std::atoi(argv[i + 1]);
    else if (option == "--dir")
      dir = argv[i + 1];
  }
  const bool temporary = dir.empty();
  if (temporary) {
    std::string tmpl = (fs::temp_directory_path() / "t4bench-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) return 1;
    dir = tmpl;
  }
  try {
    ensureFile(dir / "drives", records);
    const fs::path printerFile = dir / "LST.PRN";
    const fs::path floorFile = dir / "FLOOR.PRN";
    std::vector<double> runs, floors;
    std::uintmax_t printedBytes = 0;
    long runMaxRss = 0;  // KiB, after the first run and before the floor holds its lines
    for (int i = 0; i < repeat; ++i) {
      runs.push_back(timePrintRun(dir, printerFile));
      if (i == 0) {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        runMaxRss = usage.ru_maxrss;
      }
      printedBytes = fs::file_size(printerFile);
      const auto lines = printedLines(printerFile);
      floors.push_back(timeFloor(dir, floorFile, lines));
      if (fs::file_size(floorFile) != printedBytes) throw std::runtime_error("floor differs");
    }
    const double run = *std::min_element(runs.begin(), runs.end());
    const double floor = *std::min_element(floors.begin(), floors.end());
    std::printf("records %ld, printed %ju bytes\n", records, printedBytes);
    std::printf("print run %.3f s, floor %.3f s (best of %d), ratio %.2f\n", run, floor, repeat,
                run / floor);
    std::printf("max RSS of the print run %ld KiB\n", runMaxRss);
    fs::remove(printerFile);
    fs::remove(floorFile);
    if (temporary) fs::remove_all(dir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "print_run_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
