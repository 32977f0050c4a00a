// The progress line of a long run, on a terminal: "PROGRAM: WHAT", each over the last, wiped
// before anything else is written there and when the line goes.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace t4::tools {

class ProgressLine {
 public:
  // `terminal` shows the line (none: nothing is shown); `width` columns are wiped.
  ProgressLine(std::FILE* terminal, std::string_view program, int width)
      : terminal_(terminal), program_(program), width_(width) {}
  ~ProgressLine() { clear(); }
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Shows "PROGRAM: WHAT" in place of the line shown before.
  void show(const std::string& what) {
    if (!terminal_) return;
    std::fprintf(terminal_, "\r%.*s: %s", int(program_.size()), program_.data(), what.c_str());
    std::fflush(terminal_);
    shown_ = true;
  }
  // Wipes the line, if one is shown, and leaves the cursor at its start.
  void clear() {
    if (!shown_) return;
    std::fprintf(terminal_, "\r%*s\r", width_, "");
    std::fflush(terminal_);
    shown_ = false;
  }

 private:
  std::FILE* terminal_;
  std::string_view program_;
  int width_;
  bool shown_ = false;
};

}  // namespace t4::tools
