// Console: line input and output outside the screen forms.
#pragma once

#include <string>
#include <string_view>

namespace t4 {

class Console {
 public:
  virtual ~Console() = default;
  // Reads one line (code page 437). The first read of a run is served from the text that
  // followed the program's name on the command line; without such text it takes one line from
  // the keyboard, echoed and ended by Enter.
  virtual std::string readLine() = 0;
  // Writes a line of code page 437 text at the cursor, without its trailing spaces, and a line
  // end.
  virtual void writeLine(std::string_view text) = 0;
};

}  // namespace t4
