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
#include <utility>
#include <vector>

#include "platform/database_header.h"
#include "platform/indexed_file.h"
#include "platform/sqlite/drive_map.h"
#include "platform/t4_files.h"

struct sqlite3;

namespace t4 {

class SqliteIndexedFile : public IndexedFile {
 public:
  explicit SqliteIndexedFile(DriveMap drives);
  ~SqliteIndexedFile() override;
  SqliteIndexedFile(const SqliteIndexedFile&) = delete;
  SqliteIndexedFile& operator=(const SqliteIndexedFile&) = delete;

  // Both opens run SQLite's quick check, which reads every page and finds a page that is
  // damaged, or one that the table no longer reaches (its records would be missing from a
  // walk, every page well formed), and find a key below five spaces, which no T4 has and the
  // walks from five spaces would pass by. Open for update then reads every record through, so
  // that a file with a damaged record is never written. Either way each record is checked when
  // read or read next gives it: 355 characters under a 5-character key that is its own first 5
  // characters, the keys of read next rising strictly, and each field holding what this system
  // stores there (an amount zoned digits, or spaces; any other field no control character). A
  // record that fails is reported as damage where it is reached, after the records before it.
  void openForUpdate(std::string_view fileName) override;
  void openForInput(std::string_view fileName) override;
  // Whether the drive holds T4 information file `fileName` to read: false when it has none, or
  // only an empty file of 0 bytes (left by a run that stopped as it made the file), which holds
  // no T4. A path that cannot be looked at (a folder without permission, a link loop, a name too
  // long) is a FileServiceFailure that names it.
  bool isOnDrive(std::string_view fileName) const;
  FileStatus read(std::string_view key, std::span<char> record) override;
  FileStatus write(std::span<const char> record) override;
  FileStatus rewrite(std::span<const char> record) override;
  FileStatus remove(std::string_view key) override;
  FileStatus start(std::string_view key) override;
  FileStatus readNext(std::span<char> record) override;
  void close() override;

  // Writes that land together or not at all: one transaction on a file open for update, for
  // taking in many records at once. Nothing of it is on disk, nor seen by another run, until
  // commit returns; a batch that ends without commit (the caller gives up, a failure throws,
  // the file is closed) leaves the file as it was. While a batch is open, reads see its
  // writes, and the file's own write, rewrite and delete are refused (each of them is a
  // transaction of its own).
  class WriteBatch {
   public:
    ~WriteBatch();
    WriteBatch(const WriteBatch&) = delete;
    WriteBatch& operator=(const WriteBatch&) = delete;

    // Adds `record` (355) under its key; with `replace`, a record with that key is replaced,
    // without it the outcome is "2" and the file keeps its record.
    FileStatus write(std::span<const char> record, bool replace);
    // Ends the transaction with one flushed commit: every write of the batch is on disk when
    // it returns. A commit that fails is a FileServiceFailure, and nothing is written.
    void commit();

   private:
    friend class SqliteIndexedFile;
    explicit WriteBatch(SqliteIndexedFile& file) : file_(file) {}
    SqliteIndexedFile& file_;
  };
  // Begins a batch; the file must be open for update, with no batch open.
  WriteBatch beginBatch();

  // Open for update for one batch that takes records in. On a drive with a T4 file, as
  // openForUpdate. On a drive without one, or whose T4 file is an empty file of 0 bytes (left by
  // a run that stopped as it made the file), nothing is on the drive until the batch's commit:
  // the batch goes into a new file under a temporary name beside the T4 file's, which the commit
  // puts in place whole, never over a file that another run has put there meanwhile (the commit
  // then fails, and that file is kept). A run that stops before its commit, even killed, leaves
  // no T4 file; the temporary name it may leave is removed by the next open on the drive. Once
  // in place, the file is to be closed and opened again for more changes.
  void openToTakeIn(std::string_view fileName);

  // The one SQLite connection of the open file, for the copies of the T4 file
  // (sqlite_t4_file_copier.h), which are made from it and put back through it; a file that a
  // batch has just made is read there too. A file open for update only, with no write batch
  // open.
  sqlite3* connection();

  // The items of the note of a filed copy (FiledCopyName) open for input, by name: what was
  // recorded with the copy when the return was filed.
  std::vector<std::pair<std::string, std::string>> filedNote();

  // The record of a filed return beside the T4 file: a copy of the T4 file as it was filed,
  // which holds beside the T4 table the note of the filing (an item and its value a row). A
  // file of that name is opened only as such a copy: both tables, and nothing else.
  static constexpr std::string_view FiledCopyName = T4File::FiledCopyName;
  static constexpr const char* FiledNoteSql =
      "CREATE TABLE t4filed(item TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID";

  // Identity of a T4 information file, kept in the database header.
  static constexpr int ApplicationId = static_cast<int>(T4ApplicationId);
  static constexpr int FormatVersion = 1;  // PRAGMA user_version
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

// New files made whole beside their place (a T4 file an import makes, the copies kept beside it):
// the start of their temporary names beside `path`, ".NAME.new-", after which come the number of
// the process that makes one, "-" and six characters that mkstemp picks.
std::string newFilePrefix(const std::filesystem::path& path);
// Removes the temporary new files of `path`, and their journals, that killed runs left: those of
// the user's, regular files, whose maker has ended. A run still at work keeps its own.
void removeLeftNewFiles(const std::filesystem::path& path);

}  // namespace t4
