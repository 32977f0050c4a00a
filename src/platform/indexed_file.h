// IndexedFile: the indexed file service for the T4 information file.
//
// Fixed-length records of 355 characters with one unique prime key, the first 5 characters.
// Every operation answers a two-character status of which the units test the first:
// "0" done, "1" end of file, "2" invalid key. Failures that no unit tests (no such drive, no
// permission, disk full, damaged or foreign file, file in use) throw FileServiceFailure.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace t4 {

struct FileStatus {
  char code[2] = {'0', '0'};

  constexpr char first() const { return code[0]; }
  constexpr bool ok() const { return code[0] == '0'; }
  constexpr bool endOfFile() const { return code[0] == '1'; }
  constexpr bool invalidKey() const { return code[0] == '2'; }

  static constexpr FileStatus done() { return {{'0', '0'}}; }
  static constexpr FileStatus atEndOfFile() { return {{'1', '0'}}; }
  static constexpr FileStatus duplicateKey() { return {{'2', '2'}}; }
  static constexpr FileStatus noSuchRecord() { return {{'2', '3'}}; }
};

class IndexedFile {
 public:
  static constexpr std::size_t RecordLength = 355;
  static constexpr std::size_t KeyLength = 5;

  virtual ~IndexedFile() = default;

  // `fileName` is the DOS name with its drive letter, e.g. "A:T4INFMTN.IND" (trailing spaces
  // ignored). Open for update creates a missing file (and its drive folder) empty.
  virtual void openForUpdate(std::string_view fileName) = 0;
  virtual void openForInput(std::string_view fileName) = 0;
  // Reads the record whose key is the first 5 characters of `key` into `record` (355).
  virtual FileStatus read(std::string_view key, std::span<char> record) = 0;
  // Adds `record` (355) under its key; "2" when the key is on file.
  virtual FileStatus write(std::span<const char> record) = 0;
  // Replaces the record with the same key; "2" when there is none.
  virtual FileStatus rewrite(std::span<const char> record) = 0;
  // Deletes the record with that key; "2" when there is none.
  virtual FileStatus remove(std::string_view key) = 0;
  // Positions at the first record whose key is not less than `key`; "2" when there is none.
  virtual FileStatus start(std::string_view key) = 0;
  // Reads the record at the position and moves on in key order; "1" after the last.
  // Right after opening, the position is the first record.
  virtual FileStatus readNext(std::span<char> record) = 0;
  virtual void close() = 0;
};

}  // namespace t4
