/*
 * Adapts the SQLite classes to the interfaces the tools work through. SqliteT4Files makes a
 * separate service for each request, and a SqliteT4File forwards its calls to the one
 * SqliteIndexedFile it owns. Batches and copiers are built on that same file, so they act on
 * whatever it has open.
 */
#include "platform/sqlite/sqlite_t4_files.h"

#include "platform/sqlite/sqlite_indexed_file.h"
#include "platform/sqlite/sqlite_key_set.h"
#include "platform/sqlite/sqlite_t4_file_copier.h"

namespace t4 {
namespace {

// The T4 file as the tools see it: the SQLite indexed file, whose batches are its own.
class SqliteT4File : public T4File {
 public:
  explicit SqliteT4File(const DriveMap& drives) : file_(drives) {}

  void openForUpdate(std::string_view fileName) override { file_.openForUpdate(fileName); }
  void openForInput(std::string_view fileName) override { file_.openForInput(fileName); }
  FileStatus read(std::string_view key, std::span<char> record) override {
    return file_.read(key, record);
  }
  FileStatus write(std::span<const char> record) override { return file_.write(record); }
  FileStatus rewrite(std::span<const char> record) override { return file_.rewrite(record); }
  FileStatus remove(std::string_view key) override { return file_.remove(key); }
  FileStatus start(std::string_view key) override { return file_.start(key); }
  FileStatus readNext(std::span<char> record) override { return file_.readNext(record); }
  void close() override { file_.close(); }

  bool isOnDrive(std::string_view fileName) const override { return file_.isOnDrive(fileName); }
  void openToTakeIn(std::string_view fileName) override { file_.openToTakeIn(fileName); }
  // The batch begins inside this call, not at its first write, so the file must already be open
  // for update or to take in.
  std::unique_ptr<WriteBatch> beginBatch() override { return std::make_unique<Batch>(file_); }
  std::vector<std::pair<std::string, std::string>> filedNote() override {
    return file_.filedNote();
  }
  std::unique_ptr<T4FileCopier> copier() override {
    return std::make_unique<SqliteT4FileCopier>(file_);
  }

 private:
  class Batch : public WriteBatch {
   public:
    explicit Batch(SqliteIndexedFile& file) : batch_(file.beginBatch()) {}
    FileStatus write(std::span<const char> record, bool replace) override {
      return batch_.write(record, replace);
    }
    void commit() override { batch_.commit(); }

   private:
    // Held by value, so it ends with its Batch: dropping the pointer before commit() gives up the
    // writes.
    SqliteIndexedFile::WriteBatch batch_;
  };

  SqliteIndexedFile file_;
};

}  // namespace

std::unique_ptr<T4File> SqliteT4Files::t4File() {
  // Nothing is opened here; the caller opens the file by name afterwards.
  return std::make_unique<SqliteT4File>(drives_);
}

std::unique_ptr<KeySet> SqliteT4Files::keySet(std::string_view holds) {
  return std::make_unique<SqliteKeySet>(holds);
}

// Uses the same drives_ that t4File() passes on, so both start from one mapping of drive letters.
std::filesystem::path SqliteT4Files::pathFor(std::string_view dosFileName) const {
  return drives_.pathFor(dosFileName);
}

}  // namespace t4
