// SqliteIndexedFile: the indexed file service, one SQLite database per T4 information file.
//
// The database carries its own application id and format version and one table of
// (key BLOB, record BLOB) rows keyed by the 5-byte key, so the table's byte order is key order.
// Open for update holds the file exclusively until close; every write, rewrite and delete is
// one committed transaction, on disk when the call returns (WAL, synchronous=FULL). Open for
// input holds a shared lock and creates nothing. A file that is not a T4 information file, or
// is damaged, is reported and never written. At rest the file is one file, with no journal.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/indexed_file.h"
#include "platform/sqlite/drive_map.h"

namespace t4 {

class SqliteIndexedFile : public IndexedFile {
 public:
  explicit SqliteIndexedFile(DriveMap drives);
  ~SqliteIndexedFile() override;
  SqliteIndexedFile(const SqliteIndexedFile&) = delete;
  SqliteIndexedFile& operator=(const SqliteIndexedFile&) = delete;

  void openForUpdate(std::string_view fileName) override;
  void openForInput(std::string_view fileName) override;
  FileStatus read(std::string_view key, std::span<char> record) override;
  FileStatus write(std::span<const char> record) override;
  FileStatus rewrite(std::span<const char> record) override;
  FileStatus remove(std::string_view key) override;
  FileStatus start(std::string_view key) override;
  FileStatus readNext(std::span<char> record) override;
  void close() override;

  // Identity of a T4 information file, kept in the database header.
  static constexpr int ApplicationId = 0x54344946;  // the bytes "T4IF"
  static constexpr int FormatVersion = 1;           // PRAGMA user_version
  // The connection settings of an open for update, before WAL mode is entered. A checkpoint
  // every 64 pages keeps the WAL small, so that a small drive holds records, not journal.
  static constexpr const char* UpdateSettings =
      "PRAGMA locking_mode=EXCLUSIVE; PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=64;";

 private:
  class OpenFile;  // the connection and its prepared statements

  OpenFile& openFile(std::string_view operation);
  OpenFile& openForChange(std::string_view operation);

  DriveMap drives_;
  std::unique_ptr<OpenFile> file_;
};

}  // namespace t4
