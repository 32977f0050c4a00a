/*
 * Converts UTF-8 text to code page 437 one code point at a time, and selects a UTF-8 locale for
 * the process. decodeOne moves the caller's position forward by at least one byte on every path,
 * so the conversion loop also ends on malformed input.
 */
#include "platform/ncurses/utf8_text.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "common/cp437.h"

namespace t4 {
namespace {

constexpr char kReplacement = '?';

bool codesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Length of the UTF-8 sequence that starts with `lead`, 0 when `lead` cannot start one.
int sequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

// Decodes one code point at `at`, advancing it; nullopt for a malformed sequence.
std::optional<char32_t> decodeOne(std::string_view text, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const int length = sequenceLength(lead);
  // A sequence cut off by the end of the text skips only its lead, so a final E2 94 becomes two
  // '?'.
  if (length == 0 || at + length > text.size()) {
    ++at;
    return std::nullopt;
  }
  // The shift masks off the length bits: E2 has length 3, 0x7F >> 3 is 0x0F, leaving 2. E2 94 80
  // thus builds 0x2, 0x94, 0x2500.
  char32_t code = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xC0) != 0x80) {
      // Stops on the offending byte, so that it is decoded next as a possible lead.
      at += i;
      return std::nullopt;
    }
    code = (code << 6) | (next & 0x3F);
  }
  at += length;
  return code;
}

}  // namespace

void useUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (codesetIsUtf8()) return;
  if (std::setlocale(LC_ALL, "C.UTF-8") && codesetIsUtf8()) return;
  throw std::runtime_error(
      "t4slips needs a UTF-8 locale to show its screens, and none is available "
      "(set LANG to a UTF-8 locale such as C.UTF-8)");
}

std::string utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto code = decodeOne(text, at);
    const auto byte = code ? unicodeToCp437(*code) : std::nullopt;
    out.push_back(byte ? static_cast<char>(*byte) : kReplacement);
  }
  return out;
}

}  // namespace t4
