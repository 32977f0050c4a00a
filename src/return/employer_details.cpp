/*
 * Checks, normalizes, reads and writes the employer's details, which are kept as "name = value"
 * lines in a small text file. Reading goes from the opened file through a size limit to a line
 * reader that collects every problem before it rejects the file, so the user sees them all at
 * once. A value is checked first as text (UTF-8, printable in code page 437, length) and then by
 * the form of its detail. Storing a value normalizes it but does not check it, so callers that
 * take input must ask for its problem first. The table of details drives the checks, the names in
 * messages and the order in which the file is written.
 */
#include "return/employer_details.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "options/program_names.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/files/private_folder.h"
#include "text/cp437.h"
#include "text/shown.h"
#include "text/utf8.h"

namespace t4::employer_return {
namespace {

constexpr std::string_view Blanks = " \t";
constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
constexpr char CommentMark = '#';
constexpr char Separator = '=';
constexpr std::size_t ShownLength = 40;  // characters of a value that a message shows

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(Blanks);
  if (first == std::string_view::npos) return {};
  // The last character that is not a blank exists here, since a first one was found; " a b " gives
  // "a b", with the inner blank kept.
  return text.substr(first, text.find_last_not_of(Blanks) - first + 1);
}

// Covers the codes below 0x20, DEL and the range 0x80 to 0x9F, which Unicode also reserves for
// controls. The no-break space, 0xA0, is the first code after them and passes.
bool isControl(char32_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0);
}

// Code page 437 prints its codes 1-31 and 127 as pictures on the screen; on the printer they
// are control codes.
bool isControlPicture(unsigned char code) {
  return code < 0x20 || code == 0x7F;
}

std::string quotedCharacter(char32_t c) {
  std::string text = "\"";
  appendUtf8(text, c);
  return text + "\"";
}

// Changes only the ASCII letters, whatever the locale, so the bytes of accented letters in UTF-8
// text stay whole.
std::string asUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string provinceList() {
  std::string list;
  for (std::string_view code : ProvinceCodes) list += (list.empty() ? "" : " ") + std::string(code);
  return list;
}

// A business number's characters without the blanks and dashes it may be typed with.
std::string withoutSeparators(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != ' ' && c != '-') out += c;
  return out;
}

bool allDigits(std::string_view text) {
  // An empty text is refused explicitly, because all_of answers true for an empty range.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return isDigit(c); });
}

// The check of a social insurance number's ninth digit, which a business number's nine digits
// pass too: every second digit doubled (its digits added), the sum a multiple of 10.
bool ninthDigitHolds(std::string_view nine) {
  // Expects digits only, since each character has '0' subtracted from it. For 123456782 the digits
  // at even positions give 1+3+5+7+2 = 18, the others doubled give 4+8+3+7 = 22, and the sum of 40
  // passes.
  int sum = 0;
  for (std::size_t k = 0; k < nine.size(); ++k) {
    const int digit = nine[k] - '0';
    const int doubled = 2 * digit;
    // The digits of the doubled value are added: 8 doubled is 16 and counts as 1 + 6 = 7.
    sum += k % 2 == 0 ? digit : doubled / 10 + doubled % 10;
  }
  return sum % 10 == 0;
}

constexpr std::size_t BnRootDigits = 9;
constexpr std::string_view BnProgram = "RP";
constexpr std::size_t BnAccountDigits = 4;

std::string businessNumberProblem(std::string_view value) {
  const std::string bn = asUpper(withoutSeparators(value));
  const std::string_view text(bn);
  // The total of 15 characters is tested first, so that the substr calls after it start within the
  // text. Separators are gone and letters are upper case by now, so "12345 6782-rp0001" passes as
  // 123456782RP0001.
  if (text.size() != BnRootDigits + BnProgram.size() + BnAccountDigits ||
      !allDigits(text.substr(0, BnRootDigits)) ||
      text.substr(BnRootDigits, BnProgram.size()) != BnProgram ||
      !allDigits(text.substr(BnRootDigits + BnProgram.size())))
    return "is not a business number of the payroll program: 9 digits, RP and 4 digits, such "
           "as 123456782RP0001";
  // Comes after the test for digits, which the sum depends on.
  if (!ninthDigitHolds(text.substr(0, BnRootDigits)))
    return "is not a business number: the check digit of its first 9 digits does not hold";
  return {};
}

