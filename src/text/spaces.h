// Spaces at the ends of a text: fixed-width fields are padded with them, and a text is shown,
// compared or written without them. The one way to take them off.
#pragma once

#include <string_view>

namespace t4 {

namespace detail {
template <class Char>
constexpr std::basic_string_view<Char> withoutTrailing(std::basic_string_view<Char> text) {
  const std::size_t end = text.find_last_not_of(Char(' '));
  return end == std::basic_string_view<Char>::npos ? std::basic_string_view<Char>{}
                                                   : text.substr(0, end + 1);
}
}  // namespace detail

// A text without its trailing spaces.
constexpr std::string_view trimmedRight(std::string_view text) {
  return detail::withoutTrailing(text);
}
constexpr std::u32string_view trimmedRight(std::u32string_view text) {
  return detail::withoutTrailing(text);
}

// A text without its leading and trailing spaces.
constexpr std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : trimmedRight(text.substr(first));
}

static_assert(trimmedRight("AB  ") == "AB" && trimmedRight("   ").empty() &&
              trimmed("  A B ") == "A B" && trimmedRight(U"x ") == U"x");

}  // namespace t4
