// T4FileCopier: the copies of the T4 information file of a drive kept beside it.
//
// Two copies: X:T4INFMTN.BAK, the T4 file as it was before the last import, with a note of the
// import (its local time, and a digest of the T4s before and after it), so that the import can
// be undone; and X:T4FILED.IND, the T4 file as it was when its return was filed, with the note
// of the filing (an item and its value a row), so that what changed since can be told and an
// amended return made. Each is made from the T4 file open for update, as it is at that moment,
// into a temporary file beside its place (mode 0600); the note goes into the same file, which is
// flushed, and only then takes the place of the earlier copy by a rename, the folder flushed
// after. A run stopped at any point leaves the earlier copy or the new one whole, never a
// mixture; the temporary file of a killed run is removed by the next copy made there. Failures
// throw FileServiceFailure, naming the copy.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace t4 {

// What a kept copy says of the import that made it.
struct KeptCopyNote {
  std::string importedAt;    // local time, "1992-12-31 09:05"
  long t4s = 0;              // the T4s kept (those before the import)
  std::string digestBefore;  // of the T4s kept
  std::string digestAfter;   // of the T4 file once the import was written
};

// An item of the note of a filing and its value.
using FiledNote = std::vector<std::pair<std::string, std::string>>;

class T4FileCopier {
 public:
  // The copy kept before an import, made as the import begins: its temporary file is removed
  // unless complete() puts it in place.
  class KeptCopy {
   public:
    virtual ~KeptCopy() = default;
    // Writes the note (the digest after is the T4 file's now) and puts the copy in place of
    // the earlier one.
    virtual void complete(const std::string& importedAt) = 0;
  };

  virtual ~T4FileCopier() = default;

  // Copies the T4 file, as it is now, beside `copyPath` under a temporary name.
  virtual std::unique_ptr<KeptCopy> keepCopy(const std::filesystem::path& copyPath) = 0;
  // The note of the copy kept at `copyPath`, checked as a T4 file is (its identity, its pages,
  // its records). None when there is no copy; a copy that is damaged or not one is a failure.
  virtual std::optional<KeptCopyNote> keptCopyNote(const std::filesystem::path& copyPath) = 0;
  // Puts the T4s of the copy at `copyPath` in place of those of the T4 file, in one
  // transaction.
  virtual void restoreKeptCopy(const std::filesystem::path& copyPath) = 0;
  // A digest of the records of the T4 file, in key order (64-bit FNV-1a over each key and
  // record, and their count), as 16 hexadecimal digits.
  virtual std::string contentDigest() = 0;

  // Copies the T4 file, as it is now, with `note`, to `copyPath`, in place of the copy there;
  // a failure leaves the earlier copy as it was.
  virtual void makeFiledCopy(const std::filesystem::path& copyPath, const FiledNote& note) = 0;
};

}  // namespace t4
