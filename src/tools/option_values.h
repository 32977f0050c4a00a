// The values of a tool's command line as the tools take them.
#pragma once

#include <string>
#include <string_view>

namespace t4::tools {

// A word of the command line as a message quotes it: control characters and bytes that are not
// UTF-8 as escapes, at most 40 characters of it, then "...".
std::string shownWord(std::string_view word);

// The drive letter of --drive, upper-cased (DOS letters ignore case); anything but one letter is
// bad usage: "--drive takes one drive letter, not "AB"".
char driveLetter(std::string_view value);

}  // namespace t4::tools
