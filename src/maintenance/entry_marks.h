// Where the marks of the entry screen lie in EntryImage, as lists made at compile time: the
// per-record steps (clearing the marks, the error status) walk these instead of every field.
#pragma once

#include <array>
#include <cstddef>

#include "maintenance/entry_tables.h"

namespace t4::maintenance {

constexpr bool hasAnyMark(const EntryField& f) {
  return f.hasMark();
}
constexpr bool isMarkedAmount(const EntryField& f) {
  return f.kind == EntryKind::Amount && f.hasMark();
}

template <bool (*Picked)(const EntryField&)>
consteval std::size_t markCount() {
  std::size_t count = 0;
  for (const auto& f : EntryFields)
    if (Picked(f)) ++count;
  return count;
}

// The mark offsets of the fields picked, in the order of EntryFields.
template <bool (*Picked)(const EntryField&)>
consteval std::array<std::size_t, markCount<Picked>()> markOffsets() {
  std::array<std::size_t, markCount<Picked>()> offsets{};
  std::size_t i = 0;
  for (const auto& f : EntryFields)
    if (Picked(f)) offsets[i++] = f.mark().offset;
  return offsets;
}

inline constexpr auto MarkOffsets = markOffsets<hasAnyMark>();
inline constexpr auto AmountMarkOffsets = markOffsets<isMarkedAmount>();
static_assert(AmountMarkOffsets.size() == 18 && MarkOffsets.size() > AmountMarkOffsets.size());

}  // namespace t4::maintenance
