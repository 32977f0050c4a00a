// The T4 file of a test through the SQLite file service: records, whole-file listings and raw
// looks at the file.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/records.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"

namespace t4::testing {

namespace fs = std::filesystem;

inline constexpr std::string_view T4FileName =
    "A:T4INFMTN.IND          ";  // 24, as the units keep it

// `record` (355) with the characters of its amount fields made digits (each its code's last
// decimal digit), as the amounts of every T4 stored are.
inline std::string withDigitAmounts(std::string record) {
  for (std::size_t k = 0; k < std::size(T4InformationFields); ++k) {
    const Field field = T4InformationLayout.at(k);
    if (field.kind != Kind::Amount) continue;
    for (std::size_t i = field.offset; i < field.end(); ++i)
      record[i] = static_cast<char>('0' + static_cast<unsigned char>(record[i]) % 10);
  }
  return record;
}

// A 355-character record: the key padded to 5, 345 characters that tell records apart, and the
// 5 spaces that end every stored record. Its amount fields hold digits, as every T4 stored does.
inline std::string recordOf(std::string_view key, char fill = 'x') {
  std::string record(key.substr(0, 5));
  record.resize(5, ' ');
  for (int i = 0; i < 345; ++i) record += i % 23 == 0 ? key[0] : fill;
  return withDigitAmounts(record + "     ");
}

inline std::string keyOf(int n) {  // five digits
  std::string digits = std::to_string(n);
  return std::string(5 - digits.size(), '0') + digits;
}

inline std::string code(FileStatus status) {
  return {status.code[0], status.code[1]};
}

// Every record from the current position to the end of the file, in the order read next gives.
inline std::vector<std::string> readRest(IndexedFile& file) {
  std::vector<std::string> records;
  std::string record(355, '?');
  while (true) {
    const FileStatus status = file.readNext(record);
    if (status.endOfFile()) return records;
    if (!status.ok()) throw std::runtime_error("read next answered " + code(status));
    records.push_back(record);
  }
}

inline std::vector<std::string> keysOf(const std::vector<std::string>& records) {
  std::vector<std::string> keys;
  for (const auto& r : records) keys.push_back(r.substr(0, 5));
  return keys;
}

// A sound T4 file on drive A of `drives` holding the records (recordOf) of the keys 00000 up
// to `count` less one; its path.
inline fs::path fileOfRecords(const fs::path& drives, int count) {
  SqliteIndexedFile file{DriveMap(drives)};
  file.openForUpdate(T4FileName);
  for (int n = 0; n < count; ++n)
    if (!file.write(recordOf(keyOf(n))).ok()) throw std::runtime_error("a write was refused");
  file.close();
  return drives / "A" / "T4INFMTN.IND";
}

// --- damage of a kind that leaves every page well formed ---

// The interior page at the root of the T4 table (page 2: the table is the file's first) tells
// one child fewer: the records under that child are no longer reached, every page well formed.
inline void dropLastChildOfRoot(const fs::path& path) {
  constexpr std::size_t PageSize = 4096;
  constexpr char InteriorIndexPage = 0x02;
  std::string all = fileBytes(path);
  char* header = all.data() + PageSize;
  if (header[0] != InteriorIndexPage) throw std::runtime_error("page 2 is not an interior page");
  const unsigned cells =
      static_cast<unsigned char>(header[3]) << 8 | static_cast<unsigned char>(header[4]);
  header[3] = static_cast<char>((cells - 1) >> 8);
  header[4] = static_cast<char>((cells - 1) & 0xFF);
  writeFile(path, all);
}

// The stored row of key `from` is made the row of key `to` in place, where `from` belongs in key
// order. The row is found by its header (4 bytes long: a BLOB of 5 bytes, then one of 355),
// its key, and its record, which starts with the key.
inline void moveRowOutOfOrder(const fs::path& path, const std::string& from,
                              const std::string& to) {
  constexpr std::string_view RowHeader = "\x04\x16\x85\x52";
  std::string all = fileBytes(path);
  const std::size_t at = all.find(std::string(RowHeader) + from + from);
  if (at == std::string::npos) throw std::runtime_error("no stored row of " + from);
  all.replace(at + RowHeader.size(), 2 * to.size(), to + to);
  writeFile(path, all);
}

// A raw SQLite connection for building odd files and looking at stored bytes.
class RawDatabase {
 public:
  explicit RawDatabase(const fs::path& path,
                       int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK)
      throw std::runtime_error("raw open failed: " + std::string(sqlite3_errmsg(db_)));
  }
  ~RawDatabase() { sqlite3_close(db_); }
  RawDatabase(const RawDatabase&) = delete;
  RawDatabase& operator=(const RawDatabase&) = delete;

  void exec(const std::string& sql) {
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
      throw std::runtime_error("raw exec failed: " + std::string(sqlite3_errmsg(db_)));
  }
  // The first column of every row, as bytes.
  std::vector<std::string> column(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
      throw std::runtime_error("raw prepare failed: " + std::string(sqlite3_errmsg(db_)));
    std::vector<std::string> values;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, 0));
      values.emplace_back(data ? data : "",
                          static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
    }
    sqlite3_finalize(stmt);
    return values;
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace t4::testing