std::string emailProblem(std::string_view value) {
  const std::size_t at = value.find('@');
  const bool blank = value.find_first_of(" \t") != std::string_view::npos;
  if (at == std::string_view::npos || at == 0 || value.find('@', at + 1) != std::string_view::npos ||
      value.find('.', at + 2) == std::string_view::npos || value.back() == '.' || blank)
    return "is not an e-mail address such as payroll@example.ca";
  return {};
}

// Answers an empty string when the value fits the form of its detail, otherwise the end of a
// sentence that the caller starts with the name and the value. Expects a value that has passed the
// text check.
std::string formProblem(const DetailDef& def, std::string_view value) {
  switch (def.form) {
    case DetailForm::Text:
      return {};
    case DetailForm::Province:
      if (provinceCode(value)) return {};
      return "is not a province or territory of 1992: one of " + provinceList() +
             " (Newfoundland is NF), a form such as Ont., B.C. or P.E.I., or the full name";
    case DetailForm::Rate: {
      const std::optional<Amount> rate = parseRate(value);
      if (!rate) return "is not a decimal number such as 1.4 (at most 4 decimals)";
      // A number that can be read but is out of range gets a message of its own: 5.2 is told the
      // limits, while "abc" is told that it is not a number. The full rate itself is accepted.
      if (rate->isZero() || *rate > DefaultUicRate)
        return "is not a rate above 0 and at most 1.4 (the full rate of 1992; a reduced rate "
               "is lower)";
      return {};
    }
    case DetailForm::Phone:
      if (phoneParts(value)) return {};
      return "is not a telephone number of an area code and 7 digits, such as 905-555-0100";
    case DetailForm::BusinessNumber:
      return businessNumberProblem(value);
    case DetailForm::Digits:
      if (allDigits(value)) return {};
      return "is not a number of digits only";
    case DetailForm::Email:
      return emailProblem(value);
    case DetailForm::Language:
      if (value == "E" || value == "e" || value == "F" || value == "f") return {};
      return "is not E (English) or F (French)";
  }
  return {};
}

// What is wrong with `value` as text of `def`: its characters and its length.
std::string textProblem(const DetailDef& def, std::string_view value) {
  std::size_t characters = 0;
  // Decoding moves `at` past each character, and the count goes up once for each, so the length
  // limit is in characters and not in bytes: "é" is two bytes but counts as one.
  for (std::size_t at = 0; at < value.size(); ++characters) {
    const std::size_t from = at;
    const std::optional<char32_t> c = decodeUtf8(value, at);
    if (!c) return "is not UTF-8 text";
    // Tested before the conversion to the printer's set, so a control character is reported as
    // one; its bytes are shown through shownText rather than put raw into the message.
    if (isControl(*c))
      return "holds the control character " + shownText(value.substr(from, at - from));
    const std::optional<unsigned char> code = unicodeToCp437(*c);
    if (!code)
      return "holds " + quotedCharacter(*c) +
             ", which the printer's character set (code page 437) does not have";
    // A character that is no control in Unicode, such as a smiling face, can still have a code
    // below 32 in the printer's set, so the converted code needs its own test.
    if (isControlPicture(*code))
      return "holds " + quotedCharacter(*c) + ", which would reach the printer as a control code";
  }
  if (characters > def.longest)
    return "is " + std::to_string(characters) + " characters long: at most " +
           std::to_string(def.longest);
  return {};
}

std::string known() {
  std::string list;
  for (const DetailDef& def : DetailDefs) list += (list.empty() ? "" : ", ") + std::string(def.key);
  return list;
}

// The detail a file line names: case ignored, "_" for "-".
const DetailDef* detailNamed(std::string_view name) {
  std::string key;
  // Folds the ASCII capitals and underscores before the lookup, so the keys of the table have to
  // be in lower case with dashes to be found.
  for (char c : name) key += c == '_' ? '-' : (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
  for (const DetailDef& def : DetailDefs)
    if (def.key == key) return &def;
  return nullptr;
}

// Each line of `text` with its number from 1, without its line end (LF or CR LF).
template <class Each>
void forEachLine(std::string_view text, Each each) {
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // The trimming of lines removes only spaces and tabs, so a CR left here would end up in the
    // value and be refused as a control character.
    if (line.ends_with('\r')) line.remove_suffix(1);
    each(++number, line);
  }
}

