// Listing a 100,000-record T4 file page by page: the time of one list screen must not grow
// with its place in the file. Prints the first, middle and last pages against the floor, the
// same 36 reads in key order straight from the file service.
//
// Usage: listing_bench [records]   (default 100000)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench_support.h"
#include "platform/sqlite/drive_map.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/temp_dir.h"

namespace t4::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int PerPage = 36;
constexpr int Sample = 10;  // pages averaged at each place

std::string recordFor(int n) {
  T4InformationRecord r;
  char key[16];
  std::snprintf(key, sizeof key, "%05d", n);
  r.set(t4_record::Key, key);
  r.set(t4_record::Surname, std::string("SURNAME") + key);
  r.set(t4_record::FirstName, "FRED");
  for (Field f : {t4_record::GrossPay, t4_record::Tax, t4_record::UicPremiums,
                  t4_record::UicInsurable, t4_record::CanadaPension})
    r.fill(f, '0');
  return std::string(r.view());
}

double micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

// Mean time of pages [from, from + Sample) from the key times of the list screens.
double meanPage(const std::vector<Clock::time_point>& pageEnds, std::size_t from) {
  double total = 0;
  for (std::size_t p = from; p < from + Sample; ++p) total += micros(pageEnds[p + 1] - pageEnds[p]);
  return total / Sample;
}

// The same reads without the unit: position, then 36 reads in key order from page `page` on.
double floorPage(IndexedFile& file, int page) {
  char key[16];
  std::snprintf(key, sizeof key, "%05d", page * PerPage + 1);
  std::string record(T4RecordLength, ' ');
  file.start(key);
  const auto begin = Clock::now();
  for (int i = 0; i < Sample * PerPage; ++i) file.readNext(record);
  return micros(Clock::now() - begin) / Sample;
}

int run(int records) {
  testing::TempDir temp;
  SqliteIndexedFile file{DriveMap(temp.path() / "drives")};
  const auto loadStart = Clock::now();
  file.openForUpdate("A:T4INFMTN.IND");
  for (int n = 1; n <= records; ++n) file.write(recordFor(n));
  file.close();
  std::printf("loaded %d records in %.1f s\n", records, micros(Clock::now() - loadStart) / 1e6);

  Stage1 stage(file, temp.path());
  const int pages = records / PerPage + 1;
  auto& keys = stage.terminal.keys;
  keys.push_back({KeyKind::Enter, 0});  // start screen
  keys.push_back(KeyEvent::of('L'));
  keys.push_back({KeyKind::Enter, 0});
  for (int p = 0; p < pages; ++p) keys.push_back({KeyKind::Enter, 0});
  keys.push_back(KeyEvent::of('Q'));
  keys.push_back({KeyKind::Enter, 0});
  stage.unit.call();

  // Key reads: start Enter, L, Enter, then one Enter per page. The page p screen is built
  // between the Enter that ended page p - 1 (or the menu) and its own Enter.
  const auto& t = stage.terminal.keyTimes;
  std::vector<Clock::time_point> pageEnds(t.begin() + 2, t.begin() + 3 + pages);
  const std::size_t last = pageEnds.size() - 1 - Sample - 1;  // the last full pages
  const double first = meanPage(pageEnds, 0);
  const double middle = meanPage(pageEnds, pageEnds.size() / 2);
  const double end = meanPage(pageEnds, last);

  file.openForInput("A:T4INFMTN.IND");
  const double floorFirst = floorPage(file, 0);
  const double floorMiddle = floorPage(file, pages / 2);
  const double floorLast = floorPage(file, pages - Sample - 2);
  file.close();

  std::printf("%d list screens of %d\n", pages, PerPage);
  std::printf("%-8s %14s %16s %8s\n", "pages", "us per screen", "floor us/36 reads", "ratio");
  std::printf("%-8s %14.1f %16.1f %8.1f\n", "first", first, floorFirst, first / floorFirst);
  std::printf("%-8s %14.1f %16.1f %8.1f\n", "middle", middle, floorMiddle, middle / floorMiddle);
  std::printf("%-8s %14.1f %16.1f %8.1f\n", "last", end, floorLast, end / floorLast);
  std::printf("last/first page time: %.2f\n", end / first);
  return 0;
}

}  // namespace
}  // namespace t4::bench

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (records < 36 * 40) {
    std::fprintf(stderr, "give at least %d records\n", 36 * 40);
    return 64;
  }
  return t4::bench::run(records);
}
