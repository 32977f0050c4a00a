// t4slips-return against its floors, on a real disk, in the same run:
// - the summary of N T4s (the real program, in a process of its own, to a text printer file)
//   against a plain scan of the same file through the indexed file service (open for input,
//   read next to the end, close), and the same summary with T4_SHORTCUTS=off;
// - the copies of M T4s (the real program: one PDF file each) against the slip run of the same
//   file to "pdf+captions:" (PRINTT4S on a scripted terminal, in this process).
//
//   return_bench [--summary N] [--copies M] [--repeat R] [--dir DIR]   (100000 10000 5 /tmp)
//
// The T4 files are built once in DIR (kept for later runs); every record has all its texts and
// amounts filled, different for every record, so that every copy shows all twenty amounts.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/amount.h"
#include "common/records.h"
#include "platform/files/file_append_file.h"
#include "platform/printer/printer_device.h"
#include "platform/sqlite/drive_map.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "printing/printt4s.h"
#include "printing/slip_captions.h"

namespace {

namespace fs = std::filesystem;
using namespace t4;
using SteadyClock = std::chrono::steady_clock;

constexpr std::string_view FileName = "A:T4INFMTN.IND";

double timed(const std::function<void()>& work) {
  const auto from = SteadyClock::now();
  work();
  return std::chrono::duration<double>(SteadyClock::now() - from).count();
}
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
double best(const std::vector<double>& v) {
  return *std::min_element(v.begin(), v.end());
}

void shownAgainst(const char* what, const std::vector<double>& times,
                  const std::vector<double>& floors, double target) {
  std::vector<double> ratios;
  for (std::size_t i = 0; i < times.size(); ++i) ratios.push_back(times[i] / floors[i]);
  std::printf(
      "  %-40s median %7.3f s  best %7.3f s   ratio %5.2f  within repeats %5.2f  best "
      "%5.2f  (target %.1f)\n",
      what, median(times), best(times), median(times) / median(floors), median(ratios),
      best(times) / best(floors), target);
}

// How much of a T4 is filled in: every amount (every box of every copy drawn), or the five that
// most T4s have (gross pay, tax, UIC premiums and insurable earnings, CPP), as in the sample.
enum class Filled { Everything, AsMostT4s };
inline constexpr Field MostT4sAmounts[] = {t4_record::GrossPay, t4_record::Tax,
                                           t4_record::UicPremiums, t4_record::UicInsurable,
                                           t4_record::CanadaPension};

// A record with its texts and amounts filled, different for every record; the other amounts
// "0", as the entry screen leaves them.
T4InformationRecord benchRecord(long n, Filled filled) {
  T4InformationRecord r;
  const std::string key = zeroPadded(static_cast<std::uint64_t>(n), 5);
  r.set(t4_record::Key, key);
  r.set(t4_record::Surname, "Surname" + key);
  r.set(t4_record::FirstName, "First");
  r.set(t4_record::SecondInitial, "M");
  r.set(t4_record::Sin, "123456789");
  r.set(t4_record::Address1, "1 Main Street");
  r.set(t4_record::Address2, "Toronto ON");
  r.set(t4_record::Address3, "Canada");
  r.set(t4_record::PostCode, "M5V 1A1");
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
    // Below what the entry screen takes for the field: 5.2 amounts under 10,000.00, 7.2 ones
    // under 100,000.00, so that the T4s pass the error check report's checks.
    const long range = f.width == 7 ? 900000 : 9000000;
    std::string digits = std::to_string(1000 + (n * 7919 + static_cast<long>(f.offset)) % range);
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

void ensureFile(const fs::path& drives, long records, Filled filled) {
  if (recordsOnFile(drives) == records) return;
  std::fprintf(stderr, "building %ld records in %s...\n", records, drives.c_str());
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

// The real program in a process of its own, its output thrown away: its exit status.
int program(const std::vector<std::string>& args,
            const std::vector<std::string>& environment = {}) {
  std::fflush(stdout);  // nothing of this process's output is copied into the child's
  const pid_t child = fork();
  if (child == 0) {
    for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

 private:
  std::deque<KeyEvent> keys_{KeyEvent{KeyKind::Enter, 0}, KeyEvent{KeyKind::Enter, 0},
                             KeyEvent::of('Y'), KeyEvent{KeyKind::Enter, 0}};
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

// The slip run of the file to "pdf+captions:FILE", as t4slips makes it.
double slipRunToCaptionedPdf(const fs::path& dir, const fs::path& pdf) {
  ScriptTerminal terminal;
  FixedClock clock;
  NoConsole console;
  FileAppendFile abortFile(dir / "ABORTOUT.DTA");
  SqliteIndexedFile t4File{DriveMap(dir / "drives")};
  auto printer = makePrinterDevice("pdf+captions:" + pdf.string(), {.slipCaptions = SlipCaptions});
  Platform platform{
      terminal, clock, console, t4File, *printer, abortFile, options::Shortcuts::all()};
  ABORTPRG abortprg(terminal, clock, abortFile);
  SCREENER screener(terminal, clock, abortprg);
  PRINTT4S unit(platform, screener);
  return timed([&] { unit.call(); });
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
  std::vector<double> runs, plain, floors;
  for (int i = 0; i < repeat; ++i) {
    floors.push_back(plainScan(drives));
    fs::remove(printed);
    runs.push_back(timed([&] { mustSucceed(program(args), "summary"); }));
    fs::remove(printed);
    plain.push_back(timed([&] { mustSucceed(program(args, {"T4_SHORTCUTS=off"}), "summary"); }));
  }
  std::printf(
      "summary of %ld T4s with %s (floor: a plain scan of the file, median %.3f s, best "
      "%.3f s)\n",
      records, filled == Filled::Everything ? "every amount filled" : "five amounts each",
      median(floors), best(floors));
  shownAgainst("t4slips-return summary", runs, floors, 2.0);
  shownAgainst("the same, T4_SHORTCUTS=off", plain, floors, 2.0);
}

void copies(const fs::path& dir, long records, int repeat) {
  const fs::path drives = dir / "drives";
  ensureFile(drives, records, Filled::Everything);
  keepEmployer(drives);
  const fs::path out = dir / "COPIES";
  const fs::path pdf = dir / "SLIPS.PDF";
  const std::vector<std::string> args = {T4SLIPS_RETURN, "--drives", drives.string(),
                                         "copies",       "--out",    out.string()};
  std::vector<double> runs, floors;
  for (int i = 0; i < repeat; ++i) {
    fs::remove(pdf);
    floors.push_back(slipRunToCaptionedPdf(dir, pdf));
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
              Filled::Everything);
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
