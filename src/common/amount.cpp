#include "common/amount.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace t4 {

namespace {

constexpr int NegativeBit = 0x40;

// "00" to "99": two digit characters at a time.
constexpr std::array<char, 200> DigitPairs = [] {
  std::array<char, 200> pairs{};
  for (std::size_t i = 0; i < 100; ++i) {
    pairs[2 * i] = static_cast<char>('0' + i / 10);
    pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return pairs;
}();

// Puts the two digits of `pair` (below 100) just before `pos`, moving it back by two.
void putPair(std::span<char> out, std::size_t& pos, std::uint64_t pair) {
  out[--pos] = DigitPairs[2 * pair + 1];
  out[--pos] = DigitPairs[2 * pair];
}

}  // namespace

void writeZoned(std::span<char> out, int decimals, Amount value) {
  const std::int64_t signedUnits = value.units(decimals);
  std::uint64_t units = signedUnits < 0 ? 0 - static_cast<std::uint64_t>(signedUnits)
                                        : static_cast<std::uint64_t>(signedUnits);
  bool digitKept = false;  // a negative value of which nothing is kept is a plain zero
  std::size_t i = out.size();
  for (; i >= 2 && units != 0; units /= 100) {
    const std::size_t pair = units % 100;
    digitKept = digitKept || pair != 0;
    putPair(out, i, pair);
  }
  for (; i >= 2; i -= 2) out[i - 1] = out[i - 2] = '0';  // nothing left but high zeros
  if (i == 1) {
    const auto digit = static_cast<char>(units % 10);
    digitKept = digitKept || digit != 0;
    out[0] = static_cast<char>('0' + digit);
  }
  if (signedUnits < 0 && digitKept) out.back() = static_cast<char>(out.back() + NegativeBit);
}

namespace {

// The eight decimal digits of `x` (below 10^8) as characters, the first in the lowest byte:
// split into halves of four digits, then pairs, then single digits, every lane at once.
std::uint64_t eightDigitCharacters(std::uint64_t x) {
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
std::uint64_t leadingZeroBytes(std::uint64_t word) {
  const std::uint64_t differs = word ^ EightZeroCharacters;
  if (differs == 0) return ~std::uint64_t{0};
  return (std::uint64_t{1} << (std::countr_zero(differs) & ~7)) - 1;
}

// `integer` (below 10^16) right-aligned in the `positions` (1 to 16) characters at `out`,
// leading zeros as spaces, a zero all spaces. Below 10^8 (most amounts) the first eight
// characters are spaces without converting them.
void putIntegerDigits(char* out, std::uint64_t integer, std::size_t positions) {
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

}  // namespace

void editAmountInto(std::span<char> out, Amount value, const AmountEdit& edit) {
  // The value shown, counted in units of its last decimal: decimals beyond the edit's cut off,
  // then integer digits beyond its positions dropped, as value.truncated(edit.decimals)
  // .keepIntegerDigits(edit.integerPositions) gives it, with the sign apart.
  const std::int64_t signedUnits = value.units(edit.decimals);
  std::uint64_t units = signedUnits < 0 ? 0 - static_cast<std::uint64_t>(signedUnits)
                                        : static_cast<std::uint64_t>(signedUnits);
  const auto limit =
      static_cast<std::uint64_t>(Amount::pow10(edit.integerPositions + edit.decimals));
  if (units >= limit) units %= limit;  // nothing to drop: no divide
  if (edit.blankWhenZero && units == 0) {
    std::fill(out.begin(), out.end(), ' ');
    return;
  }
  // Filled from the right: the sign, the decimals, the point, then the integer digits with
  // the leading zeros (all of them for a zero integer part) as spaces.
  const bool negative = signedUnits < 0 && units != 0;
  std::size_t pos = out.size();
  if (edit.sign == AmountEdit::Sign::Trailing) out[--pos] = negative ? '-' : ' ';
  const std::size_t decimalEnd = pos - static_cast<std::size_t>(edit.decimals);
  for (; pos >= decimalEnd + 2; units /= 100) putPair(out, pos, units % 100);
  if (pos > decimalEnd) {
    out[--pos] = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  if (edit.point) out[--pos] = '.';
  const auto positions = static_cast<std::size_t>(edit.integerPositions);
  if (positions >= 1 && positions <= 16)
    return putIntegerDigits(&out[pos - positions], units, positions);
  const std::size_t integerEnd = pos - positions;
  for (; units >= 10 && pos >= integerEnd + 2; units /= 100) putPair(out, pos, units % 100);
  if (units != 0 && pos > integerEnd) out[--pos] = static_cast<char>('0' + units % 10);
  while (pos > integerEnd) out[--pos] = ' ';
}

std::string editAmount(Amount value, const AmountEdit& edit) {
  std::string out(static_cast<std::size_t>(edit.width()), ' ');
  editAmountInto(out, value, edit);
  return out;
}

std::string editCount(std::uint64_t value, int width) {
  std::uint64_t limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  std::string text = std::to_string(value % limit);
  return std::string(width - text.size(), ' ') + text;
}

std::string zeroPadded(std::uint64_t value, int width) {
  std::uint64_t limit = 1;
  for (int i = 0; i < width; ++i) limit *= 10;
  std::string text = std::to_string(value % limit);
  return std::string(width - text.size(), '0') + text;
}

}  // namespace t4
