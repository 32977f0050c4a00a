// Text from a file as a message shows it. A KEY, a field or a header name quoted in a message
// goes to a terminal: a control character in it (C0, DEL, C1) could clear the screen, retitle
// the window or move the cursor. Such characters, and bytes that are not text, are shown as
// escapes instead: `\x1B` for a byte or a C0 or DEL character, `\u009B` for a C1 character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace t4 {

// UTF-8 text (a CSV field) as a message shows it: printable characters as they are, control
// characters and bytes that start no UTF-8 character as escapes. With `limit`, at most that
// many characters of the text are shown, followed by "..." when there are more.
std::string shownUtf8(std::string_view utf8, std::size_t limit = std::string_view::npos);

// Code page 437 text (a KEY or a field of a record) as a message shows it, in UTF-8: codes 0-31
// and 127 as escapes (not as the pictures the code page gives them), the rest as their
// Unicode forms.
std::string shownCp437(std::string_view cp437);

}  // namespace t4
