#include "common/amount.h"

namespace t4 {

Amount readZoned(std::string_view digits, int decimals) {
  std::int64_t units = 0;
  for (char c : digits) units = units * 10 + (static_cast<unsigned char>(c) & 0x0F) % 10;
  const bool negative = !digits.empty() && (static_cast<unsigned char>(digits.back()) & 0x40);
  return Amount::fromUnits(negative ? -units : units, decimals);
}

void writeZoned(std::span<char> out, int decimals, Amount value) {
  std::int64_t units = value.units(decimals);
  const bool negative = units < 0;
  if (negative) units = -units;
  for (std::size_t i = out.size(); i-- > 0;) {
    out[i] = static_cast<char>('0' + units % 10);
    units /= 10;
  }
  if (negative && !out.empty() && value.units(decimals) % Amount::pow10(static_cast<int>(out.size())) != 0)
    out.back() = static_cast<char>(out.back() + 0x40);
}

std::string editAmount(Amount value, const AmountEdit& edit) {
  const Amount shown = value.truncated(edit.decimals).keepIntegerDigits(edit.integerPositions);
  std::string out;
  if (edit.blankWhenZero && shown.isZero()) return std::string(edit.width(), ' ');
  const std::int64_t units = shown.magnitude().units(edit.decimals);
  const std::int64_t scale = Amount::pow10(edit.decimals);
  const std::int64_t integerPart = units / scale;
  std::string integerText = integerPart == 0 ? std::string() : std::to_string(integerPart);
  out.append(edit.integerPositions - integerText.size(), ' ');
  out += integerText;
  if (edit.point) out += '.';
  std::string decimalText = std::to_string(units % scale + scale).substr(1);
  out += decimalText.substr(0, edit.decimals);
  if (edit.sign == AmountEdit::Sign::Trailing) out += shown.isNegative() ? '-' : ' ';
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
