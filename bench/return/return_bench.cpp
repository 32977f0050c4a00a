// t4slips-return against its floors, on a real disk, in the same run:
// - the summary of N T4s (the real program, in a process of its own, to a text printer file)
//   against a plain scan of the same file through the indexed file service (open for input,
//   read next to the end, close);
// - the copies of M T4s (the real program: one PDF file each) against the slip run of the same
//   file to "pdf+captions:" (PRINTT4S on the benchmarks' scripted terminal, in this process).
//
//   return_bench [--summary N] [--copies M] [--repeat R] [--dir DIR]   (100000 10000 5 /tmp)
//
// The T4 files are built once in DIR (kept for later runs) from the benchmarks' records, their
// texts filled and their amounts within what the entry screen takes, so that they pass the
// checks: every amount (so that every copy shows all twenty), and for a second summary the five
// that most T4s have.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "slip_run.h"
#include "support/timing.h"

namespace {

namespace fs = std::filesystem;
using namespace t4;
using namespace t4::bench;

// The real program, its output thrown away: its exit status.
int program(const std::vector<std::string>& args) {
  return runProgram(args).status;
}

void mustSucceed(int status, const char* what) {
  if (status != 0)
    throw std::runtime_error(std::string(what) + " ended with status " + std::to_string(status));
}

double plainScan(const fs::path& drives) {
  return timed([&] {
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForInput(FileName);
    T4InformationRecord r;
    long n = 0;
    while (file.readNext(r.all()).ok()) ++n;
    file.close();
    if (n == 0) throw std::runtime_error("an empty file");
  });
}

const std::vector<std::string> EmployerDetails = {"--name",     "Bench Widgets Ltd.",
                                                  "--address",  "1 Industrial Way",
                                                  "--address",  "Toronto ON  M5V 1A1",
                                                  "--province", "ON",
                                                  "--account",  "123456789"};

void keepEmployer(const fs::path& drives) {
  std::vector<std::string> args = {T4SLIPS_RETURN, "--drives", drives.string(), "employer"};
  args.insert(args.end(), EmployerDetails.begin(), EmployerDetails.end());
  mustSucceed(program(args), "employer");
}

void summaries(const fs::path& dir, long records, int repeat, Filled filled) {
  const fs::path drives = dir / "drives";
  ensureFile(drives, records, filled);
  keepEmployer(drives);
  const fs::path printed = dir / "SUMMARY.PRN";
  const std::vector<std::string> args = {T4SLIPS_RETURN, "--drives",  drives.string(),
                                         "summary",      "--printer", printed.string()};
  std::vector<double> runs, floors;
  for (int i = 0; i < repeat; ++i) {
    floors.push_back(plainScan(drives));
    fs::remove(printed);
    runs.push_back(timed([&] { mustSucceed(program(args), "summary"); }));
  }
  std::printf(
      "summary of %ld T4s with %s (floor: a plain scan of the file, median %.3f s, best "
      "%.3f s)\n",
      records, filled == Filled::AsEntered ? "every amount filled" : "five amounts each",
      median(floors), best(floors));
  shownAgainst("t4slips-return summary", runs, floors, 2.0);
}

void copies(const fs::path& dir, long records, int repeat) {
  const fs::path drives = dir / "drives";
  ensureFile(drives, records, Filled::AsEntered);
  keepEmployer(drives);
  const fs::path out = dir / "COPIES";
  const fs::path pdf = dir / "SLIPS.PDF";
  const std::vector<std::string> args = {T4SLIPS_RETURN, "--drives", drives.string(),
                                         "copies",       "--out",    out.string()};
  std::vector<double> runs, floors;
  for (int i = 0; i < repeat; ++i) {
    fs::remove(pdf);
    floors.push_back(timeSlipRun(dir, "pdf+captions:" + pdf.string()));
    fs::remove_all(out);
    runs.push_back(timed([&] { mustSucceed(program(args), "copies"); }));
  }
  std::uintmax_t bytes = 0;
  for (const auto& entry : fs::directory_iterator(out)) bytes += entry.file_size();
  std::printf(
      "copies of %ld T4s, %ju bytes of PDF (floor: the slip run of the file to "
      "pdf+captions:, %ju bytes, median %.3f s, best %.3f s)\n",
      records, bytes, fs::file_size(pdf), median(floors), best(floors));
  shownAgainst("t4slips-return copies", runs, floors, 3.0);
  fs::remove_all(out);
  fs::remove(pdf);
}

}  // namespace

int main(int argc, char** argv) {
  long summaryRecords = 100000;
  long copyRecords = 10000;
  int repeat = 5;
  fs::path dir = fs::temp_directory_path();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--summary") summaryRecords = std::atol(argv[i + 1]);
    if (option == "--copies") copyRecords = std::atol(argv[i + 1]);
    if (option == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--dir") dir = argv[i + 1];
  }
  try {
    summaries(dir / ("return-summary-" + std::to_string(summaryRecords)), summaryRecords, repeat,
              Filled::AsEntered);
    summaries(dir / ("return-summary-usual-" + std::to_string(summaryRecords)), summaryRecords,
              repeat, Filled::AsMostT4s);
    copies(dir / ("return-copies-" + std::to_string(copyRecords)), copyRecords,
           std::min(repeat, 3));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "return_bench: %s\n", failure.what());
    return 1;
  }
  return 0;
}
