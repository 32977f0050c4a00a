// What the first bytes of a file say about it, as far as the programs' outputs must know: an
// SQLite database, one of its journals, or a T4 information file among the databases.
#pragma once

#include <cstddef>
#include <cstdint>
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

// The name of a T4 information file in its drive's folder.
inline constexpr std::string_view T4InformationFileName = "T4INFMTN.IND";

}  // namespace t4
