// The four commands of t4slips-csv over the T4 information file of one drive.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "csv/csv_columns.h"
#include "csv/encodings.h"
#include "platform/t4_files.h"

namespace t4::csv {

struct CsvRun {
  std::filesystem::path drives;        // the drives folder
  char drive = 'A';                    // upper case
  bool replace = false;                // import: a row changes the T4 on the drive under its KEY
  std::optional<std::string> file;     // the CSV file; none or "-" is standard input or output
  Encoding encoding = Encoding::Utf8;  // check and import: the encoding of the file
  std::optional<char> separator;       // check and import: forced, or found from the header
  GivenNames columnNames;              // check and import: header names given on the command line
  bool decimalComma = false;           // export: amounts with a decimal comma
  bool byteOrderMark = false;          // export: UTF-8 with its byte order mark
  std::FILE* report = stdout;          // findings and the closing line
  std::FILE* progress = nullptr;       // a terminal for the progress line, or none
  T4Files* t4Files = nullptr;          // the T4 files of the drives folder, made by main
};

// Whether the run's FILE is standard input or output.
bool standardStream(const CsvRun& run);
// The T4 information file of `drive`: the name both stages start from, with that letter.
std::string t4FileName(char drive);

// Each returns the exit status; a failure of the file service or of reading or writing a file
// throws FileServiceFailure.
int exportT4s(const CsvRun& run);
// check and import (csv_import.cpp): the rows checked against the drive opened for input, and
// for an import without a rejected row, then written in one transaction.
int checkT4s(const CsvRun& run);
int importT4s(const CsvRun& run);
// undo (csv_undo.cpp): the T4 file of the drive put back as it was before the last import,
// from the copy that the import kept, while it holds what that import left.
int undoImport(const CsvRun& run);

// The copy of the T4 information file of `drive` that an import keeps: X:T4INFMTN.BAK.
std::string keptCopyName(char drive);
// The local time as the copy's note keeps it: "1992-12-31 09:05".
std::string localTimeNow();

}  // namespace t4::csv
