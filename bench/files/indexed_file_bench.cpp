// Timed driver: the T4 information file service beside raw SQLite with the same pragmas and
// schema, each operation on both in the same run, printed as a ratio (service time / raw time).
//
//   t4_bench_files [RECORDS [TIMED_WRITES [FOLDER]]]   (defaults 100000, 10000, a folder here)
//
// Writes are one committed, flushed transaction each, so they are timed on a sample
// (TIMED_WRITES records on each side, interleaved in blocks so that both meet the same disk);
// the rest of the records are then loaded in one transaction before the reads and the scan.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/statfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <numeric>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/records.h"
#include "platform/sqlite/sqlite_indexed_file.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* TableSql =
    "CREATE TABLE t4record(key BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) WITHOUT ROWID";
constexpr int WriteBlock = 500;
constexpr int ReadChunk = 10000;  // reads are timed chunk by chunk, the two sides alternating
constexpr int Rounds = 7;         // and each side's best of seven counts, which evens out load
constexpr int ScanRounds = 15;    // a scan is one piece: more rounds

std::string keyOf(int n) {
  std::string digits = std::to_string(n);
  return std::string(5 - digits.size(), '0') + digits;
}

// Letters in the texts and digits in the amounts, as a T4 holds them (the walk checks both).
std::string recordOf(const std::string& key) {
  std::string record = key;
  for (int i = 0; i < 345; ++i) record += static_cast<char>('A' + (i + key[4]) % 26);
  record += "     ";
  for (std::size_t k = 0; k < std::size(t4::T4InformationFields); ++k) {
    const t4::Field field = t4::T4InformationLayout.at(k);
    if (field.kind != t4::Kind::Amount) continue;
    for (std::size_t i = field.offset; i < field.end(); ++i)
      record[i] = static_cast<char>('0' + record[i] % 10);
  }
  return record;
}

double seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

double timed(const std::function<void()>& work) {
  const auto from = Clock::now();
  work();
  return seconds(Clock::now() - from);
}

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The floor: the same file organisation through direct sqlite3 calls.
class RawFile {
 public:
  RawFile(const fs::path& path, bool create) {
    check(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
          db_, "open");
    exec(t4::SqliteIndexedFile::UpdateSettings);
    exec("PRAGMA journal_mode=WAL");
    if (create)
      exec((std::string(TableSql) +
            "; PRAGMA application_id=" + std::to_string(t4::SqliteIndexedFile::ApplicationId))
               .c_str());
    insert_ = prepare("INSERT INTO t4record(key, record) VALUES (?1, ?2)");
    select_ = prepare("SELECT record FROM t4record WHERE key = ?1");
    scan_ = prepare("SELECT key, record FROM t4record ORDER BY key");
  }
  ~RawFile() {
    for (auto* s : {insert_, select_, scan_}) sqlite3_finalize(s);
    sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);  // as the service
    sqlite3_close(db_);
  }
  void exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_, sql); }
  void write(const std::string& record) {
    sqlite3_bind_blob(insert_, 1, record.data(), 5, SQLITE_STATIC);
    sqlite3_bind_blob(insert_, 2, record.data(), 355, SQLITE_STATIC);
    check(sqlite3_step(insert_), db_, "insert");
    sqlite3_reset(insert_);
  }
  bool read(const std::string& key, char* record) {
    sqlite3_bind_blob(select_, 1, key.data(), 5, SQLITE_STATIC);
    const bool found = sqlite3_step(select_) == SQLITE_ROW;
    if (found) std::memcpy(record, sqlite3_column_blob(select_, 0), 355);
    sqlite3_reset(select_);
    return found;
  }
  long scan(char* record) {
    long count = 0;
    while (sqlite3_step(scan_) == SQLITE_ROW) {
      std::memcpy(record, sqlite3_column_blob(scan_, 1), 355);
      ++count;
    }
    sqlite3_reset(scan_);
    return count;
  }

 private:
  sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr), db_, sql);
    return s;
  }
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  sqlite3_stmt* select_ = nullptr;
  sqlite3_stmt* scan_ = nullptr;
};

// Loads records into a closed file in one transaction, for the reads and the scan; both
// files get the same records in the same order, so they have the same pages.
void bulkLoad(const fs::path& path, const std::vector<std::string>& records) {
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db, "begin");
  check(sqlite3_prepare_v2(db, "INSERT INTO t4record(key, record) VALUES (?1, ?2)", -1, &insert,
                           nullptr),
        db, "prepare");
  for (const auto& r : records) {
    sqlite3_bind_blob(insert, 1, r.data(), 5, SQLITE_STATIC);
    sqlite3_bind_blob(insert, 2, r.data(), 355, SQLITE_STATIC);
    check(sqlite3_step(insert), db, "insert");
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
  sqlite3_close(db);
}

fs::path scratchFolder(int argc, char** argv) {
  fs::path base = argc > 3 ? fs::path(argv[3]) : fs::current_path();
  struct statfs info {};
  if (::statfs(base.c_str(), &info) == 0 && info.f_type == 0x01021994)
    std::fprintf(stderr, "warning: %s is tmpfs, where flushes cost nothing\n", base.c_str());
  std::string folder = (base / "t4bench-XXXXXX").string();
  if (!::mkdtemp(folder.data())) throw std::runtime_error("cannot make a scratch folder");
  return folder;
}

