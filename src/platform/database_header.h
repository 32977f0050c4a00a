// What the first bytes of a file say about it, as far as the programs' outputs and the file
// service must know: an SQLite database, one of its journals, or a T4 information file among
// the databases.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace t4 {

// The database header of an SQLite file: its magic text, and the application id, a big-endian
// 32-bit number at offset 68, that marks a T4 information file.
inline constexpr std::string_view SqliteHeaderMagic{"SQLite format 3\0", 16};
inline constexpr std::size_t SqliteHeaderLength = 100;
inline constexpr std::size_t ApplicationIdOffset = 68;
inline constexpr std::uint32_t T4ApplicationId = 0x54344946;  // the bytes "T4IF"

// The first bytes of the journals SQLite keeps beside a database: a WAL (either byte order of
// its checksums) and a rollback journal.
inline constexpr std::string_view WalMagics[] = {{"\x37\x7f\x06\x82", 4}, {"\x37\x7f\x06\x83", 4}};
inline constexpr std::string_view RollbackJournalMagic{"\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8};

// The files SQLite keeps beside a database, named after it: what its name ends with, and what it
// is. They may be empty (a write-ahead log just made), so their names, not their bytes, show
// them.
struct SqliteCompanion {
  std::string_view suffix;
  std::string_view words;
};
inline constexpr SqliteCompanion SqliteCompanions[] = {
    {"-journal", "journal"}, {"-wal", "write-ahead log"}, {"-shm", "shared-memory file"}};

// The first bytes of a file, as many as the database header holds, or why they could not be
// read.
struct DatabaseHeader {
  enum class Failure { None, Open, Read };
  Failure failure = Failure::None;
  int error = 0;                                          // the errno of a failure
  std::array<unsigned char, SqliteHeaderLength> bytes{};  // what was read, zeros after it
  std::size_t length = 0;                                 // how many bytes were read

  bool startsWith(std::string_view magic) const {
    return length >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
  }
  // An SQLite database, by its magic text, whole or not.
  bool isDatabase() const { return startsWith(SqliteHeaderMagic); }
  // The whole header of an SQLite database.
  bool isWholeDatabaseHeader() const { return isDatabase() && length == SqliteHeaderLength; }
  std::uint32_t applicationId() const {
    std::uint32_t id = 0;
    for (std::size_t i = 0; i < 4; ++i) id = id << 8 | bytes[ApplicationIdOffset + i];
    return id;
  }
  // A T4 information file, or a copy of one (a kept copy, a filed return's record).
  bool isT4File() const { return isWholeDatabaseHeader() && applicationId() == T4ApplicationId; }
  // A write-ahead log or a rollback journal.
  bool isJournal() const {
    for (const std::string_view magic : WalMagics)
      if (startsWith(magic)) return true;
    return startsWith(RollbackJournalMagic);
  }
};

// Reads the header of the file at `path`, without waiting on a FIFO or device that it might
// name; a file that cannot be opened or read gives the failure and its errno. Made by the files
// service (t4_platform_files), for the output service's refusals and the T4 file's checks.
DatabaseHeader readDatabaseHeader(const std::filesystem::path& path);

// The name of a T4 information file in its drive's folder.
inline constexpr std::string_view T4InformationFileName = "T4INFMTN.IND";

}  // namespace t4
