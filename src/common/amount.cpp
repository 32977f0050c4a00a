#include "common/amount.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace t4 {

namespace {

constexpr int NegativeBit = 0x40;

// Digits rendered sixteen at a time: a number below 10^16 as its sixteen digit characters, the
// most significant first. Each half of eight digits is split into lanes of four, two and one
// digits by multiplying by reciprocals, every lane at once.
constexpr std::size_t RenderedDigits = 16;
constexpr std::uint64_t RenderedLimit = 10000000000000000ULL;  // 10^16
using DigitChars = std::array<char, RenderedDigits>;

std::uint64_t eightDigitChars(std::uint64_t eight) {            // eight below 10^8
  std::uint64_t v = (eight / 10000) | ((eight % 10000) << 32);  // two lanes below 10^4
  const std::uint64_t hundreds = ((v * 10486) >> 20) & 0x0000007F0000007FULL;  // lane / 100
  v = hundreds | ((v - hundreds * 100) << 16);                                 // four below 100
  const std::uint64_t tens = ((v * 103) >> 10) & 0x000F000F000F000FULL;        // lane / 10
  v = tens | ((v - tens * 10) << 8);                                           // eight digits
  return v + 0x3030303030303030ULL;                                            // as characters
}

DigitChars renderedDigits(std::uint64_t units) {  // units below 10^16
  static_assert(std::endian::native == std::endian::little);
  const std::uint64_t high = eightDigitChars(units / 100000000);
  const std::uint64_t low = eightDigitChars(units % 100000000);
  DigitChars digits;
  std::memcpy(digits.data(), &high, sizeof high);
  std::memcpy(digits.data() + sizeof high, &low, sizeof low);
  return digits;
}

}  // namespace

void writeZoned(std::span<char> out, int decimals, Amount value) {
  const std::int64_t signedUnits = value.units(decimals);
  std::uint64_t units = signedUnits < 0 ? 0 - static_cast<std::uint64_t>(signedUnits)
                                        : static_cast<std::uint64_t>(signedUnits);
  const std::size_t width = out.size();
  bool digitKept = false;  // a negative value of which nothing is kept is a plain zero
  if (width <= RenderedDigits) {
    if (units >= RenderedLimit) units %= RenderedLimit;  // digits beyond the field are lost anyway
    const DigitChars digits = renderedDigits(units);
    const char* kept = digits.data() + (RenderedDigits - width);
    std::copy(kept, kept + width, out.begin());
    digitKept = std::any_of(kept, kept + width, [](char c) { return c != '0'; });
  } else {
    for (std::size_t i = width; i-- > 0; units /= 10) {
      const auto digit = static_cast<char>(units % 10);
      digitKept = digitKept || digit != 0;
      out[i] = static_cast<char>('0' + digit);
    }
  }
  if (signedUnits < 0 && digitKept) out.back() = static_cast<char>(out.back() + NegativeBit);
}

// The edit of a `shown` value too wide to render at once: digit by digit from the right.
void editByDivision(std::span<char> out, Amount shown, const AmountEdit& edit) {
  std::uint64_t units = static_cast<std::uint64_t>(shown.magnitude().units(edit.decimals));
  std::size_t pos = out.size();
  if (edit.sign == AmountEdit::Sign::Trailing) out[--pos] = shown.isNegative() ? '-' : ' ';
  for (int i = 0; i < edit.decimals; ++i, units /= 10)
    out[--pos] = static_cast<char>('0' + units % 10);
  if (edit.point) out[--pos] = '.';
  const std::size_t integerEnd = pos - static_cast<std::size_t>(edit.integerPositions);
  for (; pos > integerEnd && units != 0; units /= 10)
    out[--pos] = static_cast<char>('0' + units % 10);
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(integerEnd),
            out.begin() + static_cast<std::ptrdiff_t>(pos), ' ');
}

void editAmountInto(std::span<char> out, Amount value, const AmountEdit& edit) {
  const Amount shown = value.truncated(edit.decimals).keepIntegerDigits(edit.integerPositions);
  if (edit.blankWhenZero && shown.isZero()) {
    std::fill(out.begin(), out.end(), ' ');
    return;
  }
  const auto integers = static_cast<std::size_t>(edit.integerPositions);
  const auto decimals = static_cast<std::size_t>(edit.decimals);
  if (integers + decimals > RenderedDigits || edit.decimals > Amount::Scale)
    return editByDivision(out, shown, edit);
  // Below 10^(integers + decimals), so the rendered digits end with all that is shown: the
  // integer digits with the leading zeros (all of them for a zero integer part) as spaces, the
  // point, the decimals, the sign.
  const DigitChars digits =
      renderedDigits(static_cast<std::uint64_t>(shown.magnitude().units(edit.decimals)));
  const char* from = digits.data() + (RenderedDigits - integers - decimals);
  std::size_t pos = 0;
  for (; pos < integers && from[pos] == '0'; ++pos) out[pos] = ' ';
  for (; pos < integers; ++pos) out[pos] = from[pos];
  if (edit.point) out[pos++] = '.';
  for (std::size_t i = 0; i < decimals; ++i) out[pos++] = from[integers + i];
  if (edit.sign == AmountEdit::Sign::Trailing) out[pos] = shown.isNegative() ? '-' : ' ';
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
