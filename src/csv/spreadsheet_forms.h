// What spreadsheets write into a CSV file, and the plain form the entry screen takes: the
// amounts with a dollar sign, digit groups or a decimal comma, a social insurance number in its
// digit groups, the words of a yes-or-no column, typographic punctuation. Each function gives
// the plain text and what it changed; text that is in no such form is given back as it stands,
// for the entry screen's own checks to judge.
#pragma once

#include <string>
#include <string_view>

namespace t4::csv {

// What a normalisation changed, one bit each.
enum Normalised : unsigned {
  NoChange = 0,
  DollarSign = 1u << 0,    // "$42500.00"
  DigitGroups = 1u << 1,   // "42,500.00", "42 500,00", "42.500,00"
  DecimalComma = 1u << 2,  // "7000,50" in a file separated by semicolons
  SinGroups = 1u << 3,     // "046 454 286", "046-454-286"
  Punctuation = 1u << 4,   // "O’Brien", "Smith – Jones", a no-break space
  FlagWord = 1u << 5,      // "YES", "TRUE", "N", "NO", "0", "FALSE" in an exemption flag
  TrailingDollarSign = 1u << 6,  // "44 572,34 $", "2850,00$"
  AccountingZero = 1u << 7,      // " $ -   ", "-", "–" alone: the zero of an accounting format
  WrittenDecimalComma = 1u << 8,  // "1,50", "44 572,34 $" in a file not separated by semicolons
};

struct PlainText {
  std::string text;
  unsigned changes = NoChange;  // bits of Normalised
};

// Typographic punctuation as its plain form: ’ and ‘ as ', “ and ” as ", – and — as -, … as
// ..., a no-break space (U+00A0, U+2007, U+202F) as a space.
PlainText plainPunctuation(std::string_view utf8);

// An amount (without spaces around it) as the entry screen takes it: a "$" before or after it
// taken off (with the spaces between), digit groups joined, a decimal comma made a point, and
// a dash alone (the zero of an accounting format) made 0.00. The decimal mark is the comma in a
// file whose fields are separated by semicolons, and in an amount written in French-Canadian
// form: with a "$" after it, or with a comma and no point where the comma is followed by one or
// two digits (never a digit group) or comes after digit groups of spaces; else the point. The
// digit groups are separated by commas or spaces where the point is the decimal mark, and by
// spaces or points where the comma is (a space may be a no-break, narrow no-break or figure
// space). Groups must be whole (1 to 3 digits, then 3 each), or the text stands as it is.
PlainText plainAmount(std::string_view text, char separator);

// A social insurance number given in three digit groups separated by spaces or dashes
// ("046 454 286"), as its digits; anything else as it stands.
PlainText plainSin(std::string_view text);

// What an exemption flag column says (spaces around it do not count, nor does case).
enum class FlagSays {
  Blank,    // empty: nothing typed
  Yes,      // Y, YES, X, 1, TRUE: the T4 is exempt
  No,       // N, NO, 0, FALSE, or the screen's own "!": not exempt
  Unknown,  // anything else
};
FlagSays flagSays(std::string_view text);
// What is typed into the one-character flag field for `text`: a one-character yes as it is, a
// word for yes as "Y", a no as "!" (which clears the flag, as on the screen); with FlagWord set
// when a word was read.
PlainText flagTyped(std::string_view text);

}  // namespace t4::csv
