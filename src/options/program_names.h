// The names of the programs, written once: each names itself by one of these in its messages,
// its --help and --version, and names the others by them where it points to one.
#pragma once

#include <string_view>

namespace t4::program_names {

inline constexpr std::string_view T4slips = "t4slips";
inline constexpr std::string_view Lst = "t4slips-lst";
inline constexpr std::string_view Csv = "t4slips-csv";
inline constexpr std::string_view Return = "t4slips-return";

}  // namespace t4::program_names
