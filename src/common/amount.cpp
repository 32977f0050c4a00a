#include "common/amount.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace t4 {

namespace {

constexpr int NegativeBit = 0x40;
constexpr char EightSpaces[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};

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
  // Filled from the right, two digits at a time where two are left: the sign, the decimals,
  // the point, then the integer digits with the leading zeros (all of them for a zero integer
  // part) as spaces.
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
  const std::size_t integerEnd = pos - static_cast<std::size_t>(edit.integerPositions);
  // Four to sixteen integer positions start as spaces with two stores of eight (or of four
  // below eight), overlapping when fewer than twice that; the digits are written over them and
  // the rest stay spaces.
  const bool blanksFirst = edit.integerPositions >= 4 && edit.integerPositions <= 16;
  if (edit.integerPositions >= 8 && blanksFirst) {
    std::memcpy(out.data() + integerEnd, EightSpaces, 8);
    std::memcpy(out.data() + pos - 8, EightSpaces, 8);
  } else if (blanksFirst) {
    std::memcpy(out.data() + integerEnd, EightSpaces, 4);
    std::memcpy(out.data() + pos - 4, EightSpaces, 4);
  }
  for (; units >= 10 && pos >= integerEnd + 2; units /= 100) putPair(out, pos, units % 100);
  if (units != 0 && pos > integerEnd) out[--pos] = static_cast<char>('0' + units % 10);
  if (!blanksFirst)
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
