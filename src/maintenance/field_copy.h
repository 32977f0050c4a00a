// Storing a text into a field of a block as Block::set does (cut to the field, padded with
// spaces), with whole-run copies, and the blank test: the per-record paths of the checks and
// the report use them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "common/block.h"

namespace t4::maintenance {

template <std::size_t N>
void setField(Block<N>& block, Field f, std::string_view text) {
  const std::span<char> out = block.span(f);
  const std::size_t copied = std::min(text.size(), out.size());
  std::copy_n(text.data(), copied, out.data());
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(copied), out.end(), ' ');
}

// True when `text` holds spaces only, as allSpaces says; eight characters at a time, the last
// eight of a text of eight or more overlapping those already seen.
inline bool isBlank(std::string_view text) {
  constexpr std::uint64_t EightSpaces = 0x2020202020202020ULL;
  const auto eightAreSpaces = [&text](std::size_t i) {
    std::uint64_t eight = 0;
    std::memcpy(&eight, text.data() + i, sizeof eight);
    return eight == EightSpaces;
  };
  if (text.size() < sizeof EightSpaces) {
    for (const char c : text)
      if (c != ' ') return false;
    return true;
  }
  std::size_t i = 0;
  for (; i + sizeof EightSpaces < text.size(); i += sizeof EightSpaces)
    if (!eightAreSpaces(i)) return false;
  return eightAreSpaces(text.size() - sizeof EightSpaces);
}

}  // namespace t4::maintenance
