// KeptCopy: the T4 information file of a drive as it was before the last import, kept beside it
// as X:T4INFMTN.BAK so that the import can be undone.
//
// The copy is made through SQLite's backup interface from the connection of the T4 file open
// for update, into a temporary file beside it (mode 0600) that takes the place of the earlier
// copy only once it is complete: it holds the T4 table as it was, and a note of the import (its
// local time, and a digest of the T4s before and after it). Undo puts the T4s back only while
// the T4 file holds what the import left, as the digest after it tells: a change since, by
// stage 1 or any other run, is found and the undo refused.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/sqlite/sqlite_indexed_file.h"

namespace t4 {

// What a kept copy says of the import that made it.
struct KeptCopyNote {
  std::string importedAt;     // local time, "1992-12-31 09:05"
  long t4s = 0;               // the T4s kept (those before the import)
  std::string digestBefore;   // of the T4s kept
  std::string digestAfter;    // of the T4 file once the import was written
};

// A digest of the records of the open T4 file, in key order (64-bit FNV-1a over each key and
// record, and their count), as 16 hexadecimal digits.
std::string contentDigest(SqliteIndexedFile& file);

class KeptCopy {
 public:
  // Copies the T4 file open for update in `file`, as it is now, beside `copyPath` under a
  // temporary name. Throws FileServiceFailure.
  KeptCopy(SqliteIndexedFile& file, std::filesystem::path copyPath);
  // Removes the temporary copy unless complete() put it in place.
  ~KeptCopy();
  KeptCopy(const KeptCopy&) = delete;
  KeptCopy& operator=(const KeptCopy&) = delete;

  // Writes the note (the digest after is the file's now) and puts the copy in place of the
  // earlier one.
  void complete(const std::string& importedAt);

 private:
  class Destination;
  SqliteIndexedFile& file_;
  std::filesystem::path copyPath_;
  std::filesystem::path temporary_;
  KeptCopyNote note_;
  std::unique_ptr<Destination> destination_;
};

// The note of the copy kept at `copyPath`, read through the connection of the T4 file open for
// update in `file`; checked as a T4 file is (its identity, its pages, its records). None when
// there is no copy. Throws FileServiceFailure for a copy that is damaged or not one.
std::optional<KeptCopyNote> keptCopyNote(SqliteIndexedFile& file,
                                         const std::filesystem::path& copyPath);

// Puts the T4s of the copy at `copyPath` in place of those of `file` (open for update), in one
// transaction.
void restoreKeptCopy(SqliteIndexedFile& file, const std::filesystem::path& copyPath);

}  // namespace t4
