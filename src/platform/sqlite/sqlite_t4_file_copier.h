// SqliteT4FileCopier: the copies of the T4 information file (t4_file_copier.h), made through
// SQLite's backup interface from the one connection of the T4 file open for update, and read
// and put back through it.
//
// One copier makes both copies; what differs between them is data: the words that name the
// copy in messages, and the table of its note (t4kept, one row of the import; or t4filed,
// SqliteIndexedFile::FiledNoteSql, an item a row).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/sqlite/sqlite_indexed_file.h"
#include "platform/t4_file_copier.h"

namespace t4 {

class SqliteT4FileCopier : public T4FileCopier {
 public:
  // Copies of `file`, which is open for update (with no write batch open) at each call.
  explicit SqliteT4FileCopier(SqliteIndexedFile& file) : file_(file) {}

  std::unique_ptr<KeptCopy> keepCopy(const std::filesystem::path& copyPath) override;
  std::optional<KeptCopyNote> keptCopyNote(const std::filesystem::path& copyPath) override;
  void restoreKeptCopy(const std::filesystem::path& copyPath) override;
  std::string contentDigest() override;
  void makeFiledCopy(const std::filesystem::path& copyPath, const FiledNote& note) override;

 private:
  SqliteIndexedFile& file_;
};

}  // namespace t4
