// Where the marks of the entry screen lie in EntryImage, as lists made at compile time: the
// per-record steps (clearing the marks, the error status) walk these instead of every field.
#pragma once

#include <array>
#include <cstddef>

#include "checks/entry_tables.h"

namespace t4::checks {

constexpr bool hasAnyMark(const EntryField& f) {
  return f.hasMark();
}
constexpr bool isMarkedAmount(const EntryField& f) {
  return f.kind == EntryKind::Amount && f.hasMark();
}
// A text field wider on the screen than its record field: more can be typed than is kept.
constexpr bool outgrowsRecord(const EntryField& f) {
  return f.kind == EntryKind::Text && f.width > f.record.width;
}
// The fields that can carry a serious mark: the amounts ("*", "S") and the texts that can be
// typed longer than the record keeps them ("S").
constexpr bool canBeSerious(const EntryField& f) {
  return isMarkedAmount(f) || (outgrowsRecord(f) && f.hasMark());
}
consteval bool everyTextThatOutgrowsItsRecordHasAMark() {
  for (const auto& f : EntryFields)
    if (outgrowsRecord(f) && !f.hasMark()) return false;
  return true;
}
static_assert(everyTextThatOutgrowsItsRecordHasAMark());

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
inline constexpr auto SeriousMarkOffsets = markOffsets<canBeSerious>();
static_assert(markCount<isMarkedAmount>() == 18);
static_assert(SeriousMarkOffsets.size() == 18 + 2);  // the amounts, the surname and first name

}  // namespace t4::checks
