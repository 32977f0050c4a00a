// ExportRows: the CSV rows of an export, the header row and one row per T4 record, in the
// columns of CsvColumns: an amount as a plain decimal with its stored decimals, a text
// without its trailing spaces, from code page 437 to UTF-8, quoted only when it holds a comma,
// a quote or a line end. The bytes go to the sink in pieces of about CsvWriter::BufferSize.
//
// A row is made one of two ways, which give the same bytes. The plain way takes each field
// through the system's own edits (readZoned and appendPlainAmount, appendCp437AsUtf8) and
// CsvWriter. The row shortcut, on unless switched off, transcribes the record straight into
// one kept buffer: each zoned digit to its decimal character, each code page 437 character
// to its UTF-8 bytes from a table, one pass a field; leading zeros and trailing spaces are
// stepped over, and printable ASCII copied, eight characters at a time; a text that needs
// quotes still goes through libcsv's quoting.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "common/records.h"
#include "csv/csv_writer.h"

namespace t4::csv {

class ExportRows {
 public:
  ExportRows(ByteSink sink, bool rowShortcut);

  void header();
  void row(const T4InformationRecord& record);
  // Hands the sink what is buffered.
  void flush();

  // The UTF-8 bytes of one code page 437 character, and whether a CSV field that holds them
  // needs quotes.
  struct Utf8Form {
    std::array<char, 4> bytes{};  // `length` used, the rest zero
    unsigned char length = 0;
    bool quoted = false;
  };

 private:
  void plainRow(const T4InformationRecord& record);
  void directRow(const T4InformationRecord& record);
  char* directText(char* at, std::string_view stored);

  ByteSink sink_;
  // The plain way's writer; none with the row shortcut.
  std::optional<CsvWriter> writer_;
  std::string text_;  // the plain way: one field's text, kept from field to field
  // The row shortcut: the buffer (a whole row of the longest form beyond its flushing size),
  // the bytes of it in use, a text's unquoted form while libcsv quotes it, and the UTF-8
  // forms of the 256 characters.
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::string unquoted_;
  std::array<Utf8Form, 256> utf8_{};
};

}  // namespace t4::csv
