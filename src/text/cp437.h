// Code page 437, the character set of every text inside the system, and its Unicode forms.
// Translation happens only at the edges: the terminal, the console, the preview and the tools.
#pragma once

#include <optional>

namespace t4 {

// The Unicode code point shown for a code page 437 byte. Code 0 has no form of its own and is
// shown as a space; codes 1-31 and 127 are the code page's graphic characters.
char32_t cp437ToUnicode(unsigned char code);

// The code page 437 byte for a Unicode code point, if the code page has it. Code 0 is never
// returned: a typed character is always one that can be shown.
std::optional<unsigned char> unicodeToCp437(char32_t codePoint);

}  // namespace t4
