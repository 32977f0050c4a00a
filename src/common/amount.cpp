#include "common/amount.h"

namespace t4 {

namespace {

// The magnitude of a count, which holds even the most negative one.
std::uint64_t magnitudeOf(std::int64_t units) {
  return units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
}

// The digit a zoned character stands for: its low four bits, 10 to 15 read as 0 to 5.
std::uint64_t zonedDigit(char c) {
  const unsigned low = static_cast<unsigned char>(c) & 0x0F;
  return low < 10 ? low : low - 10;
}

}  // namespace

Amount readZoned(std::string_view digits, int decimals) {
  std::uint64_t units = 0;
  for (const char c : digits) units = units * 10 + zonedDigit(c);
  const bool negative = !digits.empty() && (digits.back() & NegativeMark) != 0;
  const auto value = static_cast<std::int64_t>(units);
  return Amount::fromUnits(negative ? -value : value, decimals);
}

void writeZoned(std::span<char> out, int decimals, Amount value) {
  const std::int64_t units = value.units(decimals);
  std::uint64_t rest = magnitudeOf(units);
  bool digitKept = false;  // a negative value of which nothing is kept is a plain zero
  for (std::size_t i = out.size(); i-- > 0; rest /= 10) {
    const auto digit = static_cast<char>(rest % 10);
    digitKept = digitKept || digit != 0;
    out[i] = static_cast<char>('0' + digit);
  }
  if (units < 0 && digitKept) out.back() = static_cast<char>(out.back() + NegativeMark);
}

// Filled from the right: the decimals, then the integer digits until none are left (the
// positions left of them are leading zeros, shown as spaces), the point between; digits beyond
// the integer positions are dropped, and kept integer digits that are all zeros are leading
// zeros too. Then a zero shown is blanked if the edit says so, and the sign is put.
std::string editAmount(Amount value, const AmountEdit& edit) {
  const auto width = static_cast<std::size_t>(edit.width());
  std::string out(width, ' ');
  const std::int64_t units = value.units(edit.decimals);
  std::uint64_t rest = magnitudeOf(units);
  const auto integers = static_cast<std::size_t>(edit.integerPositions);
  const std::size_t firstDecimal = integers + (edit.point ? 1 : 0);
  const std::size_t digitsEnd = firstDecimal + static_cast<std::size_t>(edit.decimals);
  bool shownNonZero = false;
  for (std::size_t i = digitsEnd; i > firstDecimal; rest /= 10) {
    const auto digit = static_cast<char>(rest % 10);
    shownNonZero = shownNonZero || digit != 0;
    out[--i] = static_cast<char>('0' + digit);
  }
  if (edit.point) out[integers] = '.';
  std::size_t i = integers;
  for (; i > 0 && rest != 0; rest /= 10) {
    const auto digit = static_cast<char>(rest % 10);
    shownNonZero = shownNonZero || digit != 0;
    out[--i] = static_cast<char>('0' + digit);
  }
  while (i > 0) out[--i] = ' ';
  for (; i < integers && out[i] == '0'; ++i) out[i] = ' ';

  if (edit.blankWhenZero && !shownNonZero) return std::string(width, ' ');
  if (edit.sign == AmountEdit::Sign::Trailing)
    out[digitsEnd] = units < 0 && shownNonZero ? '-' : ' ';
  return out;
}

std::string plainAmount(Amount value, int decimals) {
  std::string out;
  appendPlainAmount(out, value, decimals);
  return out;
}

// Filled from the right: the decimals, the point, then the integer digits, at least one.
void appendPlainAmount(std::string& out, Amount value, int decimals) {
  const std::int64_t units = value.units(decimals);
  std::uint64_t rest = magnitudeOf(units);
  char text[24];
  char* at = text + sizeof text;
  for (int i = 0; i < decimals; ++i, rest /= 10) *--at = static_cast<char>('0' + rest % 10);
  if (decimals > 0) *--at = '.';
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (units < 0) *--at = '-';
  out.append(at, text + sizeof text);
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
