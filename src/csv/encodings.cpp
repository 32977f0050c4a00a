/*
 * Turns a source of 8-bit text into one that yields UTF-8, and maps single characters back to
 * bytes for writing. inUtf8 wraps the source in a Decoder, whose read pulls chunks through iconv
 * only when its converted text has run out: raw bytes wait in pending_, UTF-8 in ready_. Names and
 * encodings are looked up in the Encodings table, in either direction.
 */
#include "csv/encodings.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace t4::csv {
namespace {

constexpr std::size_t ChunkSize = 16384;
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// Reads a source in another encoding and gives its text as UTF-8, chunk by chunk.
class Decoder {
 public:
  Decoder(ByteSource source, Encoding encoding) : source_(std::move(source)), encoding_(encoding) {
    for (const EncodingName& e : Encodings)
      if (e.encoding == encoding)
        converter_ = iconv_open("UTF-8", std::string(e.iconvName).c_str());
    // converter_ is still -1 when iconv_open fails and when the encoding has no entry in the
    // table, so one test covers both.
    if (converter_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("iconv cannot read " + std::string(encodingName(encoding)));
  }
  // A constructor that throws never gets here, so the descriptor closed is one that iconv_open
  // gave.
  ~Decoder() { iconv_close(converter_); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // For a nonzero size, 0 means the end of the source: a chunk that converts to nothing makes the
  // loop read another instead.
  std::size_t read(char* buffer, std::size_t size) {
    while (ready_.empty() && !ended_) convertMore();
    const std::size_t given = std::min(size, ready_.size());
    std::copy_n(ready_.begin(), given, buffer);
    ready_.erase(0, given);
    return given;
  }

 private:
  void convertMore() {
    std::array<char, ChunkSize> raw;
    const std::size_t got = source_(raw.data(), raw.size());
    if (got == 0) {
      ended_ = true;
      if (!pending_.empty()) refuse(0);  // a sequence cut off by the end of the file
      return;
    }
    pending_.append(raw.data(), got);
    if (bytesRead_ == 0 && pending_.starts_with(Utf8ByteOrderMark))
      throw CsvError(1,
                     "the file starts with the byte order mark of UTF-8: it is UTF-8 text, "
                     "to be read without --encoding");
    char* in = pending_.data();
    std::size_t inLeft = pending_.size();
    std::array<char, ChunkSize * 4> out;
    while (inLeft > 0) {
      char* put = out.data();
      std::size_t outLeft = out.size();
      const std::size_t done = iconv(converter_, &in, &inLeft, &put, &outLeft);
      ready_.append(out.data(), out.size() - outLeft);
      if (done != static_cast<std::size_t>(-1)) continue;
      // The output is full, but its bytes are already in ready_ and iconv has advanced in and
      // inLeft: the next turn goes on from there.
      if (errno == E2BIG) continue;
      if (errno == EINVAL) break;  // cut at the end of the chunk: the next one completes it
      refuse(static_cast<std::size_t>(in - pending_.data()));
    }
    // A sequence cut at the chunk's end stays in pending_, uncounted, and the next chunk is
    // appended to it.
    const std::size_t used = pending_.size() - inLeft;
    countLines(std::string_view(pending_).substr(0, used));
    bytesRead_ += used;
    pending_.erase(0, used);
  }

  void countLines(std::string_view text) {
    lines_ += static_cast<long>(std::count(text.begin(), text.end(), '\n'));
  }

  // Lines and bytes are told from 1, over the whole file: with bytesRead_ 16384 and at 5, the
  // message says byte 16390. `at` must lie inside pending_.
  [[noreturn]] void refuse(std::size_t at) {
    countLines(std::string_view(pending_).substr(0, at));
    char byte[8];
    std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(pending_[at]));
    throw CsvError(lines_ + 1, "the byte " + std::string(byte) + " at byte " +
                                   std::to_string(bytesRead_ + at + 1) + " is no character of " +
                                   std::string(encodingName(encoding_)));
  }

  ByteSource source_;
  Encoding encoding_;
  iconv_t converter_ = reinterpret_cast<iconv_t>(-1);
  std::string pending_;  // bytes read and not yet converted
  std::string ready_;    // UTF-8 converted and not yet given
  std::size_t bytesRead_ = 0;
  long lines_ = 0;  // line ends before the bytes pending
  bool ended_ = false;
};

}  // namespace

// The characters of Windows-1252 at 0x80 to 0x9F, where ISO-8859-1 has control codes (0 where
// Windows-1252 has none either).
constexpr std::array<char32_t, 32> Windows1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

std::optional<char> byteIn(Encoding encoding, char32_t codePoint) {
  if (encoding != Encoding::Windows1252 && encoding != Encoding::Iso88591) return std::nullopt;
  const bool controlCode = codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0);
  // From 0x20 up, outside the control codes, the byte equals the code point in both encodings:
  // U+00E9 gives 0xE9.
  if (codePoint <= 0xFF && !controlCode) return static_cast<char>(codePoint);
  if (encoding == Encoding::Iso88591) return std::nullopt;
  const auto* high = std::find(Windows1252High.begin(), Windows1252High.end(), codePoint);
  // The zeros in the table mark gaps, so code point 0 would match one and must be refused. U+2019
  // stands at index 18 and gives 0x92.
  if (codePoint == 0 || high == Windows1252High.end()) return std::nullopt;
  return static_cast<char>(0x80 + (high - Windows1252High.begin()));
}

std::string_view encodingName(Encoding encoding) {
  for (const EncodingName& e : Encodings)
    if (e.encoding == encoding) return e.name;
  return "";
}

std::optional<Encoding> encodingNamed(std::string_view name) {
  // Only `name` is lowered, so the table's names must be in lower case.
  for (const EncodingName& e : Encodings)
    if (std::equal(name.begin(), name.end(), e.name.begin(), e.name.end(),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; }))
      return e.encoding;
  return std::nullopt;
}

ByteSource inUtf8(ByteSource source, Encoding encoding) {
  if (encoding == Encoding::Utf8) return source;
  // A std::function must be copyable and a Decoder is not; copies of the returned source share one
  // Decoder and its position.
  auto decoder = std::make_shared<Decoder>(std::move(source), encoding);
  return [decoder](char* buffer, std::size_t size) { return decoder->read(buffer, size); };
}

}  // namespace t4::csv
