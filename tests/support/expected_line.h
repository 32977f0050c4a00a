// An expected printed line: 80 columns of spaces with texts placed at columns counted from 1,
// written column by column from a paper layout, independently of the code's own tables.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace t4::testing {

class ExpectedLine {
 public:
  ExpectedLine() = default;
  explicit ExpectedLine(std::string line) : line_(std::move(line)) { line_.resize(80, ' '); }
  // Places `text` from `column` on; what runs past column 80 is cut off.
  ExpectedLine& at(int column, std::string_view text) {
    line_.replace(static_cast<std::size_t>(column - 1), text.size(), text);
    line_.resize(80, ' ');
    return *this;
  }
  const std::string& str() const { return line_; }
  operator std::string() const { return line_; }

 private:
  std::string line_ = std::string(80, ' ');
};

}  // namespace t4::testing
