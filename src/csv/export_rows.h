// ExportRows: the CSV rows of an export, the header row and one row per T4 record, in the
// columns of CsvColumns: an amount as a plain decimal with its stored decimals, a text
// without its trailing spaces, from code page 437 to UTF-8, quoted only when it holds a comma,
// a quote or a line end. Each field goes through the system's own edits (readZoned and
// appendPlainAmount, appendCp437AsUtf8) and CsvWriter; the bytes go to the sink in pieces of
// about CsvWriter::BufferSize.
#pragma once

#include <string>

#include "common/records.h"
#include "csv/csv_writer.h"

namespace t4::csv {

class ExportRows {
 public:
  explicit ExportRows(ByteSink sink) : writer_(std::move(sink)) {}

  void header();
  void row(const T4InformationRecord& record);
  // Hands the sink what is buffered.
  void flush() { writer_.flush(); }

 private:
  CsvWriter writer_;
  std::string text_;  // one field's text, kept from field to field
};

}  // namespace t4::csv
