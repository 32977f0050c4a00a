// The record of a filed return: the T4 information file of a drive as it was when its return was
// filed, kept beside it as X:T4FILED.IND (SqliteIndexedFile::FiledCopyName) so that what changed
// since can be told and an amended return made.
//
// The copy is made through SQLite's backup interface from the connection of the T4 file open
// for update, into a temporary file beside it (mode 0600); the note of the filing goes into the
// same file, which is flushed, and only then takes the place of the earlier record by a rename,
// the folder flushed after. A run stopped at any point leaves the earlier record or the new one
// whole, never a mixture; its temporary file is removed by the next run.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/sqlite/sqlite_indexed_file.h"

namespace t4 {

// An item of the note of a filing and its value.
using FiledNote = std::vector<std::pair<std::string, std::string>>;

// Copies the T4 file open for update in `file`, as it is now, with `note`, to `copyPath`, in
// place of the copy there. Throws FileServiceFailure, and leaves the earlier copy as it was.
void makeFiledCopy(SqliteIndexedFile& file, const std::filesystem::path& copyPath,
                   const FiledNote& note);

}  // namespace t4
