/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8. Outgoing text is mapped
 * byte by byte through cp437ToUnicode and encoded by appendUtf8; incoming text is decoded by
 * decodeUtf8 and mapped back through unicodeToCp437, with '?' where either step fails. decodeUtf8
 * moves its position by at least one byte even on failure, and the loops that call it rely on that
 * to end.
 */
#include "text/utf8.h"

#include "text/cp437.h"

namespace t4 {
namespace {

constexpr char Replacement = '?';
constexpr char32_t LastCodePoint = 0x10FFFF;
constexpr char32_t FirstSurrogate = 0xD800;
constexpr char32_t LastSurrogate = 0xDFFF;

// Length of the UTF-8 sequence that starts with `lead`, 0 when `lead` cannot start one.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  // Continuation bytes, 0x80 to 0xBF, and bytes from 0xF8 up end here.
  return 0;
}

// The smallest code point that needs a sequence of `length` bytes: anything below is overlong.
char32_t smallestOfLength(int length) {
  switch (length) {
    case 2:
      return 0x80;
    case 3:
      return 0x800;
    case 4:
      return 0x10000;
    default:
      return 0;
  }
}

}  // namespace

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // For example 0xE9 becomes C3 A9: the top bits give 3 and the low six bits give 0x29.
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& at) {
  // The caller must keep `at` below text.size(), as the lead byte is read without a check.
  const auto lead = static_cast<unsigned char>(text[at]);
  const int length = sequenceLength(lead);
  if (length == 0 || at + length > text.size()) {
    ++at;
    return std::nullopt;
  }
  // The shift leaves the lead's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and 0x07
  // for 4.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      // Stops at the byte that broke the sequence, since it may start a character itself: in E2 41
      // 42 only E2 is skipped and 41 is decoded next.
      at += i;
      return std::nullopt;
    }
    code = (code << 6) | (next & 0x3F);
  }
  at += length;
  // Checked after `at` has moved, so a refused form is skipped whole: C0 80 decodes to 0, below
  // 0x80, and both bytes are passed.
  if (code < smallestOfLength(length) || code > LastCodePoint ||
      (code >= FirstSurrogate && code <= LastSurrogate))
    return std::nullopt;
  return code;
}

std::string cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendCp437AsUtf8(out, text);
  return out;
}

// Codes 32 to 126 are ASCII, the same byte in UTF-8; the others go through the code page.
void appendCp437AsUtf8(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c >= ' ' && c <= '~')
      out += c;
    else
      appendUtf8(out, cp437ToUnicode(static_cast<unsigned char>(c)));
  }
}

std::string utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto code = decodeUtf8(text, at);
    const auto byte = code ? unicodeToCp437(*code) : std::nullopt;
    out.push_back(byte ? static_cast<char>(*byte) : Replacement);
  }
  return out;
}

}  // namespace t4
