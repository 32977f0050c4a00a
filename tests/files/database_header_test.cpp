// The one reader of a file's database header, by which the output service refuses databases and
// journals and the file service tells a T4 information file: what it reads of each kind of file.
#include "platform/database_header.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <string>

#include "platform/sqlite/sqlite_indexed_file.h"
#include "platform/sqlite/sqlite_t4_file_copier.h"
#include "support/files.h"
#include "support/temp_dir.h"

namespace t4 {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

using Failure = DatabaseHeader::Failure;

using Maker = std::function<fs::path(const fs::path& folder)>;

// A file `name` in the folder holding `bytes`.
Maker fileOf(const char* name, std::string bytes) {
  // The lambda keeps its own copy of `bytes`, since it runs after this function has returned;
  // `name` is kept only as a pointer, so it must outlive the Maker, as a literal does.
  return [name, bytes](const fs::path& folder) {
    testing::writeFile(folder / name, bytes);
    return folder / name;
  };
}

// A T4 file on drive A of the folder; its path.
fs::path t4File(const fs::path& folder) {
  SqliteIndexedFile file{DriveMap(folder)};
  file.openForUpdate("A:T4INFMTN.IND");
  file.close();
  return folder / "A" / "T4INFMTN.IND";
}

// The copy is made from the T4 file while that is open for update, and lands beside it on drive A.
// The path answered is the copy's, so the header read is the one the copier left.
fs::path filedCopy(const fs::path& folder) {
  SqliteIndexedFile file{DriveMap(folder)};
  file.openForUpdate("A:T4INFMTN.IND");
  SqliteT4FileCopier(file).makeFiledCopy(folder / "A" / "T4FILED.IND", {{"t4s", "0"}});
  return folder / "A" / "T4FILED.IND";
}

fs::path otherDatabase(const fs::path& folder) {
  sqlite3* db = nullptr;
  sqlite3_open((folder / "other.db").c_str(), &db);
  sqlite3_exec(db, "PRAGMA application_id=7; CREATE TABLE t(x)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return folder / "other.db";
}

// Nothing opens the other end, so a blocking open for reading would wait here for ever.
fs::path fifo(const fs::path& folder) {
  ::mkfifo((folder / "fifo").c_str(), 0600);
  return folder / "fifo";
}

// One row: `make` puts the file in the folder it is given and answers the path to read; the other
// fields are what the header must then say.
struct HeaderCase {
  const char* what;
  Maker make;
  Failure failure;
  int error;  // of the failure
  // Bytes read: 100, the size of an SQLite header, or the whole of a shorter file, such as 8 for
  // "KEY,SIN\n".
  std::size_t length;
  bool database, whole, t4File, journal;
};

TEST(DatabaseHeader, TellsEachKindOfFileByItsFirstBytes) {
  // The length is given because the magic's 16th byte is the NUL, which a plain literal would
  // drop.
  const std::string magic("SQLite format 3\0", 16);
  // With the magic before it this makes 16 + 52 + 4 = 72 bytes: enough to hold the id but short of
  // 100, so the file is a database yet neither whole nor a T4 file.
  const std::string t4Id = std::string(52, '\0') + "T4IF";  // at offset 68, in a short file
  const Maker none = [](const fs::path& folder) { return folder / "none"; };
  // A folder can be opened for reading and fails only when read, hence Read with EISDIR rather
  // than Open.
  const Maker folderItself = [](const fs::path& folder) { return folder; };
  // clang-format off
  const HeaderCase cases[] = {
      {"a T4 file",                              t4File,                           Failure::None, 0,       100, true,  true,  true,  false},
      {"the record of a filed return",           filedCopy,                        Failure::None, 0,       100, true,  true,  true,  false},
      {"another SQLite database",                otherDatabase,                    Failure::None, 0,       100, true,  true,  false, false},
      {"a short file that starts as a database", fileOf("short.db", magic + t4Id), Failure::None, 0,       72,  true,  false, false, false},
      {"an empty file",                          fileOf("empty", ""),              Failure::None, 0,       0,   false, false, false, false},
      {"a text file",                            fileOf("t.txt", "KEY,SIN\n"),     Failure::None, 0,       8,   false, false, false, false},
      {"a write-ahead log",                      fileOf("x.db-wal", "\x37\x7f\x06\x83rest"), Failure::None, 0, 8, false, false, false, true},
      {"a rollback journal",                     fileOf("x.db-journal", "\xd9\xd5\x05\xf9\x20\xa1\x63\xd7 rest"), Failure::None, 0, 13, false, false, false, true},
      {"no file",                                none,                             Failure::Open, ENOENT,  0,   false, false, false, false},
      {"a folder",                               folderItself,                     Failure::Read, EISDIR,  0,   false, false, false, false},
      {"a FIFO, not waited on",                  fifo,                             Failure::Read, ESPIPE,  0,   false, false, false, false},
  };
  // clang-format on
  for (const HeaderCase& c : cases) {
    // A new folder for each row, as two of the makers create the same T4INFMTN.IND.
    const TempDir temp;
    const DatabaseHeader header = readDatabaseHeader(c.make(temp.path()));
    EXPECT_EQ(header.failure, c.failure) << c.what;
    EXPECT_EQ(header.error, c.error) << c.what;
    EXPECT_EQ(header.length, c.length) << c.what;
    EXPECT_EQ(header.isDatabase(), c.database) << c.what;
    EXPECT_EQ(header.isWholeDatabaseHeader(), c.whole) << c.what;
    EXPECT_EQ(header.isT4File(), c.t4File) << c.what;
    EXPECT_EQ(header.isJournal(), c.journal) << c.what;
  }
}

}  // namespace
}  // namespace t4
