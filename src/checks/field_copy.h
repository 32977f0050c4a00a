// Storing a text into a field of a block as Block::set does: cut to the field, padded with
// spaces.
#pragma once

#include <algorithm>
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

}  // namespace t4::maintenance
