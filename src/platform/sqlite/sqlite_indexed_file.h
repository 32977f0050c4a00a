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
  // Reads the whole file through before it returns (RecordCheck::AtOpen).
  void openForInput(std::string_view fileName) override;

  // How an open for input checks the records of the file. Either way the open runs SQLite's
  // quick check, which reads every page and finds a page that is damaged, or one that the
  // table no longer reaches (its records would be missing from a walk, every page well
  // formed). At open: every record is then checked before the open returns, in one more pass
  // over the file: 355 characters under a 5-character key that is its own first 5 characters.
  // As read: each record is checked so when read or read next gives it, and the keys of read
  // next must rise strictly besides. That is for a caller that reads the whole file in key
  // order anyway and drops what it made of it on a failure, such as an export to a file that
  // is replaced only when complete: a damaged record is reported when it is reached.
  // As read with the pages checked alongside: as read, but the quick check runs on a second
  // connection in a thread of its own while the caller reads, and close gives its verdict (it
  // throws the damage found, the file closed all the same). Until close has returned, what was
  // read is not known to be the whole file: for a caller that keeps nothing before then.
  enum class RecordCheck { AtOpen, AsRead, AsReadPagesAlongside };
  void openForInput(std::string_view fileName, RecordCheck check);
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
