#include "csv/export_rows.h"

#include <csv.h>

#include <algorithm>
#include <bit>
#include <cstdint>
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

// Most stored characters of an amount stand for the digit 0, and most of a text's last ones
// are spaces: they are stepped over a word of eight stored characters at a time. The first
// character of a word in memory is its lowest byte on a little-endian machine; elsewhere the
// characters are looked at one at a time.
constexpr std::size_t Run = 8;
constexpr bool WordsInMemoryOrder = std::endian::native == std::endian::little;
constexpr std::uint64_t EveryByte = 0x0101010101010101u;

std::uint64_t wordAt(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, Run);
  return word;
}

// The digits that the Run zoned characters at `at` stand for, a byte each: the low four bits,
// 10 to 15 less 10 (as zonedDigit reads them).
std::uint64_t digitsAt(const char* at) {
  const std::uint64_t low = wordAt(at) & (0x0F * EveryByte);
  const std::uint64_t aboveNine = ((low + 0x06 * EveryByte) & (0x10 * EveryByte)) >> 4;
  return low - 10 * aboveNine;
}

// Where the first character that stands for a digit other than 0 is in `stored`, or its size.
std::size_t firstDigitNotZero(std::string_view stored) {
  std::size_t at = 0;
  if (WordsInMemoryOrder && stored.size() >= Run) {
    // Whole words, then the last Run characters, over some already looked at.
    for (; at + Run <= stored.size(); at += Run)
      if (const std::uint64_t digits = digitsAt(stored.data() + at); digits != 0)
        return at + static_cast<std::size_t>(std::countr_zero(digits)) / 8;
    if (at == stored.size()) return at;
    at = stored.size() - Run;
    const std::uint64_t digits = digitsAt(stored.data() + at);
    return digits == 0 ? stored.size()
                       : at + static_cast<std::size_t>(std::countr_zero(digits)) / 8;
  }
  while (at < stored.size() && zonedDigit(stored[at]) == '0') ++at;
  return at;
}

// Zoned digits as a plain decimal: a "-" when the last character carries the negative mark
// and some digit is not zero, the integer digits without their leading zeros (one kept), the
// point and the decimals. Each digit is transcribed as it is written.
char* directAmount(char* at, std::string_view stored, int decimals) {
  const std::size_t integers = stored.size() - static_cast<std::size_t>(decimals);
  const std::size_t first = firstDigitNotZero(stored);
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

// How many of the Run characters at `at` there are up to the last that is not a space (0: all
// are spaces).
std::size_t upToLastNotSpace(const char* at) {
  if constexpr (WordsInMemoryOrder) {
    const std::uint64_t differences = wordAt(at) ^ (' ' * EveryByte);
    return differences == 0 ? 0 : Run - static_cast<std::size_t>(std::countl_zero(differences)) / 8;
  }
  std::size_t n = Run;
  while (n > 0 && at[n - 1] == ' ') --n;
  return n;
}

// True when each of the Run characters of `word` stands for itself in a CSV row: printable
// ASCII (codes 32 to 126, where code page 437 and UTF-8 agree), and neither a comma nor a
// quote. A byte below n (at most 128) is found by the borrow out of its high bit.
bool copiedAsTheyStand(std::uint64_t word) {
  constexpr std::uint64_t HighBits = 0x80 * EveryByte;
  const auto anyBelow = [](std::uint64_t w, unsigned n) {
    return ((w - n * EveryByte) & ~w & HighBits) != 0;
  };
  const auto anyOf = [&](char c) {
    return anyBelow(word ^ (static_cast<unsigned char>(c) * EveryByte), 1);
  };
  return (word & HighBits) == 0 && !anyBelow(word, ' ') && !anyOf('\x7F') && !anyOf(',') &&
         !anyOf('"');
}

// The text without its trailing spaces.
std::string_view withoutTrailingSpaces(std::string_view text) {
  std::size_t end = text.size();
  for (; end >= Run; end -= Run)
    if (const std::size_t kept = upToLastNotSpace(text.data() + end - Run); kept != 0)
      return text.substr(0, end - Run + kept);
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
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
                      : directText(at, withoutTrailingSpaces(stored));
  }
  at = std::copy(LineEnd.begin(), LineEnd.end(), at);
  used_ += static_cast<std::size_t>(at - start);
  if (used_ >= CsvWriter::BufferSize) flush();
}

// The text's UTF-8 form at `at`; when it needs quotes, libcsv writes its quoted form there.
// Eight characters that are all printable ASCII and need no quotes are copied as they stand.
char* ExportRows::directText(char* at, std::string_view stored) {
  char* const start = at;
  bool quoted = false;
  std::size_t i = 0;
  const auto oneByOne = [&](std::size_t end) {
    for (; i < end; ++i) {
      const Utf8Form& form = utf8_[static_cast<unsigned char>(stored[i])];
      std::memcpy(at, form.bytes.data(), form.bytes.size());
      at += form.length;
      quoted = quoted || form.quoted;
    }
  };
  while (i + Run <= stored.size()) {
    const std::uint64_t word = wordAt(stored.data() + i);
    if (!copiedAsTheyStand(word)) {
      oneByOne(i + Run);
      continue;
    }
    std::memcpy(at, &word, Run);
    at += Run;
    i += Run;
  }
  oneByOne(stored.size());
  if (!quoted) return at;
  unquoted_.assign(start, at);
  const auto room = static_cast<std::size_t>(buffer_.data() + buffer_.size() - start);
  return start + csv_write(start, room, unquoted_.data(), unquoted_.size());
}

}  // namespace t4::csv
