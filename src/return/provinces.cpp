/*
 * Recognizes a province in free text and splits the last line of an address into city, province
 * and post code. Both public functions rest on one comparison: the text is folded to plain
 * capitals with single spaces, then looked up among the codes and the written forms. The line
 * reader cuts the line into words, takes a post code off the end, then offers the remaining last
 * words to that lookup. Nothing is kept between calls.
 */
#include "return/provinces.h"

#include <algorithm>
#include <vector>

#include "text/utf8.h"

namespace t4::employer_return {
namespace {

// Bounds the words tried as a province, so a form of more than 4 words added to the table would
// not be found at the end of an address line.
constexpr std::size_t LongestFormWords = 4;  // "NEWFOUNDLAND AND LABRADOR" has 3

bool isBlank(char32_t c) {
  return c == ' ' || c == '\t' || c == 0xA0;
}

// A letter in capitals without its accent: the forms are compared so.
char32_t plainCapital(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  // 0xF7 is the division sign, not a letter. An é (0xE9) becomes 0xC9 here and then E below.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) c -= 0x20;  // Latin-1 small letters to capitals
  if (c >= 0xC0 && c <= 0xC5) return 'A';
  if (c == 0xC7) return 'C';
  if (c >= 0xC8 && c <= 0xCB) return 'E';
  if (c >= 0xCC && c <= 0xCF) return 'I';
  if (c >= 0xD2 && c <= 0xD6) return 'O';
  if (c >= 0xD9 && c <= 0xDC) return 'U';
  return c;
}

// `text` as the forms are written: capitals, no accents, one space between words, none at the
// ends; "" when it is not UTF-8.
std::string folded(std::string_view text) {
  std::string out;
  bool blank = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::optional<char32_t> c = decodeUtf8(text, at);
    if (!c) return {};
    if (isBlank(*c)) {
      // A blank is only remembered, and written once another character follows: leading and
      // trailing blanks vanish and a run becomes one space.
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    appendUtf8(out, plainCapital(*c));
  }
  return out;
}

// A post code of the form A9A 9A9, in one word or two.
bool isLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool isDigitChar(char c) {
  return c >= '0' && c <= '9';
}
bool postCodeHalf(std::string_view text, bool first) {
  if (text.size() != 3) return false;
  return first ? isLetter(text[0]) && isDigitChar(text[1]) && isLetter(text[2])
               : isDigitChar(text[0]) && isLetter(text[1]) && isDigitChar(text[2]);
}

struct Word {
  std::size_t start;  // byte offset in the line
  std::string_view text;
};

std::vector<Word> wordsOf(std::string_view line) {
  std::vector<Word> words;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == ',')) ++at;
    const std::size_t start = at;
    while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != ',') ++at;
    if (at > start) words.push_back({start, line.substr(start, at - start)});
  }
  return words;
}

std::string_view withoutTrailingParts(std::string_view text) {
  const std::size_t end = text.find_last_not_of(" \t,");
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

// Points are kept in the comparison: "Ont." matches, "Ont" does not. The view returned points into
// the constant tables, not into `text`.
std::optional<std::string_view> provinceCode(std::string_view text) {
  const std::string form = folded(text);
  if (form.empty()) return std::nullopt;
  for (std::string_view code : ProvinceCodes)
    if (form == code) return code;
  for (const ProvinceForm& known : ProvinceForms)
    if (form == known.written) return known.code;
  return std::nullopt;
}

std::optional<CityLine> readCityLine(std::string_view line) {
  std::vector<Word> words = wordsOf(line);
  CityLine read;
  const std::size_t count = words.size();
  if (count >= 2 && postCodeHalf(words[count - 2].text, true) &&
      postCodeHalf(words[count - 1].text, false)) {
    read.postCode = std::string(words[count - 2].text) + " " + std::string(words[count - 1].text);
    words.resize(count - 2);
  } else if (count >= 1 && words.back().text.size() == 6 &&
             postCodeHalf(words.back().text.substr(0, 3), true) &&
             postCodeHalf(words.back().text.substr(3), false)) {
    // "N0B3M1" becomes "N0B 3M1"; letters keep the case they were typed in.
    read.postCode = std::string(words.back().text.substr(0, 3)) + " " +
                    std::string(words.back().text.substr(3));
    words.pop_back();
  }
  // With no words left, as after a lone post code, the loop is not entered and the answer is
  // nullopt.
  for (std::size_t taken = std::min(LongestFormWords, words.size()); taken >= 1; --taken) {
    const Word& first = words[words.size() - taken];
    const Word& last = words.back();
    const std::string_view province =
        line.substr(first.start, last.start + last.text.size() - first.start);
    // Words are split at commas too, so a slice can span one. In "Pinecrest, Ont." the two-word
    // slice is passed over, then "Ont." gives ON and the city is trimmed to "Pinecrest".
    if (province.find(',') != std::string_view::npos) continue;
    if (const std::optional<std::string_view> code = provinceCode(province)) {
      read.province = *code;
      read.city = std::string(withoutTrailingParts(line.substr(0, first.start)));
      const std::size_t lead = read.city.find_first_not_of(" \t");
      read.city.erase(0, lead == std::string::npos ? read.city.size() : lead);
      return read;
    }
  }
  return std::nullopt;
}

}  // namespace t4::employer_return