// The lines of an employer's details file, read one at a time: a blank line or a comment gives
// nothing; any other is "name = value", with a known name that no line before gave, and a value
// that the detail may hold (an empty one leaves the detail unset). A line that is not so gives
// its problem, with its number, and nothing else.
class DetailsLines {
 public:
  explicit DetailsLines(std::string_view shownName) : shownName_(shownName) {}

  void read(std::size_t number, std::string_view line) {
    const std::string_view content = trimmed(line);
    if (content.empty() || content.front() == CommentMark) return;
    // The first "=" splits the line, so a value may itself hold one.
    const std::size_t equals = content.find(Separator);
    if (equals == std::string_view::npos) {
      problem(number, "\"" + shownText(content) + "\" is not a \"name = value\" line");
      return;
    }
    // The name is looked up and recorded even when the value is empty, so an unknown or repeated
    // name is reported in that case too.
    const DetailDef* def = namedOnce(number, trimmed(content.substr(0, equals)));
    const std::string_view value = trimmed(content.substr(equals + 1));
    if (def != nullptr && !value.empty() && taken(number, *def, value))
      details_.set(def->detail, value);
  }

  // The details the lines gave. Throws DetailsFileRejected with every problem, when there is
  // one.
  EmployerDetails details() {
    // To be called once, after the last line has been read, since throwing moves the collected
    // problems out.
    if (!problems_.empty()) throw DetailsFileRejected(std::move(problems_));
    return details_;
  }

 private:
  // The detail that `name` names, when no line before named it; none, with the problem told,
  // for a name that is no detail's or one given twice.
  const DetailDef* namedOnce(std::size_t number, std::string_view name) {
    const DetailDef* def = detailNamed(name);
    if (def == nullptr) {
      problem(number, "unknown name \"" + shownText(name) + "\" (the names are " + known() + ")");
      return nullptr;
    }
    // A reference into the table, so that the assignment below records the line. Zero can mean
    // "not yet given" because line numbers start at 1.
    std::size_t& seen = lineOf_[static_cast<std::size_t>(def->detail)];
    if (seen != 0) {
      problem(number, std::string(def->key) + " is given twice (first on line " +
                          std::to_string(seen) + ")");
      return nullptr;
    }
    // Recorded before the value is checked: a second line for the same detail is reported as a
    // repeat even when the first had an empty or refused value.
    seen = number;
    return def;
  }
  // Whether the detail may hold `value`; when not, the problem told.
  bool taken(std::size_t number, const DetailDef& def, std::string_view value) {
    std::string wrong = problemWith(def.detail, value);
    // Only the phone form is forgiven: a number that also fails the text check keeps its problem.
    // An accepted one without the parts is stored as it was written, because normalForm returns
    // what it cannot split unchanged.
    if (def.detail == Detail::Phone && !wrong.empty() && textProblem(def, value).empty())
      wrong.clear();  // a telephone number kept before it had to have its parts
    if (wrong.empty()) return true;
    problem(number, std::string(def.key) + " \"" + shownText(value) + "\" " + wrong);
    return false;
  }
  void problem(std::size_t number, const std::string& what) {
    // Gives "file:line: what", the usual shape of a message about a place in a text file.
    problems_.push_back(std::string(shownName_) + ":" + std::to_string(number) + ": " + what);
  }

  std::string_view shownName_;
  EmployerDetails details_;
  std::vector<std::string> problems_;
  std::size_t lineOf_[DetailCount] = {};  // the line that gave each detail, or 0
};

}  // namespace

void EmployerDetails::set(Detail detail, std::string_view value) {
  // Replaces any earlier value. Nothing is refused here; a value that does not fit its form is
  // stored as normalForm hands it back.
  values_[static_cast<std::size_t>(detail)] = normalForm(detail, value);
}

