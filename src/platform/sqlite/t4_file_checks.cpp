#include "platform/sqlite/t4_file_checks.h"

#include <algorithm>
#include <string>

#include "common/amount.h"
#include "common/records.h"
#include "platform/database_header.h"
#include "platform/indexed_file.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "text/shown.h"
#include "text/spaces.h"

namespace t4::sqlite {
namespace {

namespace fs = std::filesystem;

// In one pass, the rows that are not a 355-character record under a 5-character key whose key
// is the record's own first 5 characters. A sound file has none, so only a damaged one is
// counted again (WrongRowsCountSql) to tell which of the two is wrong.
constexpr const char* BadRowsSql =
    "SELECT count(*) FROM t4record WHERE NOT (typeof(key) = 'blob' AND length(key) = 5"
    " AND typeof(record) = 'blob' AND length(record) = 355 AND substr(record, 1, 5) = key)";
// SQLite orders keys of another type (NULL, numbers, text) before every BLOB, so a walk from a
// 5-character BLOB key never reaches them; nor does a walk from five spaces, where the listing
// and the report start, reach a key below five spaces. The first key in key order tells whether
// there is either.
constexpr const char* FirstKeySql =
    "SELECT typeof(key), key < CAST('     ' AS BLOB), key FROM t4record ORDER BY key LIMIT 1";
// Every row, for the fields of each record read through.
constexpr const char* EveryRowSql = "SELECT key, record FROM t4record ORDER BY key";
constexpr const char* WrongRowsCountSql =
    "SELECT count(*) FILTER (WHERE NOT shapeOk), count(*) FILTER (WHERE shapeOk AND NOT keyOk)"
    " FROM (SELECT typeof(key) = 'blob' AND length(key) = 5 AND typeof(record) = 'blob'"
    " AND length(record) = 355 AS shapeOk, substr(record, 1, 5) = key AS keyOk FROM t4record)";

// An amount as this system stores it: zoned digits, the last one perhaps carrying the negative
// mark; or only spaces, as a new T4 holds the amounts that the entry screen does not show.
bool isStoredAmount(std::string_view field) {
  if (allSpaces(field)) return true;
  return std::all_of(field.begin(), field.end() - 1, isDigit) &&
         (isDigit(field.back()) || isMarkedDigit(field.back()));
}

// A control character (codes 0-31 and 127), which no field of a T4 holds: printed or shown, it
// would reach the printer or the terminal as a command.
bool holdsControlCharacter(std::string_view field) {
  return std::any_of(field.begin(), field.end(), [](char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
  });
}

}  // namespace

// --- what a stored record may hold ---

void failShapeOf(const fs::path& path, std::string_view key) {
  fail(path, "is damaged (the record under key \"" + shownCp437(key) +
                 "\" is not 355 characters under a 5-character key)");
}

void checkRecord(const fs::path& path, std::string_view key, bool isBlob, std::string_view record) {
  if (!isBlob || record.size() != IndexedFile::RecordLength) failShapeOf(path, key);
  if (record.substr(0, IndexedFile::KeyLength) != key)
    fail(path, "is damaged (the record under key \"" + shownCp437(key) +
                   "\" is stored under a key that is not its first 5 characters)");
  std::size_t offset = 0;
  for (const FieldDef& field : T4InformationFields) {
    const std::string_view bytes = record.substr(offset, field.width);
    offset += field.width;
    const bool amount = field.kind == Kind::Amount;
    if (amount ? isStoredAmount(bytes) : !holdsControlCharacter(bytes)) continue;
    const std::string held = "\"" + shownCp437(trimmedRight(bytes)) + "\"";
    const std::string where = "the record under key \"" + shownCp437(key) + "\"";
    const std::string name(field.name);
    fail(path,
         "is damaged (" + where +
             (amount ? " holds " + held + " in its field " + name + ", which is not an amount)"
                     : " holds a control character in its field " + name + ": " + held + ")"));
  }
}

// --- what makes a file a T4 information file ---

void checkIdentityInHeader(const fs::path& path) {
  const DatabaseHeader header = readDatabaseHeader(path);
  switch (header.failure) {
    case DatabaseHeader::Failure::None:
      break;
    case DatabaseHeader::Failure::Open:
      fail(path, "cannot be opened (" + systemError(header.error) + ")");
    case DatabaseHeader::Failure::Read:
      fail(path, "met a disk error (" + systemError(header.error) + ")");
  }
  if (!header.isWholeDatabaseHeader())
    fail(path, "is damaged or is not a T4 information file (it has no database header)");
  if (!header.isT4File())
    fail(path, "is not a T4 information file (it is another program's database)");
}

void checkIdentity(const Database& db) {
  const std::string applicationId = db.value("PRAGMA application_id");
  if (applicationId != std::to_string(SqliteIndexedFile::ApplicationId))
    fail(db.path(), "is not a T4 information file (it is another program's database)");
  const std::string version = db.value("PRAGMA user_version");
  if (version != std::to_string(SqliteIndexedFile::FormatVersion))
    fail(db.path(), "has format version " + version + ", not the version " +
                        std::to_string(SqliteIndexedFile::FormatVersion) +
                        " that this program keeps");
  // A filed copy holds its note too, whose table comes first by name.
  const bool filed = db.path().filename() == SqliteIndexedFile::FiledCopyName;
  Statement schema(db, "SELECT type, name, sql FROM sqlite_schema ORDER BY name");
  Step step(schema);
  const bool noted =
      !filed || (step.row() && step.text(0) == "table" && step.text(1) == "t4filed" &&
                 step.text(2) == SqliteIndexedFile::FiledNoteSql);
  const bool expected = noted && step.row() && step.text(0) == "table" &&
                        step.text(1) == TableName && step.text(2) == TableSql && !step.row();
  if (!expected)
    fail(db.path(), filed ? "is not a filed copy of a T4 information file (its tables are not "
                            "the T4 table and the note of the filing)"
                          : "is not a T4 information file (its tables are not the T4 table)");
}

void checkPages(const Database& db) {
  const std::string verdict = db.value("PRAGMA quick_check(1)");
  if (verdict != "ok") fail(db.path(), "is damaged (" + verdict + ")");
}

void checkIntact(const Database& db) {
  checkPages(db);
  if (db.value(BadRowsSql) == "0") return;
  Statement count(db, WrongRowsCountSql);
  Step step(count);
  step.row();
  const std::string wrongShape = step.text(0);
  const std::string wrongKey = step.text(1);
  if (wrongShape != "0")
    fail(db.path(),
         "is damaged (" + wrongShape + " records are not 355 characters under a 5-character key)");
  if (wrongKey != "0")
    fail(db.path(), "is damaged (" + wrongKey +
                        " records are stored under a key that is not their first 5 characters)");
}

void checkFirstKey(const Database& db) {
  Statement first(db, FirstKeySql);
  Step step(first);
  if (!step.row()) return;
  if (step.text(0) != "blob")
    fail(db.path(), "is damaged (a record is stored under a key that is not 5 characters)");
  if (step.text(1) == "1")
    fail(db.path(), "is damaged (a record is stored under the key \"" + shownCp437(step.blob(2)) +
                        "\", which is below five spaces: no T4 has such a KEY)");
}

void checkEveryRecord(const Database& db) {
  Statement every(db, EveryRowSql);
  Step step(every);
  while (step.row()) checkRecord(db.path(), step.blob(0), true, step.blob(1));
}

}  // namespace t4::sqlite
