// t4slips-csv against its floors, on a real disk, in the same run:
// - import of N generated rows (the real program) against the same records written to a raw
//   SQLite file with the same settings in one transaction, plus libcsv's parse of the file;
// - export of the N records to a FILE (the real program) against the tool a user would reach
//   for, `sqlite3 -csv -readonly T4FILE 'SELECT key, record FROM t4record ORDER BY key'` on the
//   same T4 file, its output to a file (Debian package sqlite3);
// - the same export against a raw scan of the file plus writing the same bytes the same way: to
//   a FILE, flushed to disk and renamed over the destination as the program does; to standard
//   output (a file here), written and not flushed;
// - the import's maximum resident memory for N/10 rows against N rows.
//   csv_bench [ROWS] [REPEATS] [SCRATCH]      (default 100000 3 /tmp)
#include <csv.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/timing.h"

namespace {

namespace fs = std::filesystem;
using namespace t4::bench;

std::string amount(long cents) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld.%02ld", cents / 100, cents % 100);
  return text;
}

// A social insurance number of its own for employee `n`, its ninth digit the standard check
// digit (Luhn), starting with 0 as the sample's do.
std::string sinOf(long n) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0%07ld", n % 10000000);
  int sum = 0;
  for (int i = 0; i < 8; ++i) {
    int d = digits[i] - '0';
    if (i % 2 == 1) d = d * 2 > 9 ? d * 2 - 9 : d * 2;
    sum += d;
  }
  return std::string(digits) + static_cast<char>('0' + (10 - sum % 10) % 10);
}

// N rows as a payroll system would give them, into `path`: a SIN of its own, every amount of a
// typical T4, a few optional ones, every tenth row with a minor error (no post code). Written row
// by row, so that the benchmark stays small when it starts the program whose memory it measures.
void writeGeneratedCsv(const fs::path& path, long rows) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  std::string out =
      "key,surname,first_name,initials,sin,address_1,address_2,post_code,gross_pay,tax,"
      "uic_premiums,uic_insurable,canada_pension,union_dues,charitable_donations,"
      "rpp_contributions,rpp_number\r\n";
  for (long n = 0; n < rows; ++n) {
    const long gross = 1500000 + (n * 7919) % 4000000;
    const long insurable = std::min(gross, 3692000L);
    const long premiums = (insurable * 3 + 99) / 100;
    const long cpp =
        std::min((std::max(std::min(gross, 3220000L) - 320000, 0L) * 24) / 1000, 69600L);
    char key[24];
    std::snprintf(key, sizeof key, "%05ld", n);
    out += key;
    out += ",Surname" + std::to_string(n % 977) + ",First" + std::to_string(n % 89) + ",Q," +
           sinOf(n) + "," + std::to_string(n % 400 + 1) + " Main Street,Pinecrest ON," +
           (n % 10 == 9 ? "" : "N0B 2K0") + "," + amount(gross) + "," + amount(gross / 6) + "," +
           amount(premiums) + "," + amount(insurable) + "," + amount(cpp) + "," +
           (n % 3 == 0 ? amount(41850) : "") + "," + (n % 7 == 0 ? amount(25000) : "") + "," +
           (n % 5 == 0 ? amount(gross / 20) + ",0995751" : ",") + "\r\n";
    file << out;
    out.clear();
  }
  file << out;
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void check(int rc, sqlite3* db, const char* what) {
  if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

// The records of a T4 file, in key order, through the file service.
std::vector<std::string> recordsOf(const fs::path& drives) {
  t4::SqliteIndexedFile file{t4::DriveMap(drives)};
  file.openForInput("A:T4INFMTN.IND");
  std::vector<std::string> records;
  std::string record(355, ' ');
  while (file.readNext(record).ok()) records.push_back(record);
  file.close();
  return records;
}

// Floor of the import's writing: the same records into a new raw SQLite file with the settings
// of the file service, in one transaction.
double rawWriteInOneTransaction(const fs::path& path, const std::vector<std::string>& records) {
  fs::remove(path);
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr), db,
        "open");
  auto exec = [&](const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
  };
  exec(t4::SqliteIndexedFile::UpdateSettings);
  exec("PRAGMA journal_mode=WAL");
  exec("CREATE TABLE t4record(key BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) WITHOUT ROWID");
  sqlite3_stmt* insert = nullptr;
  check(sqlite3_prepare_v2(db, "INSERT INTO t4record(key, record) VALUES (?1, ?2)", -1, &insert,
                           nullptr),
        db, "prepare");
  const double seconds = timed([&] {
    exec("BEGIN IMMEDIATE");
    for (const std::string& r : records) {
      sqlite3_bind_blob(insert, 1, r.data(), 5, SQLITE_STATIC);
      sqlite3_bind_blob(insert, 2, r.data(), 355, SQLITE_STATIC);
      check(sqlite3_step(insert), db, "insert");
      sqlite3_reset(insert);
    }
    exec("COMMIT");
  });
  sqlite3_finalize(insert);
  sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return seconds;
}

