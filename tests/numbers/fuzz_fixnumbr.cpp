// libFuzzer target for FIXNUMBR. Input: three format characters, then the typed text (up to 17
// characters). Beyond the sanitizers' own findings it checks what a caller relies on:
// - a usable result (ResultFlag blank) holds 14 digit characters in the signed form, fits the
//   format, and its display is exactly the value edited afresh;
// - the only change to AmountText is a sign character turned into a blank.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "numbers/fixnumbr.h"

namespace {

using namespace t4;

constexpr std::size_t FormatWidth = 3;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

void fail(const char* what, const NumberFixBlock& block) {
  std::fprintf(stderr, "FIXNUMBR invariant broken: %s\nblock: [%.*s]\n", what,
               static_cast<int>(block.view().size()), block.view().data());
  std::abort();
}

// The decimals the call worked with: non-digit formats and "000" mean "104".
int decimalsUsed(std::string_view format) {
  for (char c : format)
    if (!isDigit(c)) return 4;
  return format == "000" ? 4 : format[2] - '0';
}
int integersUsed(std::string_view format) {
  for (char c : format)
    if (!isDigit(c)) return 10;
  return format == "000" ? 10 : (format[0] - '0') * 10 + (format[1] - '0');
}

// The display form rebuilt from the digits alone: 10 integer positions with leading zeros as
// blanks, ".", the shown decimals, the sign position, blanks to 16; a zero is all blanks.
std::string reEdit(std::string_view digits, bool negative, int decimals) {
  if (digits.find_first_not_of('0') == std::string_view::npos) return std::string(16, ' ');
  const int shown = decimals == 2 || decimals == 3 ? decimals : 4;
  std::string integer(digits.substr(0, 10));
  const std::size_t first = integer.find_first_not_of('0');
  for (std::size_t i = 0; i < integer.size() && i < first; ++i) integer[i] = ' ';
  std::string out = integer + "." + std::string(digits.substr(10, shown)) + (negative ? "-" : " ");
  out.resize(16, ' ');
  return out;
}

void checkText(std::string_view before, std::string_view after, const NumberFixBlock& block) {
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const bool sign = before[i] == '+' || before[i] == '-' || before[i] == '(' || before[i] == ')';
    if (!sign || after[i] != ' ') fail("AmountText changed other than a sign blanked", block);
  }
}

void checkUsable(const NumberFixBlock& block, std::string_view format, bool blankText) {
  const std::string_view digits = block.get(number_fix::AmountDigits);
  if (blankText) {
    if (digits != "00000000000000" || block.get(number_fix::EditedAmount) != "          .     ")
      fail("blank text is not the blank zero", block);
    return;
  }
  for (std::size_t i = 0; i + 1 < digits.size(); ++i)
    if (!isDigit(digits[i])) fail("AmountDigits not digits", block);
  const char last = digits.back();
  const bool negative = last >= 0x70 && last <= 0x79;
  if (!isDigit(last) && !negative) fail("last digit neither plain nor signed", block);
  std::string plain(digits);
  plain.back() = static_cast<char>('0' + (last & 0x0F));

  const char sign = block[number_fix::SignCharacter.offset];
  if (std::string_view(" -+()").find(sign) == std::string_view::npos) fail("sign", block);
  const bool zero = plain.find_first_not_of('0') == std::string::npos;
  if (negative != (sign == '-' && !zero)) fail("sign of the value", block);
  if (zero && negative) fail("negative zero", block);

  const int decimals = decimalsUsed(format);
  const int integers = integersUsed(format);
  if (plain.find_first_not_of('0') < static_cast<std::size_t>(10 - integers))
    fail("more integer digits than allowed", block);
  if (plain.substr(10 + decimals).find_first_not_of('0') != std::string::npos)
    fail("more decimals than allowed", block);
  if (block.get(number_fix::EditedAmount) != reEdit(plain, negative, decimals))
    fail("EditedAmount disagrees with AmountDigits", block);
  if (block.get(number_fix::Format) != "000") fail("format not reset", block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < FormatWidth) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view format = input.substr(0, FormatWidth);
  const std::string_view typed = input.substr(FormatWidth, number_fix::AmountText.width);

  NumberFixBlock block;
  block.set(number_fix::AmountText, typed);
  block.set(number_fix::Format, format);
  const std::string textBefore = block.text(number_fix::AmountText);
  const bool blankText = block.isSpaces(number_fix::AmountText);

  FIXNUMBR(block);

  checkText(textBefore, block.get(number_fix::AmountText), block);
  const char flag = block[number_fix::ResultFlag.offset];
  if (flag != ' ' && flag != '*' && flag != 'S') fail("ResultFlag", block);
  if (flag == ' ') checkUsable(block, format, blankText);
  return 0;
}
