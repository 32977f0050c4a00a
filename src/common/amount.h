// Amount: the one exact decimal type for money, and the zoned-digit form the records hold it in.
//
// Zoned digits: one decimal digit character per position, an implied point, no sign or blank
// stored. A negative value carries its sign in the last character as the digit plus
// NegativeMark (so the digits 0-9 read "p" to "y"). Readers take the low four bits of every
// character, 10 to 15 read as 0 to 5, so a field of spaces reads as zero. Storing into a
// narrower field loses the high digits without notice and drops decimals beyond the field's:
// truncation, never rounding.
#pragma once

#include <compare>
#include <cstdint>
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
  // The value counted in 10^-decimals, the decimals beyond cut off one by one (toward zero).
  constexpr std::int64_t units(int decimals) const {
    std::int64_t v = value_;
    for (int held = Scale; held > decimals; --held) v /= 10;
    return v;
  }

  constexpr bool isZero() const { return value_ == 0; }
  constexpr bool isNegative() const { return value_ < 0; }
  constexpr Amount magnitude() const { return Amount(value_ < 0 ? -value_ : value_); }
  // Decimals beyond `decimals` dropped (truncation toward zero).
  constexpr Amount truncated(int decimals) const { return fromUnits(units(decimals), decimals); }
  // Integer digits beyond the lowest `digits` dropped; the sign stays.
  constexpr Amount keepIntegerDigits(int digits) const {
    return Amount(value_ % (pow10(digits) * pow10(Scale)));
  }

  constexpr Amount operator-() const { return Amount(-value_); }
  constexpr Amount operator+(Amount o) const { return Amount(value_ + o.value_); }
  constexpr Amount operator-(Amount o) const { return Amount(value_ - o.value_); }
  constexpr Amount& operator+=(Amount o) {
    value_ += o.value_;
    return *this;
  }
  constexpr auto operator<=>(const Amount&) const = default;

  // 10 to the power n (1 for n of 0 or less).
  static constexpr std::int64_t pow10(int n) {
    std::int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
  }

 private:
  constexpr explicit Amount(std::int64_t v) : value_(v) {}
  std::int64_t value_ = 0;
};

// Added to the last digit character of a negative zoned amount.
inline constexpr char NegativeMark = 0x40;

// A digit character, "0" to "9".
constexpr bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
// A digit character carrying the negative mark, "p" to "y".
constexpr bool isMarkedDigit(char c) {
  return c >= '0' + NegativeMark && c <= '9' + NegativeMark;
}

// Reads zoned digits with `decimals` implied decimals.
Amount readZoned(std::string_view digits, int decimals);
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

// `value` as a plain decimal number with `decimals` decimals (0 to 4), for files read by other
// programs: "42500.00", "0.00", "-12.34"; decimals beyond are dropped.
std::string plainAmount(Amount value, int decimals);
// The same, appended to `out`.
void appendPlainAmount(std::string& out, Amount value, int decimals);

// An unsigned count right-aligned in `width` positions, leading zeros as spaces, at least one
// digit shown; higher digits dropped.
std::string editCount(std::uint64_t value, int width);

// A count as `width` digits with leading zeros; higher digits dropped.
std::string zeroPadded(std::uint64_t value, int width);

}  // namespace t4
