// The UTF-8 edge: the locale the terminal needs, and typed UTF-8 text taken into code page 437.
#pragma once

#include <string>
#include <string_view>

namespace t4 {

// Selects the user's locale and makes sure its character set is UTF-8, falling back to
// C.UTF-8. Without a UTF-8 locale ncursesw shows the box and block characters as blanks, so
// the run must not start: throws std::runtime_error with a message for the operator.
void useUtf8Locale();

// Text typed as UTF-8 (the command line, a console line) as code page 437. A character that the
// code page does not have, or a malformed byte, becomes '?'.
std::string utf8ToCp437(std::string_view text);

}  // namespace t4