std::vector<std::string> EmployerDetails::addressLines() const {
  std::vector<std::string> lines;
  for (std::size_t k = 0; k < AddressLines; ++k) {
    const std::string& line =
        get(static_cast<Detail>(static_cast<std::size_t>(Detail::Address1) + k));
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

Amount EmployerDetails::uicRate() const {
  if (!has(Detail::UicRate)) return DefaultUicRate;
  // The full rate stands in both when no rate is set and when the stored text cannot be read as
  // one, since storing does not check it.
  return parseRate(get(Detail::UicRate)).value_or(DefaultUicRate);
}

bool EmployerDetails::empty() const {
  return std::all_of(std::begin(values_), std::end(values_),
                     [](const std::string& v) { return v.empty(); });
}

// Takes the digits out of the text and lets spaces, dashes, points and parentheses stand between
// them. "+1 (905) 555-0100" gives 19055550100, loses the leading 1 and becomes area code 905 and
// number 555-0100. Any other character gives none, as does any other count of digits.
std::optional<PhoneParts> phoneParts(std::string_view text) {
  constexpr std::size_t Digits = 10;
  std::string digits;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    if (isDigit(c))
      digits += c;
    else if (c == '+' ? !digits.empty() : std::string_view(" -.()").find(c) == std::string_view::npos)
      return std::nullopt;
  }
  // The leading 1 is taken as the country code only when there are eleven digits; a ten-digit
  // number that starts with 1 keeps it.
  if (digits.size() == Digits + 1 && digits.front() == '1') digits.erase(0, 1);
  if (digits.size() != Digits) return std::nullopt;
  return PhoneParts{digits.substr(0, 3), digits.substr(3, 3) + "-" + digits.substr(6)};
}

std::string problemWith(Detail detail, std::string_view value) {
  const DetailDef& def = defOf(detail);
  // The text check goes first, so the form checks and their messages deal only with valid,
  // printable UTF-8 of an allowed length.
  if (std::string problem = textProblem(def, value); !problem.empty()) return problem;
  return formProblem(def, value);
}

// The one spelling in which a value is kept, so that "(905) 555 0100" and "905.555.0100" are both
// stored as 905-555-0100. It takes any value: what cannot be read in its form comes back as given,
// or merely in upper case for a province.
std::string normalForm(Detail detail, std::string_view value) {
  switch (defOf(detail).form) {
    case DetailForm::Text:
      return std::string(value);
    case DetailForm::Province:
      if (const std::optional<std::string_view> code = provinceCode(value))
        return std::string(*code);
      return asUpper(value);
    case DetailForm::Rate:
      if (const std::optional<Amount> rate = parseRate(value)) return rateText(*rate);
      return std::string(value);
    case DetailForm::Phone:
      if (const std::optional<PhoneParts> parts = phoneParts(value))
        return parts->areaCode + "-" + parts->number;
      return std::string(value);
    case DetailForm::BusinessNumber:
      // Drops the blanks and dashes and raises the letters, the same steps the check takes, so
      // what is stored is the text that was checked.
      return asUpper(withoutSeparators(value));
    case DetailForm::Language:
      return asUpper(value);
    case DetailForm::Digits:
    case DetailForm::Email:
      return std::string(value);
  }
  return std::string(value);
}

std::optional<Amount> parseDecimal(std::string_view text, std::size_t longestWhole,
                                   int mostDecimals) {
  const std::size_t point = text.find('.');
  // Without a point `point` is npos, and substr then gives the whole text.
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  const auto digits = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return isDigit(c); });
  };
  // At least one digit is needed before a point and, if there is a point, after it, so ".5" and
  // "1." are refused. A sign is refused as well, which keeps the result from being negative. The
  // limit on whole digits also bounds the size of the number built below, so callers must choose
  // one that fits 64 bits together with the decimals.
  if (whole.empty() || whole.size() > longestWhole || !digits(whole) || !digits(fraction) ||
      fraction.size() > static_cast<std::size_t>(mostDecimals) ||
      (point != std::string_view::npos && fraction.empty()))
    return std::nullopt;
  std::int64_t units = 0;
  for (char c : whole) units = units * 10 + (c - '0');
  // Pads the fraction with zeros to the full number of decimals: "1.4" with four decimals becomes
  // 14000 units.
  for (std::size_t k = 0; k < static_cast<std::size_t>(mostDecimals); ++k)
    units = units * 10 + (k < fraction.size() ? fraction[k] - '0' : 0);
  return Amount::fromUnits(units, mostDecimals);
}

std::optional<Amount> parseRate(std::string_view text) {
  constexpr std::size_t LongestWhole = 4;  // a rate above 1.4 is read, and refused as such
  return parseDecimal(text, LongestWhole, RateDecimals);
}

