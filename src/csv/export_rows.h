// ExportRows: the CSV rows of an export, the header row and one row per T4 record, in the
// columns of CsvColumns: an amount as a plain decimal with its stored decimals, a text
// without its trailing spaces, from code page 437 to UTF-8, quoted only when it holds a comma,
// a quote or a line end. An ExportForm changes the separator, the decimal point of the amounts
// to a comma, or the texts' encoding to one of 8 bits. Each field goes through the system's own edits (readZoned and
// appendPlainAmount, appendCp437AsUtf8) and CsvWriter; the bytes go to the sink in pieces of
// about CsvWriter::BufferSize.
//
// An exemption flag is the one field not always written as stored. Any character in it marks
// the T4 exempt on the entry screen and on the slip, but an import reads only a yes (Y, X, 1,
// in either case) as exempt, and N or 0 as not exempt. A flag stored as a yes is written as it
// is; any other character (an N typed on the screen, say) is written as WrittenYes, so that
// the T4 comes back exempt, and the export counts such flags for its note.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "common/records.h"
#include "csv/csv_columns.h"
#include "csv/csv_reader.h"
#include "csv/csv_writer.h"
#include "csv/encodings.h"

namespace t4::csv {

// How an export writes its file, for the spreadsheet that opens it: the separator, the decimal
// mark of the amounts, and the encoding of the texts (UTF-8, Windows-1252 or ISO-8859-1).
struct ExportForm {
  char separator = Comma;
  bool decimalComma = false;
  Encoding encoding = Encoding::Utf8;
};

// A text of a T4 that the export's encoding cannot hold: the export cannot go on.
class UnwritableText : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ExportRows {
 public:
  explicit ExportRows(ByteSink sink, const ExportForm& form = {})
      : writer_(std::move(sink), form.separator), form_(form) {}

  // The yes that an exemption flag stored as another character is written as.
  static constexpr std::string_view WrittenYes = "X";

  // An exemption flag written as WrittenYes, not as stored.
  struct RewrittenFlag {
    std::string key;          // the T4's KEY, as stored (code page 437)
    std::string_view column;  // uic_exempt or cpp_exempt
    char stored;              // the stored character (code page 437)
  };

  void header();
  void row(const T4InformationRecord& record);
  // Hands the sink what is buffered.
  void flush() { writer_.flush(); }

  // How many exemption flags were written as WrittenYes so far, and the first of them.
  long rewrittenFlags() const { return rewrittenFlags_; }
  const std::optional<RewrittenFlag>& firstRewrittenFlag() const { return firstRewrittenFlag_; }

 private:
  // text_ (UTF-8) in the export's 8-bit encoding, or UnwritableText.
  void inEncoding(const T4InformationRecord& record, const CsvColumn& c);

  CsvWriter writer_;
  ExportForm form_;
  std::string text_;  // one field's text, kept from field to field
  std::string encoded_;  // the same in the export's encoding
  long rewrittenFlags_ = 0;
  std::optional<RewrittenFlag> firstRewrittenFlag_;
};

}  // namespace t4::csv
