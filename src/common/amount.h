// Amount: the one exact decimal type for money, and the zoned-digit form the records hold it in.
//
// Zoned digits: one decimal digit character per position, an implied point, no sign or blank
// stored. A negative value carries its sign in the last character as the digit plus 0x40 (so the
// digits 0-9 read "p" to "y"). Readers take the low four bits of every character, so a field of
// spaces reads as zero. Storing into a narrower field loses the high digits without notice and
// drops decimals beyond the field's: truncation, never rounding.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "common/block.h"

namespace t4 {

// A signed decimal number held exactly as a count of ten-thousandths.
class Amount {
 public:
  static constexpr int Scale = 4;  // decimals held

  constexpr Amount() = default;
  // `units` counted in 10^-decimals, decimals from 0 to 4.
  static constexpr Amount fromUnits(std::int64_t units, int decimals) {
    return Amount(units * pow10(Scale - decimals));
  }
  static constexpr Amount fromRaw(std::int64_t tenThousandths) { return Amount(tenThousandths); }

  constexpr std::int64_t raw() const { return value_; }
  // The value counted in 10^-decimals, decimals beyond cut off (toward zero).
  constexpr std::int64_t units(int decimals) const {
    return dividedByPow10(value_, Scale - decimals);
  }

  constexpr bool isZero() const { return value_ == 0; }
  constexpr bool isNegative() const { return value_ < 0; }
  constexpr Amount magnitude() const { return Amount(value_ < 0 ? -value_ : value_); }
  // Decimals beyond `decimals` dropped (truncation toward zero).
  constexpr Amount truncated(int decimals) const { return fromUnits(units(decimals), decimals); }
  // Integer digits beyond the lowest `digits` dropped; the sign stays.
  constexpr Amount keepIntegerDigits(int digits) const {
    const std::int64_t limit = pow10(digits) * pow10(Scale);
    if (value_ < limit && value_ > -limit) return *this;  // nothing to drop: no divide
    return Amount(value_ % limit);
  }

  constexpr Amount operator-() const { return Amount(-value_); }
  constexpr Amount operator+(Amount o) const { return Amount(value_ + o.value_); }
  constexpr Amount operator-(Amount o) const { return Amount(value_ - o.value_); }
  constexpr Amount& operator+=(Amount o) {
    value_ += o.value_;
    return *this;
  }
  constexpr auto operator<=>(const Amount&) const = default;

  // 10 to the powers 0 to 18, all that an int64 holds.
  static constexpr std::array<std::int64_t, 19> PowersOfTen = [] {
    std::array<std::int64_t, 19> powers{};
    powers[0] = 1;
    for (std::size_t i = 1; i < powers.size(); ++i) powers[i] = powers[i - 1] * 10;
    return powers;
  }();
  static constexpr std::int64_t pow10(int n) {
    if (n <= 0) return 1;
    if (n < static_cast<int>(PowersOfTen.size())) return PowersOfTen[static_cast<std::size_t>(n)];
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
  }
  // v / pow10(n), with the divisions of the held decimals by constants (no run-time divide).
  static constexpr std::int64_t dividedByPow10(std::int64_t v, int n) {
    switch (n) {
      case 0:
        return v;
      case 1:
        return v / 10;
      case 2:
        return v / 100;
      case 3:
        return v / 1000;
      case 4:
        return v / 10000;
      default:
        return v / pow10(n);
    }
  }

