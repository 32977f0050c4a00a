// UTF-8, the encoding of everything outside the system, and code page 437 text in it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace t4 {

// Appends the UTF-8 form of one code point.
void appendUtf8(std::string& out, char32_t codePoint);

// Decodes the code point that starts at `at`, moving `at` past it. A malformed or cut-off
// sequence, an overlong form, a surrogate or a value beyond U+10FFFF gives nullopt, with `at`
// moved past the bytes that cannot start anything.
std::optional<char32_t> decodeUtf8(std::string_view text, std::size_t& at);

// Code page 437 text as UTF-8.
std::string cp437ToUtf8(std::string_view text);
// The same, appended to `out`.
void appendCp437AsUtf8(std::string& out, std::string_view text);

// UTF-8 text (the command line, a console line) as code page 437. A character that the code
// page does not have, or a malformed byte, becomes '?'.
std::string utf8ToCp437(std::string_view text);

}  // namespace t4
