// Expected printed lines of the error check report, placed column by column from the report's
// layout as written down for the operator, independently of the code's own tables.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace t4::testing {

// An 80-column line of spaces with texts placed at columns counted from 1.
class Expected {
 public:
  Expected() = default;
  explicit Expected(std::string line) : line_(std::move(line)) { line_.resize(80, ' '); }
  Expected& at(int column, std::string_view text) {
    line_.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    return *this;
  }
  const std::string& str() const { return line_; }
  operator std::string() const { return line_; }

 private:
  std::string line_ = std::string(80, ' ');
};

// The bytes a printed line reaches the printer as: the paper movement, 80 characters, CR.
inline std::string printed(char advance, const std::string& line) {
  const std::string_view movement = advance == '1' ? "\f" : advance == '0' ? "\n\n" : "\n";
  return std::string(movement) + line + "\r";
}

// The five heading lines of page `page` as "  n" in columns 78 to 80.
inline std::string headingBytes(std::string_view date, std::string_view page) {
  return printed(
             '1',
             Expected().at(26, "T4  Error Check Report").at(61, date).at(74, "Page").at(78, page)) +
         printed('0', Expected().at(71, "Missing").at(80, "E")) +
         printed(' ', Expected()
                          .at(4, "Employee")
                          .at(29, "Income")
                          .at(57, "UIC")
                          .at(66, "CPP")
                          .at(72, "A")
                          .at(75, "P")
                          .at(78, "S")
                          .at(80, "r")) +
         printed(' ', Expected()
                          .at(2, "Key")
                          .at(7, "Name")
                          .at(19, "Gross")
                          .at(31, "Tax")
                          .at(39, "UIC")
                          .at(47, "CPP")
                          .at(54, "Insured")
                          .at(63, "Pensnble")
                          .at(72, "d")
                          .at(75, "c")
                          .at(78, "I")
                          .at(80, "r")) +
         printed(' ', Expected().at(72, "d").at(75, "d").at(78, "N").at(80, "s"));
}

// The legend, maximums and rate lines that close every report, each after a blank line.
inline std::string closingReferenceBytes() {
  return printed('0', Expected()
                          .at(1, " Errs column:   * - serious errors found,    M - minor errors")
                          .at(80, "^")) +
         printed('0', Expected().at(1, "  Maximums").at(35, " 1107.60").at(43, "  696.00")) +
         printed('0', Expected().at(1, "   UIC Rate").at(35, "   .0300"));
}

// Control bytes spelled out, one printed line per text line, for readable failures.
inline std::string readable(std::string_view bytes) {
  std::string out;
  for (char c : bytes) {
    if (c == '\f')
      out += "<FF>";
    else if (c == '\n')
      out += "<LF>";
    else if (c == '\r')
      out += "<CR>\n";
    else
      out += c;
  }
  return out;
}

}  // namespace t4::testing