// Times both sides over the same chunks, alternating, and sums each side's best per chunk.
std::pair<double, double> compare(int chunks, int rounds, const std::function<void(int)>& t4,
                                  const std::function<void(int)>& raw) {
  std::vector<double> bestT4(static_cast<std::size_t>(chunks), 1e9), bestRaw = bestT4;
  for (int round = 0; round < rounds; ++round)
    for (int c = 0; c < chunks; ++c) {
      const auto i = static_cast<std::size_t>(c);
      bestT4[i] = std::min(bestT4[i], timed([&] { t4(c); }));
      bestRaw[i] = std::min(bestRaw[i], timed([&] { raw(c); }));
    }
  return {std::accumulate(bestT4.begin(), bestT4.end(), 0.0),
          std::accumulate(bestRaw.begin(), bestRaw.end(), 0.0)};
}

void report(const char* what, long count, double t4, double raw, double target) {
  const double ratio = t4 / raw;
  std::printf("%-28s %8ld %12.3f %12.3f %8.3f %7.2f  %s\n", what, count, t4 * 1e6 / count,
              raw * 1e6 / count, ratio, target, ratio <= target ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  const int records = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int timedWrites = std::min(records, argc > 2 ? std::atoi(argv[2]) : 10000);
  const fs::path folder = scratchFolder(argc, argv);
  std::printf("T4 information file service vs raw SQLite: %d records, %d timed writes, in %s\n",
              records, timedWrites, folder.c_str());

  std::vector<int> order(static_cast<std::size_t>(records));
  std::iota(order.begin(), order.end(), 0);
  std::shuffle(order.begin(), order.end(), std::mt19937(1992));
  std::vector<std::string> keys, all;
  for (int n : order) keys.push_back(keyOf(n));
  for (const auto& k : keys) all.push_back(recordOf(k));

  t4::SqliteIndexedFile t4file{t4::DriveMap(folder)};
  const fs::path t4Path = folder / "A" / "T4INFMTN.IND";
  const fs::path rawPath = folder / "raw.db";
  t4file.openForUpdate("A:T4INFMTN.IND");
  auto raw = std::make_unique<RawFile>(rawPath, true);

  // Writes, each its own committed transaction, in interleaved blocks.
  double t4Writes = 0, rawWrites = 0;
  for (int from = 0; from < timedWrites; from += WriteBlock) {
    const int to = std::min(timedWrites, from + WriteBlock);
    t4Writes += timed([&] {
      for (int i = from; i < to; ++i)
        if (!t4file.write(all[static_cast<std::size_t>(i)]).ok()) throw std::runtime_error("write");
    });
    rawWrites += timed([&] {
      for (int i = from; i < to; ++i) raw->write(all[static_cast<std::size_t>(i)]);
    });
  }
  t4file.close();
  raw.reset();
  const std::vector<std::string> rest(all.begin() + timedWrites, all.end());
  bulkLoad(t4Path, rest);
  bulkLoad(rawPath, rest);
  const double t4Open = timed([&] { t4file.openForUpdate("A:T4INFMTN.IND"); });
  raw = std::make_unique<RawFile>(rawPath, false);

  std::shuffle(keys.begin(), keys.end(), std::mt19937(1993));
  std::string record(355, ' ');
  long found = 0, scanned = 0;
  const int chunks = (records + ReadChunk - 1) / ReadChunk;
  auto chunkOf = [&](int c) {
    const auto from = keys.begin() + std::min(records, c * ReadChunk);
    return std::vector<std::string>(from, keys.begin() + std::min(records, (c + 1) * ReadChunk));
  };
  std::vector<std::vector<std::string>> keyChunks;
  for (int c = 0; c < chunks; ++c) keyChunks.push_back(chunkOf(c));
  const auto [t4Reads, rawReads] = compare(
      chunks, Rounds,
      [&](int c) {
        for (const auto& k : keyChunks[static_cast<std::size_t>(c)])
          found += t4file.read(k, record).ok();
      },
      [&](int c) {
        for (const auto& k : keyChunks[static_cast<std::size_t>(c)])
          found += raw->read(k, record.data());
      });
  const auto [t4Scan, rawScan] = compare(
      1, ScanRounds,
      [&](int) {
        t4file.start(std::string(5, '\0'));
        while (t4file.readNext(record).ok()) ++scanned;
      },
      [&](int) { scanned += raw->scan(record.data()); });
  if (found != 2L * Rounds * records || scanned != 2L * ScanRounds * records)
    throw std::runtime_error("the files do not hold every record");
  t4file.close();

  std::printf("%-28s %8s %12s %12s %8s %7s\n", "operation", "records", "t4 us/op", "raw us/op",
              "ratio", "target");
  report("write (own transaction)", timedWrites, t4Writes, rawWrites, 1.1);
  report("random read by key", records, t4Reads, rawReads, 1.2);
  report("scan in key order", records, t4Scan, rawScan, 1.2);
  std::printf("open for update with its checks: %.1f ms for %d records\n", t4Open * 1e3, records);
  fs::remove_all(folder);
  return 0;
}
