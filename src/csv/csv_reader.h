// CsvReader: the rows of a CSV file (RFC 4180) as libcsv parses them, one at a time.
//
// libcsv reads in strict mode: a quote inside a field that does not start with one, text after
// a closing quote, or a quote left open at the end is malformed CSV, which ends the reading
// (CsvError). Spaces belong to their field, as RFC 4180 has it. Line ends are CRLF, LF or CR;
// a line with nothing on it is no row. A UTF-8 byte order mark at the very start is skipped;
// a UTF-16 one ends the reading (the file is UTF-16 text, which is no CSV this reader takes).
//
// The fields are separated by a comma, a semicolon or a tab: the one that the first line (the
// header) holds most often outside quotes, a comma when it holds none; or the one the caller
// forces.
//
// Memory is bounded whatever the input: a field longer than FieldLimit bytes ends the reading,
// and a row keeps at most `fieldsKept` fields (it still counts the rest).
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace t4::csv {

// Malformed CSV at `line`: the reading stops there.
class CsvError : public std::runtime_error {
 public:
  CsvError(long line, const std::string& message) : std::runtime_error(message), line_(line) {}
  long line() const { return line_; }

 private:
  long line_;
};

struct CsvRow {
  long line = 0;                    // the line of the file where the row starts, from 1
  std::size_t fieldCount = 0;       // every field of the row
  std::vector<std::string> fields;  // the first of them, as many as are kept
  std::size_t filledCount = 0;      // the fields up to the last that is not blank (spaces)
};

// The characters that can separate the fields.
inline constexpr char Comma = ',';
inline constexpr char Semicolon = ';';
inline constexpr char Tab = '\t';
// The separator in words: "a comma", "a semicolon", "a tab".
std::string_view separatorName(char separator);

// Reads up to `size` bytes into `buffer`; 0 at the end. Throws on a read error.
using ByteSource = std::function<std::size_t(char* buffer, std::size_t size)>;

class CsvReader {
 public:
  static constexpr std::size_t FieldLimit = 65536;

  // `separator`: Comma, Semicolon or Tab to force it; none to find it from the first line.
  CsvReader(ByteSource source, std::size_t fieldsKept, std::optional<char> separator = {});
  ~CsvReader();
  CsvReader(const CsvReader&) = delete;
  CsvReader& operator=(const CsvReader&) = delete;

  // The next row into `row`; false after the last. Throws CsvError.
  bool next(CsvRow& row);
  // Fields kept per row from now on.
  void keepFields(std::size_t fieldsKept) { fieldsKept_ = fieldsKept; }
  // The separator of the fields; known once the first row has been read.
  char separator() const { return separator_; }

 private:
  struct Parser;
  static void onField(void* data, std::size_t size, void* reader);
  static void onRowEnd(int terminator, void* reader);
  void readMore();
  // The first bytes of the file: its byte order mark taken off, its separator found.
  std::string_view startOfFile(std::span<char> buffer, std::size_t got);
  void failAtRow(const std::string& message);
  void failAt(long line, const std::string& message);
  bool failedOnLongField();
  long currentRowLine() const { return inRow_ ? row_.line : 1 + lineEnds_; }

  ByteSource source_;
  std::size_t fieldsKept_;
  std::optional<char> forcedSeparator_;
  char separator_ = Comma;
  std::unique_ptr<Parser> parser_;
  std::deque<CsvRow> ready_;   // rows parsed and not yet taken: at most one chunk's worth
  CsvRow row_;                 // the row being parsed
  bool inRow_ = false;         // row_ has fields
  long lineEnds_ = 0;          // line ends before the point the parser has reached
  bool lastEndWasCr_ = false;  // the last event was a row end at a carriage return
  bool atStart_ = true;        // no byte read yet: a byte order mark may follow
  bool finished_ = false;
  long longFieldLine_ = 0;  // the line of the row with a field over the limit, once met
  std::optional<CsvError> error_;  // met while parsing: thrown once the rows before it are taken
};

}  // namespace t4::csv
