// The checks of a T4 information file: what makes a file one (its database header, its
// application id and format version, its one table), and what finds its damage (SQLite's quick
// check of every page, the shape and KEY of each stored row, the fields of each record). Each
// check that fails reports the damage as a FileServiceFailure naming the file.
//
// Inside the SQLite services only: nothing above src/platform includes it.
#pragma once

#include <filesystem>
#include <string_view>

#include "platform/sqlite/sqlite_database.h"

namespace t4::sqlite {

// The one table of a T4 information file. The key is a BLOB, so rows are kept in byte order,
// which is the order of the character codes.
inline constexpr const char* TableSql =
    "CREATE TABLE t4record(key BLOB PRIMARY KEY NOT NULL, record BLOB NOT NULL) WITHOUT ROWID";
inline constexpr const char* TableName = "t4record";

// The record stored under `key` (a key of another type shown as text) is not 355 characters
// under a 5-character key.
[[noreturn]] void failShapeOf(const std::filesystem::path& path, std::string_view key);

// `record`, stored under `key` of 5 characters, is a BLOB of 355 characters whose first 5
// characters are the key, and each of its fields holds what this system stores there (an amount
// zoned digits, or spaces; any other field no control character).
void checkRecord(const std::filesystem::path& path, std::string_view key, bool isBlob,
                 std::string_view record);

// Read straight from the file before any SQLite connection touches it, for SQLite would roll
// back an unfinished commit or build a WAL index beside it first: a file whose header does not
// name a T4 information file is reported.
void checkIdentityInHeader(const std::filesystem::path& path);

// The header identity and the schema: cheap, and enough to tell a foreign database. A file
// named as a filed copy (SqliteIndexedFile::FiledCopyName) holds the note of the filing too.
void checkIdentity(const Database& db);

// SQLite's quick check of the whole file: every page read through, its structure sound, and
// each page of the file in the table or free, once.
void checkPages(const Database& db);

// The whole file, read through: its pages, the length of every key and record, and every key
// the record's own (a row under another key would be read, changed and deleted as that key).
void checkIntact(const Database& db);

// A file whose table holds a key that is not a BLOB, or one below five spaces, which no T4 has
// and a walk would step past unread.
void checkFirstKey(const Database& db);

// The fields of every record, read through at an open for update, so that a file with a record
// that no T4 holds is never written. The keys and lengths are checked already.
void checkEveryRecord(const Database& db);

}  // namespace t4::sqlite
