// SqliteT4Files: the T4 files of a drives folder (t4_files.h) on SQLite: each T4 file a
// SqliteIndexedFile with its copier, each set of keys a SqliteKeySet, the names of the drives as
// the DriveMap has them.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/sqlite/drive_map.h"
#include "platform/t4_files.h"

namespace t4 {

class SqliteT4Files : public T4Files {
 public:
  explicit SqliteT4Files(DriveMap drives) : drives_(std::move(drives)) {}

  std::unique_ptr<T4File> t4File() override;
  std::unique_ptr<KeySet> keySet(std::string_view holds) override;
  std::filesystem::path pathFor(std::string_view dosFileName) const override;

 private:
  DriveMap drives_;
};

}  // namespace t4