 private:
  constexpr explicit Amount(std::int64_t v) : value_(v) {}
  std::int64_t value_ = 0;
};

namespace zoned {

// Characters read eight (or four) at a time, the first in the lowest byte: each one's low four
// bits, 10 to 15 read as 0 to 5, then pairs, quads and halves combined into one number. The
// first `skipped` characters read as 0, so that a load overlapping digits already read adds
// nothing twice.
constexpr std::uint64_t NibbleMask = 0x0F0F0F0F0F0F0F0FULL;
constexpr std::uint64_t ByteSix = 0x0606060606060606ULL;
constexpr std::uint64_t ByteOne = 0x0101010101010101ULL;
static_assert(std::endian::native == std::endian::little);

inline std::uint64_t eightDigits(const char* p, std::size_t skipped = 0) {
  std::uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  v &= NibbleMask;
  v -= (((v + ByteSix) >> 4) & ByteOne) * 10;
  v &= ~std::uint64_t{0} << (8 * skipped);
  v = ((v * (10 * 256 + 1)) >> 8) & 0x00FF00FF00FF00FFULL;
  v = ((v * (100 * 65536 + 1)) >> 16) & 0x0000FFFF0000FFFFULL;
  return (v * (10000 * (std::uint64_t{1} << 32) + 1)) >> 32;
}

inline std::uint64_t fourDigits(const char* p, std::size_t skipped = 0) {
  std::uint32_t v = 0;
  std::memcpy(&v, p, sizeof v);
  v &= static_cast<std::uint32_t>(NibbleMask);
  v -=
      (((v + static_cast<std::uint32_t>(ByteSix)) >> 4) & static_cast<std::uint32_t>(ByteOne)) * 10;
  v &= ~std::uint32_t{0} << (8 * skipped);
  v = ((v * (10 * 256 + 1)) >> 8) & 0x00FF00FFU;
  return (v * (100 * 65536 + 1)) >> 16;
}

inline std::uint64_t oneDigit(char c) {
  const std::uint64_t low = static_cast<unsigned char>(c) & 0x0F;
  return low >= 10 ? low - 10 : low;
}

// The digits of the `n` characters at `p` as one unsigned number (the low 64 bits of it).
inline std::uint64_t digitsOf(const char* p, std::size_t n) {
  if (n >= 8) {
    std::uint64_t units = 0;
    for (; n >= 16; n -= 8, p += 8) units = units * 100000000 + eightDigits(p);
    units = units * 100000000 + eightDigits(p);
    if (n == 8) return units;
    const std::size_t tail = n - 8;  // 1 to 7 more, read as the end of the last eight
    return units * static_cast<std::uint64_t>(Amount::pow10(static_cast<int>(tail))) +
           eightDigits(p + tail, 8 - tail);
  }
  if (n >= 4) {
    const std::uint64_t units = fourDigits(p);
    if (n == 4) return units;
    const std::size_t tail = n - 4;
    return units * static_cast<std::uint64_t>(Amount::pow10(static_cast<int>(tail))) +
           fourDigits(p + tail, 4 - tail);
  }
  std::uint64_t units = 0;
  for (; n > 0; --n, ++p) units = units * 10 + oneDigit(*p);
  return units;
}

constexpr unsigned char NegativeBit = 0x40;

// True when the 8 to 16 characters at `p` are all "0", the form writeZoned gives a zero (the
// first and last eight, overlapping as needed). Other widths answer false.
inline bool storedZero(const char* p, std::size_t n) {
  constexpr std::uint64_t EightZeros = 0x3030303030303030ULL;
  if (n < 8 || n > 16) return false;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  std::memcpy(&first, p, sizeof first);
  std::memcpy(&last, p + n - 8, sizeof last);
  return (first ^ EightZeros) == 0 && (last ^ EightZeros) == 0;
}

// True when the `n` characters at `p` are all digit characters "0" to "9": the form writeZoned
// gives a value that is not negative, so such a field is stored exactly as it would be rewritten.
inline bool digitsOnly(const char* p, std::size_t n) {
  constexpr std::uint64_t HighNibbles = 0xF0F0F0F0F0F0F0F0ULL;
  constexpr std::uint64_t EightZeros = 0x3030303030303030ULL;
  const auto eightAreDigits = [p](std::size_t i) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, p + i, sizeof eight);
    // "0" to "9" are 0x30 to 0x39: the high nibble 3, and the low one under 10, so that adding
    // six to it leaves the high nibble alone.
    return (eight & HighNibbles) == EightZeros && ((eight + ByteSix) & HighNibbles) == EightZeros;
  };
  if (n < 8) {
    for (std::size_t i = 0; i < n; ++i)
      if (p[i] < '0' || p[i] > '9') return false;
    return true;
  }
  for (std::size_t i = 0; i + 8 < n; i += 8)
    if (!eightAreDigits(i)) return false;
  return eightAreDigits(n - 8);
}

}  // namespace zoned