// Floor of the import's reading: libcsv's parse of the file, read in the same pieces.
struct ParseCount {
  long fields = 0;
  long rows = 0;
};
double libcsvParse(const fs::path& path, ParseCount& count) {
  return timed([&] {
    csv_parser parser;
    csv_init(&parser, CSV_STRICT | CSV_STRICT_FINI);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    char buffer[16384];
    std::size_t got;
    auto onField = [](void*, std::size_t, void* c) { ++static_cast<ParseCount*>(c)->fields; };
    auto onRow = [](int, void* c) { ++static_cast<ParseCount*>(c)->rows; };
    while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0)
      csv_parse(&parser, buffer, got, onField, onRow, &count);
    csv_fini(&parser, onField, onRow, &count);
    std::fclose(in);
    csv_free(&parser);
  });
}

// Floor of the export: a raw scan of the file in key order, and writing the same bytes.
double rawScan(const fs::path& path) {
  sqlite3* db = nullptr;
  check(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), db, "open");
  sqlite3_stmt* scan = nullptr;
  check(sqlite3_prepare_v2(db, "SELECT key, record FROM t4record ORDER BY key", -1, &scan, nullptr),
        db, "prepare");
  long bytes = 0;
  const double seconds = timed([&] {
    while (sqlite3_step(scan) == SQLITE_ROW) bytes += sqlite3_column_bytes(scan, 1);
  });
  sqlite3_finalize(scan);
  sqlite3_close(db);
  if (bytes == 0) throw std::runtime_error("the scan read nothing");
  return seconds;
}
// With `flushToDisk`, as the program writes a FILE: under a temporary name, flushed to disk,
// then renamed over the destination. Without, as it writes standard output.
double writeSameBytes(const fs::path& path, const std::string& bytes, bool flushToDisk) {
  const fs::path temporary = path.string() + ".new";
  return timed([&] {
    const int fd = ::open((flushToDisk ? temporary : path).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot write " + path.string());
    for (std::size_t at = 0; at < bytes.size(); at += 65536) {
      const std::size_t size = std::min<std::size_t>(65536, bytes.size() - at);
      if (::write(fd, bytes.data() + at, size) != static_cast<ssize_t>(size))
        throw std::runtime_error("cannot write " + path.string());
    }
    if (flushToDisk && ::fsync(fd) != 0) throw std::runtime_error("cannot flush " + path.string());
    ::close(fd);
    if (flushToDisk) fs::rename(temporary, path);
  });
}

// The open for input and the close of the T4 file alone (SQLite's quick check of its pages).
double openAndClose(const fs::path& drives) {
  return timed([&] {
    t4::SqliteIndexedFile file{t4::DriveMap(drives)};
    file.openForInput("A:T4INFMTN.IND");
    file.close();
  });
}

// What a user would run instead: SQLite's own shell copying the two columns out as CSV.
constexpr const char* Sqlite3Query = "SELECT key, record FROM t4record ORDER BY key";

}  // namespace

