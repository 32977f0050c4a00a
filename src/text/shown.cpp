/*
 * Prepares quoted text for a message: control characters and undecodable bytes become visible
 * escapes, and the rest goes out as UTF-8. UTF-8 input is walked one decoded character at a time,
 * code page 437 input byte by byte, and both use the same control test and byte escape.
 */
#include "text/shown.h"

#include <cstdio>

#include "text/cp437.h"
#include "text/utf8.h"

namespace t4 {
namespace {

constexpr char32_t FirstPrintable = 0x20;
constexpr char32_t DeleteCode = 0x7F;
constexpr char32_t FirstC1 = 0x80;
constexpr char32_t LastC1 = 0x9F;

void appendByteEscape(std::string& out, unsigned char byte) {
  char escape[8];
  std::snprintf(escape, sizeof escape, "\\x%02X", byte);
  out += escape;
}

// C1 is left out because shownCp437 shares this test, and in code page 437 the bytes 0x80 to 0x9F
// are printable characters.
bool isControl(char32_t c) {
  return c < FirstPrintable || c == DeleteCode;
}

}  // namespace

std::string shownUtf8(std::string_view utf8, std::size_t limit) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t at = 0; at < utf8.size(); ++characters) {
    // Checked while text remains, so with a limit of 3 "abc" comes back whole and "abcd" gives
    // "abc...".
    if (characters == limit) return out + "...";
    const std::size_t start = at;
    const std::optional<char32_t> c = decodeUtf8(utf8, at);
    if (!c) {
      // The decoder has moved `at` past what it rejected; each of those bytes gets an escape, but
      // together they count as one character towards the limit.
      for (std::size_t i = start; i < at; ++i)
        appendByteEscape(out, static_cast<unsigned char>(utf8[i]));
    } else if (isControl(*c)) {
      appendByteEscape(out, static_cast<unsigned char>(*c));
    } else if (*c >= FirstC1 && *c <= LastC1) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(*c));
      out += escape;
    } else {
      out.append(utf8.substr(start, at - start));
    }
  }
  return out;
}

std::string shownCp437(std::string_view cp437) {
  std::string out;
  for (const char ch : cp437) {
    const auto code = static_cast<unsigned char>(ch);
    if (isControl(code))
      appendByteEscape(out, code);
    else
      appendUtf8(out, cp437ToUnicode(code));
  }
  return out;
}

}  // namespace t4