std::string rateText(Amount rate) {
  // Trailing zeros go, except the one right after the point: 1.4000 becomes "1.4" and 1.0000
  // becomes "1.0". The loop relies on the text having a point to stop at.
  std::string text = plainAmount(rate, RateDecimals);
  while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
  return text;
}

std::string shownText(std::string_view text) {
  return shownUtf8(text, ShownLength);
}

// The first problem serves as what(). The base class is initialized before the member, so the text
// is copied from the list before the list is moved away.
DetailsFileRejected::DetailsFileRejected(std::vector<std::string> problems)
    : std::runtime_error(problems.empty() ? std::string() : problems.front()),
      problems_(std::move(problems)) {}

EmployerDetails parseDetails(std::string_view text, std::string_view shownName) {
  // A byte order mark, which some editors put at the start of a file, would otherwise become part
  // of the first line and spoil its name or its comment mark.
  if (text.starts_with(ByteOrderMark)) text.remove_prefix(ByteOrderMark.size());
  DetailsLines lines(shownName);
  forEachLine(text, [&](std::size_t number, std::string_view line) { lines.read(number, line); });
  return lines.details();
}

// Writes what parseDetails reads back: the heading lines start with the comment mark, and details
// that are not set get no line.
std::string detailsText(const EmployerDetails& details, char drive) {
  std::string text = std::string("# The employer's details of drive ") + drive +
                     ", for the T4 Summary and the employee copies of " +
                     std::string(program_names::Return) +
                     ".\n# One \"name = value\" a line; `" + std::string(program_names::Return) +
                     " employer --drive " + drive + "` shows and changes them.\n";
  for (const DetailDef& def : DetailDefs)
    if (details.has(def.detail))
      text += std::string(def.key) + " = " + details.get(def.detail) + "\n";
  return text;
}

std::optional<EmployerDetails> readDetailsFile(const std::filesystem::path& path) {
  const std::string name = path.string();
  // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO, so that the test
  // below gets to refuse it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    // A missing file is no error: it means that no details have been kept yet, and the caller gets
    // none. Any other cause is thrown.
    if (errno == ENOENT) return std::nullopt;
    throw FileServiceFailure("cannot read the employer's details " + name + ": " +
                             std::strerror(errno));
  }
  const auto tooLarge = [&] {
    return DetailsFileRejected({name + ": larger than an employer's details file can be (" +
                                std::to_string(LargestDetailsFile / 1024) + " KiB)"});
  };
  struct stat status {};
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  // The size is looked at only for a regular file, where it means something, and a file that is
  // too large is refused before any of it is read.
  if (!regular || static_cast<std::size_t>(status.st_size) > LargestDetailsFile) {
    ::close(fd);
    if (regular) throw tooLarge();
    throw DetailsFileRejected({name + ": not a regular file"});
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before it gave anything, so it is simply tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // Saved first, because close may change errno before the message is made.
      const int error = errno;
      ::close(fd);
      throw FileServiceFailure("cannot read the employer's details " + name + ": " +
                               std::strerror(error));
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > LargestDetailsFile) break;  // grew while it was read
  }
  ::close(fd);
  // Tested again because the loop also ends when the file has outgrown the limit since its size
  // was taken; at that point at most one buffer more than the limit is in memory.
  if (text.size() > LargestDetailsFile) throw tooLarge();
  return parseDetails(text, name);
}

void writeDetailsFile(const std::filesystem::path& path, const EmployerDetails& details,
                      char drive) {
  // The folder comes first, since the file is written inside it.
  files::makePrivateFolder(path.parent_path(), "the folder of drive " + std::string(1, drive));
  // The drive's own file, beside its T4 information file: the one output that may be there.
  files::OutputRules rules;
  rules.driveOwnFile = path;
  files::OutputFile out(path, "the employer's details", rules);
  if (!out.write(detailsText(details, drive))) out.commit();  // reports the write's cause
  out.commit();
}

std::vector<Detail> missingDetails(const EmployerDetails& details, std::span<const Detail> needed) {
  std::vector<Detail> missing;
  // Keeps the order of `needed`, so the caller decides in which order the missing details are
  // named.
  for (Detail detail : needed)
    if (!details.has(detail)) missing.push_back(detail);
  return missing;
}

}  // namespace t4::employer_return