// Reads zoned digits with `decimals` implied decimals. Most amount fields hold a zero, and a
// stored zero is known at a glance.
inline Amount readZoned(std::string_view digits, int decimals) {
  if (zoned::storedZero(digits.data(), digits.size())) return Amount{};
  const auto units = static_cast<std::int64_t>(zoned::digitsOf(digits.data(), digits.size()));
  const bool negative =
      !digits.empty() && (static_cast<unsigned char>(digits.back()) & zoned::NegativeBit);
  return Amount::fromUnits(negative ? -units : units, decimals);
}
// Writes `value` as zoned digits filling `out`, with `decimals` implied decimals.
void writeZoned(std::span<char> out, int decimals, Amount value);

// The amount held in an Amount field of a block.
template <std::size_t N>
Amount amountOf(const Block<N>& block, Field f) {
  return readZoned(block.get(f), f.decimals);
}
template <std::size_t N>
void setAmount(Block<N>& block, Field f, Amount value) {
  writeZoned(block.span(f), f.decimals, value);
}

// A fixed-width edit of an amount for a screen or a printed line.
struct AmountEdit {
  enum class Sign { None, Trailing };
  int integerPositions;        // leading zeros shown as spaces; higher digits dropped
  int decimals;                // always shown; further decimals dropped
  bool point = true;           // "." between integer part and decimals
  Sign sign = Sign::None;      // None: the magnitude; Trailing: "-" or " " after the decimals
  bool blankWhenZero = false;  // a zero gives spaces over the whole width, point included

  constexpr int width() const {
    return integerPositions + (point ? 1 : 0) + decimals + (sign == Sign::Trailing ? 1 : 0);
  }
};

std::string editAmount(Amount value, const AmountEdit& edit);
// The same edit written into `out`, which holds exactly edit.width() characters; no allocation.
void editAmountInto(std::span<char> out, Amount value, const AmountEdit& edit);

