#include "common/amount.h"

#include <algorithm>
#include <array>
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

void editAmountInto(std::span<char> out, Amount value, const AmountEdit& edit) {
  editing::editInto(out.data(), value, edit);
}

namespace editing {

void putWideIntegerPart(char* out, std::uint64_t integer, std::size_t positions) {
  std::span<char> digits(out, positions);
  std::size_t pos = positions;
  for (; integer >= 10 && pos >= 2; integer /= 100) putPair(digits, pos, integer % 100);
  if (integer != 0 && pos > 0) digits[--pos] = static_cast<char>('0' + integer % 10);
  while (pos > 0) digits[--pos] = ' ';
}

}  // namespace editing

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
