// The T4 error check report over 100,000 T4s, timed against the floor that the same machine
// gives in the same run: a raw SQLite scan of the same file in key order, plus writing the
// same printed bytes to a file one line at a time, as the printer device writes them.
// Two report figures are printed: the report itself (menu letter E, from the first read to the
// printer closed, on a file already open), and the whole stage-1 call that includes opening
// the file with its integrity check and closing it.
//
// Usage: bench_error_report [RECORDS] [REPEATS]   (defaults 100000 and 5; medians printed, and
// the ratio within each repeat and of the best times)
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "abort/abortprg.h"
#include "common/amount.h"
#include "common/records.h"
#include "maintenance/prmaket4.h"
#include "platform/files/file_append_file.h"
#include "platform/printer/printer_device.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "screens/screener.h"
#include "support/fake_platform.h"
#include "support/t4_records.h"
#include "support/temp_dir.h"

namespace {

using namespace t4;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view T4FileName = "A:T4INFMTN.IND";

std::string keyOf(int n) {  // n from 0 to 99999
  std::string digits = std::to_string(n);
  return std::string(5 - digits.size(), '0') + digits;
}

Amount cents(std::int64_t c) {
  return Amount::fromUnits(c, 2);
}

// A T4 as an operator would have kept it; some have minor errors, a few serious ones, and some
// lack a postal code or a SIN.
T4InformationRecord benchRecord(int n) {
  static constexpr const char* Surnames[] = {"MACDONALD", "TREMBLAY", "SMITH",  "ROY",
                                             "GAGNON",    "LEE",      "WILSON", "BOUCHARD"};
  T4InformationRecord r = testing::zeroRecord();
  r.set(t4_record::Key, keyOf(n));
  r.set(t4_record::Surname, Surnames[n % std::size(Surnames)]);
  r.set(t4_record::FirstName, "JEAN");
  r.set(t4_record::SecondInitial, "P");
  if (n % 29 != 0) r.set(t4_record::Sin, "123456789");
  r.set(t4_record::Address1, "1234 RUE PRINCIPALE");
  r.set(t4_record::Address2, "APP 5");
  r.set(t4_record::Address3, "HULL QUEBEC");
  if (n % 13 != 0) r.set(t4_record::PostCode, "J8Y3Z5");
  const std::int64_t gross = 1500000 + (n % 4000) * 731;  // 15,000.00 and up
  const std::int64_t insurable = std::min<std::int64_t>(gross, 3692000);
  setAmount(r, t4_record::GrossPay, cents(gross));
  setAmount(r, t4_record::Tax, cents(n % 17 == 0 ? 0 : gross / 5));
  setAmount(r, t4_record::UicInsurable, cents(insurable));
  setAmount(r, t4_record::UicPremiums, cents(n % 101 == 0 ? 1234500 : insurable * 3 / 100));
  setAmount(r, t4_record::CanadaPension, cents(std::min<std::int64_t>(gross * 2 / 100, 69600)));
  if (n % 7 == 0) setAmount(r, t4_record::UnionDues, cents(45000));
  return r;
}

// Makes the T4 information file through the file service, then loads it in one transaction.
void buildT4File(const fs::path& drives, int records) {
  {
    SqliteIndexedFile file{DriveMap(drives)};
    file.openForUpdate(T4FileName);
    file.close();
  }
  const fs::path path = DriveMap(drives).pathFor(T4FileName);
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot open");
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO t4record(key, record) VALUES (?1, ?2)", -1, &insert, nullptr);
  for (int n = 0; n < records; ++n) {
    const T4InformationRecord r = benchRecord(n);
    sqlite3_bind_blob(insert, 1, r.view().data(), 5, SQLITE_TRANSIENT);
    sqlite3_bind_blob(insert, 2, r.view().data(), 355, SQLITE_TRANSIENT);
    if (sqlite3_step(insert) != SQLITE_DONE) throw std::runtime_error("cannot insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
    throw std::runtime_error("cannot commit");
  sqlite3_close(db);
}

double secondsOf(const std::function<void()>& run) {
  const auto start = Clock::now();
  run();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A printer that drops what it is sent, to tell the printing's share from the rest.
class DroppingPrinter : public LineDevice {
 public:
  void open() override {}
  void write(std::string_view) override {}
  void close() override {}
};

// Stage 1 over the drives and a printer of the caller's, its terminal given the start screen's
// drive as shown.
struct Stage1 {
  Stage1(const fs::path& drives, LineDevice& printer, const fs::path& abortPath)
      : abortFile(abortPath),
        t4File(DriveMap(drives)),
        platform{terminal, clock, console, t4File, printer, abortFile},
        abortprg(terminal, clock, abortFile),
        screener(terminal, clock, abortprg),
        unit(platform, screener, abortprg) {
    terminal.enter();
  }

  testing::FakeTerminal terminal;
  testing::FakeClock clock;
  testing::FakeConsole console;
  FileAppendFile abortFile;
  SqliteIndexedFile t4File;
  Platform platform;
  ABORTPRG abortprg;
  SCREENER screener;
  PRMAKET4 unit;
};

// One stage-1 call: the start screen, `letters` at the menu one after the other, then Q.
void runStage1(const fs::path& drives, LineDevice& printer, const fs::path& abortPath,
               std::string_view letters) {
  Stage1 stage(drives, printer, abortPath);
  for (char letter : letters) stage.terminal.type(std::string(1, letter)).enter();
  stage.terminal.type("Q").enter();
  stage.unit.call();
}

// The report as the operator runs it, printed to a fresh printer file.
void runReport(const fs::path& drives, const fs::path& printerPath, const fs::path& abortPath) {
  fs::remove(printerPath);
  auto printer = makePrinterDevice(printerPath.string());
  runStage1(drives, *printer, abortPath, "E");
}

// The report alone: stage 1 started (the file opened and checked), then only the report's own
// step timed, printing to `printer`, then the file closed.
double timedReportOn(const fs::path& drives, LineDevice& printer, const fs::path& abortPath) {
  Stage1 stage(drives, printer, abortPath);
  stage.unit.StartUp();
  const double seconds = secondsOf([&] { stage.unit.ErrorReport(); });
  stage.unit.CloseFiles();
  return seconds;
}

// The same, printing to a fresh printer file.
double timedReportAlone(const fs::path& drives, const fs::path& printerPath,
                        const fs::path& abortPath) {
  fs::remove(printerPath);
  auto printer = makePrinterDevice(printerPath.string());
  return timedReportOn(drives, *printer, abortPath);
}

// The floor's scan: every record in key order through one raw statement.
std::size_t rawScan(const fs::path& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* scan = nullptr;
  sqlite3_prepare_v2(db, "SELECT key, record FROM t4record ORDER BY key", -1, &scan, nullptr);
  char record[355];
  std::size_t sum = 0;
  while (sqlite3_step(scan) == SQLITE_ROW) {
    std::memcpy(record, sqlite3_column_blob(scan, 1), sizeof record);
    sum += static_cast<unsigned char>(record[140]);
  }
  sqlite3_finalize(scan);
  sqlite3_close(db);
  return sum;
}

// The floor's output: the same lines written one by one to a fresh file.
void writeLines(const fs::path& path, const std::vector<std::string_view>& lines) {
  fs::remove(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  for (std::string_view line : lines)
    if (::write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
      throw std::runtime_error("cannot write");
  ::close(fd);
}

// The same bytes in one write, for comparison with the line-by-line floor.
void writeOnce(const fs::path& path, const std::string& bytes) {
  fs::remove(path);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    throw std::runtime_error("cannot write");
  ::close(fd);
}

// The file service's own scan, to show where the report's time goes: the open for input (with
// its integrity check) and the walk (start, then read next to the end), timed apart.
struct ServiceScanTimes {
  double open;
  double walk;
};
ServiceScanTimes serviceScan(const fs::path& drives) {
  SqliteIndexedFile file{DriveMap(drives)};
  const double open = secondsOf([&] { file.openForInput(T4FileName); });
  char record[355];
  const double walk = secondsOf([&] {
    file.start("     ");
    while (file.readNext(record).ok()) {
    }
  });
  file.close();
  return {open, walk};
}

std::vector<std::string_view> linesOf(const std::string& bytes) {
  std::vector<std::string_view> lines;
  std::size_t from = 0;
  for (std::size_t cr; (cr = bytes.find('\r', from)) != std::string::npos; from = cr + 1)
    lines.emplace_back(bytes.data() + from, cr + 1 - from);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  const int records = std::min(argc > 1 ? std::atoi(argv[1]) : 100000, 100000);  // 5-digit KEYs
  const int repeats = argc > 2 ? std::atoi(argv[2]) : 5;
  testing::TempDir dir;
  const fs::path drives = dir.path() / "drives";
  const fs::path printerPath = dir.path() / "LST.PRN";
  const fs::path floorPath = dir.path() / "FLOOR.PRN";
  const fs::path abortPath = dir.path() / "ABORTOUT.DTA";
  buildT4File(drives, records);
  const fs::path t4Path = DriveMap(drives).pathFor(T4FileName);

  runReport(drives, printerPath, abortPath);  // warm-up, and the bytes the floor writes
  std::ifstream in(printerPath, std::ios::binary);
  const std::string reportBytes{std::istreambuf_iterator<char>(in), {}};
  const std::vector<std::string_view> lines = linesOf(reportBytes);

  DroppingPrinter dropping;
  std::vector<double> report, alone, aloneDropping, scan, write, serviceOpen, serviceWalk,
      unprinted, startOnly, once;
  std::size_t checksum = 0;
  for (int i = 0; i < repeats; ++i) {
    alone.push_back(timedReportAlone(drives, printerPath, abortPath));
    aloneDropping.push_back(timedReportOn(drives, dropping, abortPath));
    report.push_back(secondsOf([&] { runReport(drives, printerPath, abortPath); }));
    scan.push_back(secondsOf([&] { checksum += rawScan(t4Path); }));
    write.push_back(secondsOf([&] { writeLines(floorPath, lines); }));
    const ServiceScanTimes service = serviceScan(drives);
    serviceOpen.push_back(service.open);
    serviceWalk.push_back(service.walk);
    once.push_back(secondsOf([&] { writeOnce(floorPath, reportBytes); }));
    unprinted.push_back(secondsOf([&] { runStage1(drives, dropping, abortPath, "E"); }));
    startOnly.push_back(secondsOf([&] { runStage1(drives, dropping, abortPath, ""); }));
  }
  const double floor = median(scan) + median(write);
  std::printf("records %d, printed bytes %zu in %zu lines, %d repeats (medians)\n", records,
              reportBytes.size(), lines.size(), repeats);
  std::printf("floor: raw scan %.1f ms + line writes %.1f ms = %.1f ms\n", median(scan) * 1e3,
              median(write) * 1e3, floor * 1e3);
  std::printf("where the report's time goes:\n");
  std::printf("  stage 1 started and ended without a report: %.1f ms\n", median(startOnly) * 1e3);
  std::printf("  file service open for input with its checks: %.1f ms\n",
              median(serviceOpen) * 1e3);
  std::printf("  file service walk (start, read next) alone:  %.1f ms\n",
              median(serviceWalk) * 1e3);
  std::printf("  whole stage-1 call, printer dropping bytes:  %.1f ms\n", median(unprinted) * 1e3);
  std::printf("  the report alone, printer dropping bytes:     %.1f ms\n",
              median(aloneDropping) * 1e3);
  std::printf("error check report alone (E on an open file): %.1f ms\n", median(alone) * 1e3);
  std::printf("ratio report alone / floor: %.2f\n", median(alone) / floor);
  // The same ratio taken within each repeat, where the report and its floor ran moments apart
  // under the same load of the machine, then the median of those.
  std::vector<double> paired;
  std::printf("  within each repeat:");
  for (int i = 0; i < repeats; ++i) {
    paired.push_back(alone[i] / (scan[i] + write[i]));
    std::printf(" %.2f", paired.back());
  }
  std::printf("; median %.2f\n", median(paired));
  // Load from elsewhere on the machine only ever adds time, so the best of the repeats comes
  // nearest to the work itself.
  const auto best = [](const std::vector<double>& v) {
    return *std::min_element(v.begin(), v.end());
  };
  std::printf("  best report alone %.1f ms / best floor %.1f ms: %.2f\n", best(alone) * 1e3,
              (best(scan) + best(write)) * 1e3, best(alone) / (best(scan) + best(write)));
  std::printf("whole stage-1 call with the report (open, check, E, close): %.1f ms\n",
              median(report) * 1e3);
  std::printf("ratio whole call / floor: %.2f\n", median(report) / floor);
  std::printf("(with the bytes written in one call instead, the floor is %.1f ms: ratio %.2f)\n",
              (median(scan) + median(once)) * 1e3, median(alone) / (median(scan) + median(once)));
  std::printf("(scan checksum %zu)\n", checksum);
  return 0;
}