namespace editing {

// The eight decimal digits of `x` (below 10^8) as characters, the first in the lowest byte:
// split into halves of four digits, then pairs, then single digits, every lane at once.
[[gnu::always_inline]] inline std::uint64_t eightDigitCharacters(std::uint64_t x) {
  std::uint64_t v = (x / 10000) | ((x % 10000) << 32);
  std::uint64_t q = ((v * 10486) >> 20) & 0x0000007F0000007FULL;  // each four-digit lane / 100
  v = q | ((v - q * 100) << 16);
  q = ((v * 103) >> 10) & 0x000F000F000F000FULL;  // each two-digit lane / 10
  v = q | ((v - q * 10) << 8);
  return v + 0x3030303030303030ULL;
}

constexpr std::uint64_t EightZeroCharacters = 0x3030303030303030ULL;
constexpr std::uint64_t EightSpaceCharacters = 0x2020202020202020ULL;
constexpr std::uint64_t ZeroToSpace = 0x1010101010101010ULL;  // "0" less this is " "

// Mask of the bytes of `word` that lie before its first character other than "0".
[[gnu::always_inline]] inline std::uint64_t leadingZeroBytes(std::uint64_t word) {
  const std::uint64_t differs = word ^ EightZeroCharacters;
  if (differs == 0) return ~std::uint64_t{0};
  return (std::uint64_t{1} << (std::countr_zero(differs) & ~7)) - 1;
}

// `integer` (below 10^16) right-aligned in the `positions` (1 to 16) characters at `out`,
// leading zeros as spaces, a zero all spaces. Below 10^8 (most amounts) the first eight
// characters are spaces without converting them.
[[gnu::always_inline]] inline void putIntegerDigits(char* out, std::uint64_t integer,
                                                    std::size_t positions) {
  std::uint64_t high = EightSpaceCharacters;
  std::uint64_t low = 0;
  if (integer < 100000000) {
    low = eightDigitCharacters(integer);
    low -= ZeroToSpace & leadingZeroBytes(low);
  } else {
    high = eightDigitCharacters(integer / 100000000);
    high -= ZeroToSpace & leadingZeroBytes(high);
    low = eightDigitCharacters(integer % 100000000);
  }
  char digits[16];
  std::memcpy(digits, &high, 8);
  std::memcpy(digits + 8, &low, 8);
  const char* const shown = digits + 16 - positions;
  if (positions >= 8) {  // two stores of eight, overlapping when fewer than sixteen
    std::memcpy(out, shown, 8);
    std::memcpy(out + positions - 8, digits + 8, 8);
  } else if (positions >= 4) {
    std::memcpy(out, shown, 4);
    std::memcpy(out + positions - 4, digits + 12, 4);
  } else {
    std::memcpy(out, shown, positions);
  }
}

// The same for more than sixteen positions, a digit pair at a time.
void putWideIntegerPart(char* out, std::uint64_t integer, std::size_t positions);

// The edit into the edit.width() characters at `out`. Inlined where the edit is a constant,
// so that its shape costs nothing there.
[[gnu::always_inline]] inline void editInto(char* out, Amount value, const AmountEdit& edit) {
  // The value shown, counted in units of its last decimal: decimals beyond the edit's cut off,
  // then integer digits beyond its positions dropped, as value.truncated(edit.decimals)
  // .keepIntegerDigits(edit.integerPositions) gives it, with the sign apart.
  const std::int64_t signedUnits = value.units(edit.decimals);
  std::uint64_t units = signedUnits < 0 ? 0 - static_cast<std::uint64_t>(signedUnits)
                                        : static_cast<std::uint64_t>(signedUnits);
  const auto limit =
      static_cast<std::uint64_t>(Amount::pow10(edit.integerPositions + edit.decimals));
  if (units >= limit) units %= limit;  // nothing to drop: no divide
  const auto width = static_cast<std::size_t>(edit.width());
  if (edit.blankWhenZero && units == 0) {
    std::memset(out, ' ', width);
    return;
  }
  // Filled from the right: the sign, the decimals, the point, then the integer digits with
  // the leading zeros (all of them for a zero integer part) as spaces.
  const bool negative = signedUnits < 0 && units != 0;
  std::size_t pos = width;
  if (edit.sign == AmountEdit::Sign::Trailing) out[--pos] = negative ? '-' : ' ';
  for (int i = 0; i < edit.decimals; ++i, units /= 10)
    out[--pos] = static_cast<char>('0' + units % 10);
  if (edit.point) out[--pos] = '.';
  const auto positions = static_cast<std::size_t>(edit.integerPositions);
  if (positions > 16) return putWideIntegerPart(out + pos - positions, units, positions);
  if (positions > 0) putIntegerDigits(out + pos - positions, units, positions);
}

}  // namespace editing

// The edit of a constant shape, written into its exact width.
template <AmountEdit Edit>
void editAmountInto(std::span<char, static_cast<std::size_t>(Edit.width())> out, Amount value) {
  editing::editInto(out.data(), value, Edit);
}

// An unsigned count right-aligned in `width` positions, leading zeros as spaces, at least one
// digit shown; higher digits dropped.
std::string editCount(std::uint64_t value, int width);

// A count as `width` digits with leading zeros; higher digits dropped.
std::string zeroPadded(std::uint64_t value, int width);

}  // namespace t4
