// The three commands of t4slips-csv over the T4 information file of one drive.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace t4::csv {

// Exit statuses of t4slips-csv beside ExitStatus's 0, 2 and 64.
inline constexpr int RowsRejected = 65;  // rejected rows or malformed CSV: nothing written

struct CsvRun {
  std::filesystem::path drives;     // the drives folder
  char drive = 'A';                 // upper case
  bool replace = false;             // import: a KEY on the drive is replaced
  std::optional<std::string> file;  // the CSV file; none or "-" is standard input or output
  std::FILE* report = stdout;       // findings and the closing line
  std::FILE* progress = nullptr;    // a terminal for the progress line, or none
  // The export's speed shortcuts, on unless switched off. Each gives the same bytes as the
  // plain way, and a damaged T4 file fails the export all the same (status 2, FILE left as it
  // was).
  bool checkAsRead = true;  // each record checked as it is read, not the whole file at open
  // With checkAsRead, to a FILE: SQLite's quick check of the pages runs beside the export, on
  // a thread of its own, instead of before it; its verdict comes before the FILE is replaced.
  bool pagesAlongside = true;
  bool rowShortcut = true;  // rows transcribed straight from the records (see ExportRows)
  bool readAhead = true;    // the records read on a thread of their own (see ReadAhead)
};

// Each returns the exit status; a failure of the file service or of reading or writing a file
// throws FileServiceFailure.
int exportT4s(const CsvRun& run);
int checkT4s(const CsvRun& run);
int importT4s(const CsvRun& run);

}  // namespace t4::csv
