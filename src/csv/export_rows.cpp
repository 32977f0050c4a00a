#include "csv/export_rows.h"

#include <csv.h>

#include <cstring>

#include "common/amount.h"
#include "csv/csv_columns.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace t4::csv {
namespace {

constexpr std::string_view LineEnd = "\r\n";

bool needsQuotes(std::string_view text) {
  return text.find_first_of(",\"\r\n") != std::string_view::npos;
}

// --- the row shortcut ---

// The longest row that the shortcut can make: a text character gives at most 3 bytes of UTF-8,
// or 2 for a quote doubled, and 2 quotes around the field; an amount one character a digit, a
// point and a sign. A character's form is copied 4 bytes at a time, so 3 bytes more are kept
// after the longest row.
constexpr std::size_t longestRow() {
  std::size_t total = LineEnd.size() + 3;
  for (const CsvColumn& c : CsvColumns)
    total += 1 + (c.isAmount() ? c.record.width + 2 : 3 * c.record.width + 2);
  return total;
}
constexpr std::size_t LongestRow = longestRow();

// An amount's digits, transcribed, give what readZoned and appendPlainAmount give: every
// field's value and its point fit the 64-bit count of ten-thousandths those go through.
consteval bool amountsFitTheirEdit() {
  for (const CsvColumn& c : CsvColumns)
    if (c.isAmount() &&
        (c.record.decimals < 0 || c.record.decimals > Amount::Scale ||
         c.record.width + static_cast<std::size_t>(Amount::Scale - c.record.decimals) > 18))
      return false;
  return true;
}
static_assert(amountsFitTheirEdit());

// The digit character that each zoned character stands for: its low four bits, 10 to 15 read
// as 0 to 5 (so a space is a zero).
constexpr std::array<char, 256> ZonedDigits = [] {
  std::array<char, 256> digits{};
  for (unsigned code = 0; code < digits.size(); ++code) {
    const unsigned low = code & 0x0Fu;
    digits[code] = static_cast<char>('0' + (low < 10 ? low : low - 10));
  }
  return digits;
}();
char zonedDigit(char c) {
  return ZonedDigits[static_cast<unsigned char>(c)];
}

// Zoned digits as a plain decimal: a "-" when the last character carries the negative mark
// and some digit is not zero, the integer digits without their leading zeros (one kept), the
// point and the decimals. Each digit is transcribed as it is written.
char* directAmount(char* at, std::string_view stored, int decimals) {
  const std::size_t integers = stored.size() - static_cast<std::size_t>(decimals);
  std::size_t first = 0;  // the first digit that is not zero, or the end
  while (first < stored.size() && zonedDigit(stored[first]) == '0') ++first;
  if (first < stored.size() && (stored.back() & NegativeMark) != 0) *at++ = '-';
  if (integers == 0) *at++ = '0';
  for (std::size_t i = integers == 0 ? 0 : std::min(first, integers - 1); i < integers; ++i)
    *at++ = zonedDigit(stored[i]);
  if (decimals > 0) {
    *at++ = '.';
    for (std::size_t i = integers; i < stored.size(); ++i) *at++ = zonedDigit(stored[i]);
  }
  return at;
}

}  // namespace

ExportRows::ExportRows(ByteSink sink, bool rowShortcut) : sink_(std::move(sink)) {
  if (!rowShortcut) {
    writer_.emplace(sink_);
    return;
  }
  buffer_.resize(CsvWriter::BufferSize + LongestRow);
  for (unsigned code = 0; code < utf8_.size(); ++code) {
    const char character = static_cast<char>(code);
    std::string bytes;
    appendCp437AsUtf8(bytes, std::string_view(&character, 1));
    Utf8Form& form = utf8_[code];
    std::memcpy(form.bytes.data(), bytes.data(), bytes.size());
    form.length = static_cast<unsigned char>(bytes.size());
    form.quoted = needsQuotes(bytes);
  }
}

void ExportRows::header() {
  if (writer_) {
    for (const CsvColumn& c : CsvColumns) writer_->field(c.name);
    writer_->endRow();
    return;
  }
  char* const start = buffer_.data() + used_;
  char* at = start;
  for (const CsvColumn& c : CsvColumns) {
    if (&c != &CsvColumns.front()) *at++ = ',';
    at = directText(at, c.name);
  }
  at = std::copy(LineEnd.begin(), LineEnd.end(), at);
  used_ += static_cast<std::size_t>(at - start);
}

void ExportRows::row(const T4InformationRecord& record) {
  if (writer_)
    plainRow(record);
  else
    directRow(record);
}

void ExportRows::flush() {
  if (writer_) {
    writer_->flush();
    return;
  }
  if (used_ == 0) return;
  sink_(std::string_view(buffer_.data(), used_));
  used_ = 0;
}

void ExportRows::plainRow(const T4InformationRecord& record) {
  for (const CsvColumn& c : CsvColumns) {
    text_.clear();
    if (c.isAmount())
      appendPlainAmount(text_, amountOf(record, c.record), c.record.decimals);
    else
      appendCp437AsUtf8(text_, trimmedRight(record.get(c.record)));
    writer_->field(text_);
  }
  writer_->endRow();
}

void ExportRows::directRow(const T4InformationRecord& record) {
  char* const start = buffer_.data() + used_;
  char* at = start;
  for (const CsvColumn& c : CsvColumns) {
    if (&c != &CsvColumns.front()) *at++ = ',';
    const std::string_view stored = record.get(c.record);
    at = c.isAmount() ? directAmount(at, stored, c.record.decimals)
                      : directText(at, trimmedRight(stored));
  }
  at = std::copy(LineEnd.begin(), LineEnd.end(), at);
  used_ += static_cast<std::size_t>(at - start);
  if (used_ >= CsvWriter::BufferSize) flush();
}

// The text's UTF-8 form at `at`; when it needs quotes, libcsv writes its quoted form there.
char* ExportRows::directText(char* at, std::string_view stored) {
  char* const start = at;
  bool quoted = false;
  for (const char c : stored) {
    const Utf8Form& form = utf8_[static_cast<unsigned char>(c)];
    std::memcpy(at, form.bytes.data(), form.bytes.size());
    at += form.length;
    quoted = quoted || form.quoted;
  }
  if (!quoted) return at;
  unquoted_.assign(start, at);
  const auto room = static_cast<std::size_t>(buffer_.data() + buffer_.size() - start);
  return start + csv_write(start, room, unquoted_.data(), unquoted_.size());
}

}  // namespace t4::csv
