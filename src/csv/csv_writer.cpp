#include "csv/csv_writer.h"

#include <csv.h>

namespace t4::csv {
namespace {

constexpr std::string_view LineEnd = "\r\n";

bool needsQuotes(std::string_view text, char separator) {
  for (const char c : text)
    if (c == separator || c == '"' || c == '\r' || c == '\n') return true;
  return false;
}

}  // namespace

void CsvWriter::field(std::string_view text) {
  if (!firstInRow_) buffer_ += separator_;
  firstInRow_ = false;
  if (!needsQuotes(text, separator_)) {
    buffer_ += text;
    return;
  }
  // The quoted form is at most twice as long as the text, and two quotes around it.
  quoted_.resize(2 * text.size() + 2);
  const std::size_t length = csv_write(quoted_.data(), quoted_.size(), text.data(), text.size());
  buffer_.append(quoted_.data(), length);
}

void CsvWriter::endRow() {
  buffer_ += LineEnd;
  firstInRow_ = true;
  if (buffer_.size() >= BufferSize) flush();
}

void CsvWriter::flush() {
  if (buffer_.empty()) return;
  sink_(buffer_);
  buffer_.clear();
}

}  // namespace t4::csv
