#include "csv/csv_reader.h"

#include <csv.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace t4::csv {
namespace {

constexpr std::size_t ChunkSize = 16384;
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LittleEndianMark = "\xFF\xFE";
constexpr std::string_view Utf16BigEndianMark = "\xFE\xFF";
constexpr unsigned char ParserOptions = CSV_STRICT | CSV_STRICT_FINI | CSV_REPALL_NL;

// No character is a space to trim: spaces are part of the field.
int noSpaces(unsigned char) {
  return 0;
}

// Line ends inside a quoted field: CRLF, LF and a lone CR each count once.
long lineEndsIn(std::string_view text) {
  long count = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
      ++count;
  return count;
}

// The separator that the first line of `text` holds most often outside quotes: a comma, a
// semicolon or a tab, a comma when it holds none (a file of one column).
char separatorOfFirstLine(std::string_view text) {
  std::size_t commas = 0, semicolons = 0, tabs = 0;
  bool quoted = false;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n' || c == '\r') break;
    commas += c == Comma;
    semicolons += c == Semicolon;
    tabs += c == Tab;
  }
  if (semicolons > commas && semicolons >= tabs) return Semicolon;
  if (tabs > commas && tabs > semicolons) return Tab;
  return Comma;
}

}  // namespace

std::string_view separatorName(char separator) {
  switch (separator) {
    case Semicolon:
      return "a semicolon";
    case Tab:
      return "a tab";
    default:
      return "a comma";
  }
}

struct CsvReader::Parser {
  Parser() {
    if (csv_init(&parser, ParserOptions) != 0) throw std::bad_alloc();
    csv_set_space_func(&parser, noSpaces);
  }
  ~Parser() { csv_free(&parser); }
  Parser(const Parser&) = delete;
  Parser& operator=(const Parser&) = delete;
  csv_parser parser{};
};

CsvReader::CsvReader(ByteSource source, std::size_t fieldsKept, std::optional<char> separator)
    : source_(std::move(source)),
      fieldsKept_(fieldsKept),
      forcedSeparator_(separator),
      parser_(std::make_unique<Parser>()) {}

CsvReader::~CsvReader() = default;

// The parser's callbacks only gather: nothing may throw through the C library.
// A field over the limit ends the gathering: its row, and every row after it, is never given.
void CsvReader::onField(void* data, std::size_t size, void* self) {
  auto& reader = *static_cast<CsvReader*>(self);
  if (reader.longFieldLine_ != 0) return;
  const std::string_view text(static_cast<const char*>(data), data ? size : 0);
  if (!reader.inRow_) {
    reader.inRow_ = true;
    reader.row_.line = 1 + reader.lineEnds_;
  }
  if (size > FieldLimit) {
    reader.longFieldLine_ = reader.row_.line;
    return;
  }
  reader.lastEndWasCr_ = false;
  if (reader.row_.fields.size() < reader.fieldsKept_) reader.row_.fields.emplace_back(text);
  ++reader.row_.fieldCount;
  if (text.find_first_not_of(' ') != std::string_view::npos)
    reader.row_.filledCount = reader.row_.fieldCount;
  reader.lineEnds_ += lineEndsIn(text);
}

void CsvReader::onRowEnd(int terminator, void* self) {
  auto& reader = *static_cast<CsvReader*>(self);
  if (reader.longFieldLine_ != 0) return;
  const bool secondHalfOfCrLf = terminator == '\n' && reader.lastEndWasCr_ && !reader.inRow_;
  if (terminator == '\r' || terminator == '\n')
    if (!secondHalfOfCrLf) ++reader.lineEnds_;
  reader.lastEndWasCr_ = terminator == '\r';
  if (!reader.inRow_) return;  // a line with nothing on it
  reader.ready_.push_back(std::move(reader.row_));
  reader.row_ = CsvRow{};
  reader.inRow_ = false;
}

// The rows parsed before the error are still given; the reading ends with the error after them.
void CsvReader::failAtRow(const std::string& message) {
  failAt(currentRowLine(), message);
}

void CsvReader::failAt(long line, const std::string& message) {
  error_.emplace(line, message);
  finished_ = true;
}

// A field of more than FieldLimit bytes, whole (the line its row starts on) or still being
// gathered: the reading ends there.
bool CsvReader::failedOnLongField() {
  const long line = longFieldLine_ != 0 ? longFieldLine_
                    : parser_->parser.entry_pos > FieldLimit ? currentRowLine()
                                                              : 0;
  if (line == 0) return false;
  failAt(line, "a field of more than " + std::to_string(FieldLimit) +
                   " bytes: this is no CSV file of T4s");
  return true;
}

// A mark can only be cut by a source that gives fewer bytes than it has: then the next reads
// make it whole.
std::string_view CsvReader::startOfFile(std::span<char> buffer, std::size_t got) {
  std::string_view bytes(buffer.data(), got);
  while (bytes.size() < ByteOrderMark.size() && ByteOrderMark.starts_with(bytes)) {
    const std::size_t more = source_(buffer.data() + bytes.size(), buffer.size() - bytes.size());
    if (more == 0) break;
    got += more;
    bytes = std::string_view(buffer.data(), got);
  }
  atStart_ = false;
  if (bytes.starts_with(ByteOrderMark)) bytes.remove_prefix(ByteOrderMark.size());
  if (bytes.starts_with(Utf16LittleEndianMark) || bytes.starts_with(Utf16BigEndianMark))
    throw CsvError(1,
                   "the file is UTF-16 text (it starts with a UTF-16 byte order mark): save it "
                   "as CSV in UTF-8, or in Windows-1252 and read it with --encoding windows-1252");
  separator_ = forcedSeparator_.value_or(separatorOfFirstLine(bytes));
  csv_set_delim(&parser_->parser, static_cast<unsigned char>(separator_));
  return bytes;
}

void CsvReader::readMore() {
  std::array<char, ChunkSize> buffer;
  const std::size_t got = source_(buffer.data(), buffer.size());
  const std::string_view bytes =
      atStart_ && got > 0 ? startOfFile(buffer, got) : std::string_view(buffer.data(), got);
  csv_parser& parser = parser_->parser;
  if (got == 0) {
    finished_ = true;
    if (csv_fini(&parser, onField, onRowEnd, this) != 0)
      failAtRow(
          "a quoted field is not closed: its closing quote is missing at the end of the file");
    else
      failedOnLongField();
    return;
  }
  if (csv_parse(&parser, bytes.data(), bytes.size(), onField, onRowEnd, this) != bytes.size()) {
    if (csv_error(&parser) == CSV_EPARSE)
      return failAtRow(
          "not CSV as RFC 4180 writes it: a quote inside a field that does not start with "
          "one, or something other than " +
          std::string(separatorName(separator_)) + " or a line end after a closing quote");
    return failAtRow(std::string("the CSV reader failed: ") + csv_strerror(csv_error(&parser)));
  }
  failedOnLongField();
}

bool CsvReader::next(CsvRow& row) {
  while (ready_.empty() && !finished_) readMore();
  if (ready_.empty()) {
    if (error_) throw *error_;
    return false;
  }
  row = std::move(ready_.front());
  ready_.pop_front();
  return true;
}

}  // namespace t4::csv