int main(int argc, char** argv) {
  const long rows = argc > 1 ? std::stol(argv[1]) : 100000;
  const int repeats = argc > 2 ? std::stoi(argv[2]) : 3;
  const fs::path scratch = fs::path(argc > 3 ? argv[3] : "/tmp") / "csv_bench";
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  const fs::path input = scratch / "rows.csv";
  const fs::path small = scratch / "small.csv";
  writeGeneratedCsv(input, rows);
  writeGeneratedCsv(small, rows / 10);
  const std::string program = T4SLIPS_CSV;

  // Memory first, while this process is small: a child starts with the pages of its parent.
  const ChildRun smallImport =
      runProgram({program, "--drives", (scratch / "small").string(), "import", small.string()},
                 scratch / "report");
  const ChildRun bigImport =
      runProgram({program, "--drives", (scratch / "big").string(), "import", input.string()},
                 scratch / "report");
  if (smallImport.status != 0 || bigImport.status != 0)
    throw std::runtime_error("an import failed: " + readBytes(scratch / "report"));
  fs::remove_all(scratch / "small");
  fs::remove_all(scratch / "big");

  std::vector<double> imports, importFloors, exports, exportsToOutput, fileFloors, outputFloors,
      sqlite3Copies, opens;
  std::size_t exportedBytes = 0;
  for (int r = 0; r < repeats; ++r) {
    const fs::path drives = scratch / ("drives" + std::to_string(r));
    const ChildRun import = runProgram(
        {program, "--drives", drives.string(), "import", input.string()}, scratch / "report");
    if (import.status != 0)
      throw std::runtime_error("the import failed: " + readBytes(scratch / "report"));
    imports.push_back(import.seconds);
    const std::vector<std::string> records = recordsOf(drives);
    ParseCount count;
    importFloors.push_back(rawWriteInOneTransaction(scratch / "raw.db", records) +
                           libcsvParse(input, count));
    if (count.rows != rows + 1) throw std::runtime_error("libcsv read another number of rows");

    // Every export and floor starts with nothing waiting to be written back, so that a flush to
    // disk waits for its own bytes only (the import and its floor have just written files).
    ::sync();
    const ChildRun exportRun =
        runProgram({program, "--drives", drives.string(), "export", (scratch / "out.csv").string()},
                   scratch / "report");
    if (exportRun.status != 0) throw std::runtime_error("the export failed");
    exports.push_back(exportRun.seconds);
    const ChildRun toOutput =
        runProgram({program, "--drives", drives.string(), "export", "-"}, scratch / "stdout.csv");
    if (toOutput.status != 0) throw std::runtime_error("the export to standard output failed");
    exportsToOutput.push_back(toOutput.seconds);
    const std::string exported = readBytes(scratch / "out.csv");
    if (readBytes(scratch / "stdout.csv") != exported)
      throw std::runtime_error("the export to standard output differs from the FILE");
    exportedBytes = exported.size();
    const double scan = rawScan(drives / "A" / "T4INFMTN.IND");
    ::sync();
    fileFloors.push_back(scan + writeSameBytes(scratch / "same.csv", exported, true));
    outputFloors.push_back(scan + writeSameBytes(scratch / "same.csv", exported, false));
    opens.push_back(openAndClose(drives));
    ::sync();
    const ChildRun copy = runProgram(
        {"sqlite3", "-csv", "-readonly", (drives / "A" / "T4INFMTN.IND").string(), Sqlite3Query},
        scratch / "sqlite3.csv");
    if (copy.status != 0 || fs::file_size(scratch / "sqlite3.csv") == 0)
      throw std::runtime_error(
          "sqlite3 failed (status " + std::to_string(copy.status) +
          "): install the Debian package sqlite3 (scripts/setup-debian.sh does)");
    sqlite3Copies.push_back(copy.seconds);
    fs::remove_all(drives);
  }

  std::printf("t4slips-csv, %ld rows (%zu bytes of CSV), %d repeats, medians\n", rows,
              static_cast<std::size_t>(fs::file_size(input)), repeats);
  std::printf(
      "  import            %7.3f s   floor: raw SQLite, one transaction, + libcsv's parse "
      "%7.3f s   ratio %.2f (target 3)\n",
      median(imports), median(importFloors), median(imports) / median(importFloors));
  std::printf(
      "  export of %zu bytes; floors: a raw scan + writing the same bytes, to a file flushed to "
      "disk and renamed (FILE) or not flushed (stdout)\n",
      exportedBytes);
  std::printf(
      "  the export's ratio three ways: of the medians, the median of each repeat's own ratio "
      "(measured moments apart), and of the best times\n");
  std::printf("  against `sqlite3 -csv -readonly T4FILE '%s'` to a file:\n", Sqlite3Query);
  shownAgainst("to FILE, the real program (target 2)", exports, sqlite3Copies);
  shownAgainst("sqlite3", sqlite3Copies, sqlite3Copies);
  std::printf("  against a raw scan + writing the same bytes:\n");
  shownAgainst("to FILE, the real program", exports, fileFloors);
  shownAgainst("floor for FILE", fileFloors, fileFloors);
  shownAgainst("to stdout, the real program", exportsToOutput, outputFloors);
  shownAgainst("floor for stdout", outputFloors, outputFloors);
  std::printf("  the open for input (SQLite's quick check) and close, alone: %.3f s\n",
              median(opens));
  std::printf(
      "  import max RSS    %ld rows: %ld KiB   %ld rows: %ld KiB   ratio %.2f (flat: 1)\n",
      rows / 10, smallImport.maxRssKiB, rows, bigImport.maxRssKiB,
      static_cast<double>(bigImport.maxRssKiB) / static_cast<double>(smallImport.maxRssKiB));
  fs::remove_all(scratch);
  return 0;
}
