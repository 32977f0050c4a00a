#include "csv/spreadsheet_forms.h"

#include <algorithm>
#include <array>
#include <optional>

#include "csv/csv_reader.h"
#include "text/spaces.h"

namespace t4::csv {
namespace {

struct Replacement {
  std::string_view from;  // UTF-8
  std::string_view to;
};
constexpr std::array TypographicForms{
    Replacement{"\xE2\x80\x98", "'"},    // left single quotation mark
    Replacement{"\xE2\x80\x99", "'"},    // right single quotation mark, the apostrophe
    Replacement{"\xE2\x80\x9C", "\""},   // left double quotation mark
    Replacement{"\xE2\x80\x9D", "\""},   // right double quotation mark
    Replacement{"\xE2\x80\x93", "-"},    // en dash
    Replacement{"\xE2\x80\x94", "-"},    // em dash
    Replacement{"\xE2\x80\xA6", "..."},  // horizontal ellipsis
    Replacement{"\xC2\xA0", " "},        // no-break space
    Replacement{"\xE2\x80\x87", " "},    // figure space
    Replacement{"\xE2\x80\xAF", " "},    // narrow no-break space
};

// The first bytes of the typographic forms' UTF-8.
constexpr std::string_view TypographicLeads = "\xC2\xE2";
// plainPunctuation looks only at places where a lead byte stands, so a form starting with another
// byte would never be replaced. This stops the build until the lead is added.
consteval bool everyFormStartsWithALead() {
  for (const Replacement& r : TypographicForms)
    if (TypographicLeads.find(r.from.front()) == std::string_view::npos) return false;
  return true;
}
static_assert(everyFormStartsWithALead());

constexpr char DollarSignCharacter = '$';

bool allDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `text` split at each occurrence of `separator`.
template <class Each>
void forEachPart(std::string_view text, std::string_view separator, Each each) {
  // Text without the separator, even empty text, gives one part. The separator must not be empty,
  // or `from` would never advance.
  for (std::size_t from = 0;;) {
    const std::size_t at = text.find(separator, from);
    each(text.substr(from, at == std::string_view::npos ? std::string_view::npos : at - from));
    if (at == std::string_view::npos) return;
    from = at + separator.size();
  }
}

// Digits in whole groups joined by `separator`: 1 to 3 digits, then 3 each.
std::optional<std::string> joinedGroups(std::string_view text, std::string_view separator) {
  std::string digits;
  bool whole = true;
  std::size_t groups = 0;
  forEachPart(text, separator, [&](std::string_view group) {
    // Only the first group may be short: "1,234" fits, while "12,34" and ",234" do not.
    const bool fits = groups == 0 ? group.size() >= 1 && group.size() <= 3 : group.size() == 3;
    whole = whole && fits && allDigits(group);
    digits += group;
    ++groups;
  });
  if (!whole || groups < 2) return std::nullopt;
  return digits;
}

// The spaces that separate digit groups, or an amount from its "$": a space, a no-break space,
// a narrow no-break space, a figure space.
constexpr std::array<std::string_view, 4> GroupSpaces{" ", "\xC2\xA0", "\xE2\x80\xAF",
                                                      "\xE2\x80\x87"};

bool holdsGroupSpace(std::string_view text) {
  return std::any_of(GroupSpaces.begin(), GroupSpaces.end(), [&](std::string_view space) {
    return text.find(space) != std::string_view::npos;
  });
}

// `text` without the group spaces at its start and end.
std::string_view withoutGroupSpaces(std::string_view text) {
  for (bool cut = true; cut;) {
    cut = false;
    for (const std::string_view space : GroupSpaces) {
      if (text.starts_with(space)) text.remove_prefix(space.size()), cut = true;
      if (text.ends_with(space)) text.remove_suffix(space.size()), cut = true;
    }
  }
  return text;
}

// The integer digits of an amount with its digit groups joined, when it has groups.
std::optional<std::string> ungrouped(std::string_view integer, char decimalMark) {
  static constexpr std::array<std::string_view, 5> PointMarkGroups{
      ",", GroupSpaces[0], GroupSpaces[1], GroupSpaces[2], GroupSpaces[3]};
  static constexpr std::array<std::string_view, 5> CommaMarkGroups{
      GroupSpaces[0], GroupSpaces[1], GroupSpaces[2], GroupSpaces[3], "."};
  const auto tryEach = [&](const auto& separators) -> std::optional<std::string> {
    for (const std::string_view separator : separators)
      if (integer.find(separator) != std::string_view::npos)
        return joinedGroups(integer, separator);
    return std::nullopt;
  };
  return decimalMark == '.' ? tryEach(PointMarkGroups) : tryEach(CommaMarkGroups);
}

// The dashes that stand alone for a zero in an accounting format: -, en dash, em dash.
constexpr std::array<std::string_view, 3> ZeroDashes{"-", "\xE2\x80\x93", "\xE2\x80\x94"};

// Whether an amount with no "$" after it, in a file not separated by semicolons, is written
// with a decimal comma: a comma and no point, the comma followed by one or two digits, or
// coming after digit groups of spaces.
bool writtenWithDecimalComma(std::string_view amount) {
  const std::size_t comma = amount.rfind(',');
  if (comma == std::string_view::npos || amount.find('.') != std::string_view::npos ||
      amount.find(',') != comma)
    return false;
  const std::string_view decimals = amount.substr(comma + 1);
  return (!decimals.empty() && decimals.size() <= 2 && allDigits(decimals)) ||
         holdsGroupSpace(amount.substr(0, comma));
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

PlainText plainPunctuation(std::string_view utf8) {
  PlainText out;
  out.text.reserve(utf8.size());
  for (std::size_t at = 0; at < utf8.size();) {
    // Every typographic form starts with one of these bytes: the rest is copied as it stands.
    const auto next =
        std::find_if(utf8.begin() + static_cast<std::ptrdiff_t>(at), utf8.end(),
                     [](char c) { return TypographicLeads.find(c) != std::string_view::npos; });
    const auto lead = static_cast<std::size_t>(next - utf8.begin());
    out.text.append(utf8.substr(at, lead - at));
    if (lead == utf8.size()) break;
    at = lead;
    const auto form =
        std::find_if(TypographicForms.begin(), TypographicForms.end(),
                     [&](const Replacement& r) { return utf8.substr(at).starts_with(r.from); });
    // A lead byte can also begin another character, such as the pound sign (C2 A3). That byte is
    // copied alone and the search goes on after it.
    if (form == TypographicForms.end()) {
      out.text += utf8[at++];
      continue;
    }
    out.text += form->to;
    out.changes |= Punctuation;
    at += form->from.size();
  }
  return out;
}

PlainText plainAmount(std::string_view text, char separator) {
  PlainText out{std::string(text)};
  std::string_view rest = text;
  if (rest.starts_with(DollarSignCharacter) && !withoutGroupSpaces(rest.substr(1)).empty()) {
    rest = withoutGroupSpaces(rest.substr(1));
    out = {std::string(rest), DollarSign};
  }
  const bool dollarAfter = out.changes == NoChange && rest.ends_with(DollarSignCharacter) &&
                           !withoutGroupSpaces(rest.substr(0, rest.size() - 1)).empty();
  if (dollarAfter) {
    rest = withoutGroupSpaces(rest.substr(0, rest.size() - 1));
    out = {std::string(rest), TrailingDollarSign};
  }
  if (std::find(ZeroDashes.begin(), ZeroDashes.end(), rest) != ZeroDashes.end())
    return {"0.00", AccountingZero};  // its "$" is part of the form
  std::string_view sign;
  if (rest.starts_with('-') || rest.starts_with('+')) {
    sign = rest.substr(0, 1);
    rest.remove_prefix(1);
  }
  const bool writtenComma = separator != Semicolon && (dollarAfter || writtenWithDecimalComma(rest));
  const char decimalMark = separator == Semicolon || writtenComma ? ',' : '.';
  const std::size_t mark = rest.find(decimalMark);
  const std::string_view integer = rest.substr(0, mark);
  const std::string_view decimals =
      mark == std::string_view::npos ? std::string_view{} : rest.substr(mark + 1);
  if (!allDigits(decimals)) return out;
  const std::optional<std::string> joined = ungrouped(integer, decimalMark);
  if (!joined && !allDigits(integer)) return out;
  unsigned changes = out.changes;
  if (joined) changes |= DigitGroups;
  if (mark != std::string_view::npos && decimalMark == ',')
    changes |= writtenComma ? WrittenDecimalComma : DecimalComma;
  if (changes == out.changes) return out;
  std::string plain = std::string(sign) + (joined ? *joined : std::string(integer));
  if (mark != std::string_view::npos) plain += "." + std::string(decimals);
  return {plain, changes};
}

PlainText plainSin(std::string_view text) {
  for (const std::string_view separator : {std::string_view(" "), std::string_view("-")}) {
    if (text.find(separator) == std::string_view::npos) continue;
    std::size_t groups = 0;
    forEachPart(text, separator, [&](std::string_view) { ++groups; });
    const std::optional<std::string> digits = joinedGroups(text, separator);
    // Three groups are required, not nine digits: "12 345 678" becomes "12345678", which the row
    // checker then warns about as a SIN that may have lost its leading zero.
    if (digits && groups == 3) return {*digits, SinGroups};
  }
  return {std::string(text)};
}

FlagSays flagSays(std::string_view text) {
  const std::string word = upperCase(trimmed(text));
  if (word.empty()) return FlagSays::Blank;
  for (const std::string_view yes : {"Y", "YES", "X", "1", "TRUE"})
    if (word == yes) return FlagSays::Yes;
  // "!" is what flagTyped gives for no, so it must read back as no.
  for (const std::string_view no : {"N", "NO", "0", "FALSE", "!"})
    if (word == no) return FlagSays::No;
  return FlagSays::Unknown;
}

PlainText flagTyped(std::string_view text) {
  const std::string_view given = trimmed(text);
  switch (flagSays(given)) {
    case FlagSays::Yes:
      // A single character such as "x" or "1" is typed as given; only a longer word becomes "Y"
      // and sets FlagWord.
      return given.size() == 1 ? PlainText{std::string(given)} : PlainText{"Y", FlagWord};
    case FlagSays::No:
      return {"!", given == "!" ? NoChange : FlagWord};
    case FlagSays::Blank:
    case FlagSays::Unknown:
      break;
  }
  return {std::string(given)};
}

}  // namespace t4::csv
