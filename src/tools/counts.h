// Counts as the tools' messages write them: "1 T4", "27 T4s", "1 T4 has", "3 T4s have".
#pragma once

#include <string>
#include <string_view>

namespace t4::tools {

// `count` with the words for one or for any other number after it.
inline std::string countOf(long long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// `count` with a word whose plural takes an "s": "1 field", "3 fields".
inline std::string plural(long long count, std::string_view one) {
  return countOf(count, one, std::string(one) + "s");
}

}  // namespace t4::tools
