// CsvWriter: rows of a CSV file (RFC 4180: CRLF line ends), the fields separated by a comma or
// another separator. A field that holds the separator, a quote or a line end is quoted by
// libcsv, its quotes doubled; any other field is written as it is. The bytes go to the sink in
// pieces of about BufferSize.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace t4::csv {

// Takes the next bytes of the file; throws when they cannot be written.
using ByteSink = std::function<void(std::string_view bytes)>;

class CsvWriter {
 public:
  static constexpr std::size_t BufferSize = 65536;

  explicit CsvWriter(ByteSink sink, char separator = ',')
      : sink_(std::move(sink)), separator_(separator) {
    buffer_.reserve(BufferSize);
  }

  void field(std::string_view text);
  void endRow();
  // Hands the sink what is buffered.
  void flush();

 private:
  ByteSink sink_;
  char separator_;
  std::string buffer_;
  std::string quoted_;  // the quoting buffer, kept between fields
  bool firstInRow_ = true;
};

}  // namespace t4::csv
