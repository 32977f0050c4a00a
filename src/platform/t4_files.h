// T4Files: the T4 information files of the drives folder as the tools use them, made by the
// program's main() and handed to the commands, which make each file service when they need it.
//
// T4File is the indexed file service (indexed_file.h) with what the tools do beyond stage 1:
// look whether a drive holds its file, take records in as one batch, read the note of a filed
// copy, make the copies kept beside it. KeySet holds any number of short texts (KEYs, social insurance numbers) in bounded memory.
// Failures throw FileServiceFailure, as the indexed file's do.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/indexed_file.h"
#include "platform/t4_file_copier.h"

namespace t4 {

class T4File : public IndexedFile {
 public:
  // Writes that land together or not at all: one transaction on a file open for update or to
  // take in. Nothing of it is on disk until commit returns; a batch that ends without commit
  // leaves the file as it was. While it is open, reads see its writes.
  class WriteBatch {
   public:
    virtual ~WriteBatch() = default;
    // Adds `record` (355) under its key; with `replace`, a record with that key is replaced,
    // without it the outcome is "2" and the file keeps its record.
    virtual FileStatus write(std::span<const char> record, bool replace) = 0;
    // Ends the transaction with one flushed commit.
    virtual void commit() = 0;
  };

  // The record of a filed return beside the T4 file: X:T4FILED.IND.
  static constexpr std::string_view FiledCopyName = "T4FILED.IND";

  // Whether the drive holds T4 information file `fileName` to read (an empty file of 0 bytes,
  // left by a run that stopped as it made the file, holds none).
  virtual bool isOnDrive(std::string_view fileName) const = 0;
  // Open for update for one batch that takes records in; on a drive without a T4 file, the
  // file is made whole at the batch's commit, and none is there before.
  virtual void openToTakeIn(std::string_view fileName) = 0;
  // Begins a batch; the file must be open for update or to take in, with no batch open.
  virtual std::unique_ptr<WriteBatch> beginBatch() = 0;
  // The items of the note of a filed copy (FiledCopyName) open for input, by name.
  virtual std::vector<std::pair<std::string, std::string>> filedNote() = 0;
  // The copies of this file (t4_file_copier.h), made from it while it is open for update.
  virtual std::unique_ptr<T4FileCopier> copier() = 0;
};

class KeySet {
 public:
  virtual ~KeySet() = default;

  // Adds the key (cut or padded with spaces to 5 characters) with the number it is added
  // under; when the set holds the key already, it stays and the answer is the number it was
  // added under, else 0. Numbers are from 1.
  virtual long insert(std::string_view key, long number) = 0;

  // Where a text was first added: the number and the owner it was added with.
  struct FirstAdded {
    long number;
    std::string owner;
  };
  // Adds `text` as it is with `number` (0 allowed) and `owner`; when the set holds the text
  // already, it stays and the answer is where it was first added.
  virtual std::optional<FirstAdded> insertWith(std::string_view text, long number,
                                               std::string_view owner) = 0;
};

class T4Files {
 public:
  virtual ~T4Files() = default;

  // A T4 information file service of the drives folder, not yet open.
  virtual std::unique_ptr<T4File> t4File() = 0;
  // An empty set; `holds` names what it holds, for its messages: "KEYs".
  virtual std::unique_ptr<KeySet> keySet(std::string_view holds) = 0;
  // The file that the DOS name "X:NAME" of the drives folder stands for (a bad name is a
  // FileServiceFailure).
  virtual std::filesystem::path pathFor(std::string_view dosFileName) const = 0;
};

}  // namespace t4
