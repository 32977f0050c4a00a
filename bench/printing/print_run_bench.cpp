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
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "slip_run.h"

namespace fs = std::filesystem;
using namespace t4;
using namespace t4::bench;

namespace {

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
  try {
    const ScratchFolder scratch(dir);
    dir = scratch.path();
    ensureFile(dir / "drives", records);
    const fs::path printerFile = dir / "LST.PRN";
    const fs::path floorFile = dir / "FLOOR.PRN";
    std::vector<double> runs, floors;
    std::uintmax_t printedBytes = 0;
    long runMaxRss = 0;  // KiB, after the first run and before the floor holds its lines
    for (int i = 0; i < repeat; ++i) {
      fs::remove(printerFile);
      runs.push_back(timeSlipRun(dir, printerFile.string()));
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
  } catch (const std::exception& e) {
    std::fprintf(stderr, "print_run_bench: %s\n", e.what());
    return 1;
  }
  return 0;
}
