/*
 * Appends numbers and hexadecimal codes as PDF text to the end of a caller's string, and
 * compresses byte strings with zlib.
 */
#include "platform/pdf/pdf_syntax.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace t4::pdf {

void appendNumber(std::string& out, double value) {
  const double rounded = std::nearbyint(value * 1000) / 1000;
  // Tested after rounding, so 2.9996 prints as 3; -0.0001 rounds to negative zero, which the cast
  // turns into a plain 0.
  if (rounded == std::floor(rounded) && std::fabs(rounded) < 1e15)
    return appendInteger(out, static_cast<long long>(rounded));
  char text[64];
  const auto [end, error] =
      std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, 3);
  char* last = end;
  while (last[-1] == '0') --last;  // not past the point: the value has a fraction
  out.append(text, last);
}

void appendInteger(std::string& out, long long value) {
  // Enough for the longest value, 19 digits and a sign.
  char text[24];
  const auto [end, error] = std::to_chars(text, text + sizeof text, value);
  out.append(text, end);
}

void appendHex4(std::string& out, unsigned value) {
  constexpr char Digits[] = "0123456789ABCDEF";
  // Bits above the low 16 are dropped; 0x1F gives 001F.
  const char text[4] = {Digits[(value >> 12) & 15], Digits[(value >> 8) & 15],
                        Digits[(value >> 4) & 15], Digits[value & 15]};
  out.append(text, 4);
}

std::string deflated(std::string_view bytes) {
  // Worst-case size for this input; compress2 replaces it with the length used, to which out is
  // then cut.
  uLongf size = compressBound(static_cast<uLong>(bytes.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    throw std::runtime_error("zlib could not deflate a font");
  out.resize(size);
  return out;
}

}  // namespace t4::pdf
