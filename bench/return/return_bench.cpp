// t4slips-return against its floors, on a real disk, in the same run:
// - the summary of N T4s (the real program, in a process of its own, to a text printer file)
//   against a plain scan of the same file through the indexed file service (open for input,
//   read next to the end, close);
// - the copies of M T4s (the real program: one PDF file each) against the slip run of the same
//   file to "pdf+captions:" (PRINTT4S on the benchmarks' scripted terminal, in this process);
// - the XML return of X T4s (the real program, to a FILE) against the CSV export of the same
//   file to a FILE (the real t4slips-csv), both flushed to disk and renamed over the old file.
//
//   return_bench [--summary N] [--copies M] [--xml X] [--repeat R] [--dir DIR]
//   (100000 10000 100000 5 /tmp; a count of 0 leaves that part out)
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

const std::vector<std::string> EmployerDetails = {
    "--name",     "Bench Widgets Ltd.", "--address", "1 Industrial Way",
    "--address",  "Toronto ON  M5V 1A1", "--province", "ON",
    "--account",  "123456789",          "--bn",       "123456782RP0001",
    "--contact",  "Jane Doe",           "--phone",    "416-555-0100",
    "--email",    "payroll@example.ca"};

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
  shownAgainst("t4slips-return copies", runs, floors, 4.0);
  fs::remove_all(out);
  fs::remove(pdf);
}

// A program whose standard error (the return's notes of each T4) is thrown away too.
int quietProgram(const std::vector<std::string>& args) {
  std::vector<std::string> shell = {"sh", "-c", "exec \"$0\" \"$@\" 2>/dev/null"};
  shell.insert(shell.end(), args.begin(), args.end());
  return runProgram(shell).status;
}

void xmlReturns(const fs::path& dir, long records, int repeat) {
  const fs::path drives = dir / "drives";
  // The five amounts most T4s have: with every amount filled, the RPP contributions of 100,000
  // T4s add up to more than the T4 Summary's element takes, and the return is refused.
  ensureFile(drives, records, Filled::AsMostT4s);
  keepEmployer(drives);
  const fs::path xml = dir / "T4.xml";
  const fs::path csv = dir / "T4.csv";
  std::vector<double> runs, floors;
  for (int i = 0; i < repeat; ++i) {
    // Each starts with nothing waiting to be written back: a flush waits for its own bytes.
    ::sync();
    floors.push_back(timed([&] {
      mustSucceed(quietProgram({T4SLIPS_CSV, "--drives", drives.string(), "export", csv.string()}),
                  "export");
    }));
    ::sync();
    runs.push_back(timed([&] {
      mustSucceed(quietProgram({T4SLIPS_RETURN, "--drives", drives.string(), "xml", "--out",
                                xml.string(), "--reference", "BENCH"}),
                  "xml");
    }));
  }
  std::printf(
      "XML return of %ld T4s of five amounts each, %ju bytes (floor: the CSV export of the "
      "file, %ju bytes, median %.3f s, best %.3f s)\n",
      records, fs::file_size(xml), fs::file_size(csv), median(floors), best(floors));
  shownAgainst("t4slips-return xml", runs, floors, 2.0);
  fs::remove(xml);
  fs::remove(csv);
}

}  // namespace

int main(int argc, char** argv) {
  long summaryRecords = 100000;
  long copyRecords = 10000;
  long xmlRecords = 100000;
  int repeat = 5;
  fs::path dir = fs::temp_directory_path();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--summary") summaryRecords = std::atol(argv[i + 1]);
    if (option == "--copies") copyRecords = std::atol(argv[i + 1]);
    if (option == "--xml") xmlRecords = std::atol(argv[i + 1]);
    if (option == "--repeat") repeat = std::max(1, std::atoi(argv[i + 1]));
    if (option == "--dir") dir = argv[i + 1];
  }
  try {
    // A count of 0 leaves that part out.
    if (summaryRecords > 0) {
      summaries(dir / ("return-summary-" + std::to_string(summaryRecords)), summaryRecords,
                repeat, Filled::AsEntered);
      summaries(dir / ("return-summary-usual-" + std::to_string(summaryRecords)), summaryRecords,
                repeat, Filled::AsMostT4s);
    }
    if (xmlRecords > 0)
      xmlReturns(dir / ("return-xml-" + std::to_string(xmlRecords)), xmlRecords, repeat);
    if (copyRecords > 0)
      copies(dir / ("return-copies-" + std::to_string(copyRecords)), copyRecords,
             std::min(repeat, 3));
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "return_bench: %s\n", failure.what());
    return 1;
  }
  return 0;
}
