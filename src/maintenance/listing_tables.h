// The list of KEYs and names: its heading, its slots and the empty-file text.
#pragma once

#include <string_view>

#include "checks/entry_tables.h"
#include "common/records.h"

namespace t4::maintenance {

inline constexpr int ListHeadingRow = 3;
inline constexpr std::string_view ListHeading =
    "   -KEY- --------NAME & INITIALS------     -KEY- --------NAME & INITIALS------  ";
static_assert(ListHeading.size() == ScreenColumns);

// EntryImage holds 36 slots of 40 characters: odd slots are left halves, even slots right
// halves of its rows.
inline constexpr int ListPageCapacity = 36;
inline constexpr std::size_t SlotWidth = 40;
static_assert(ListPageCapacity * SlotWidth == checks::EntryImageSize);
inline constexpr int LeftColumnFirstSlot = 1;
inline constexpr int RightColumnFirstSlot = 2;
inline constexpr int SlotStep = 2;  // the next slot down the same column
inline constexpr int SlotAfterLast = ListPageCapacity + 1;

// What a slot shows of a record: the record field and its place in the slot (from 1).
struct SlotItem {
  int position;
  Field record;
  std::size_t width;  // record text cut or padded with spaces to this width
};
inline constexpr SlotItem SlotItems[] = {
    {4, t4_record::Key, 5},
    {10, t4_record::FirstName.part(0, 1), 1},  // first initial
    {12, t4_record::SecondInitial, 1},
    {14, t4_record::Surname, 25},  // 19 characters and 6 spaces
};
consteval bool slotItemsFit() {
  for (const auto& item : SlotItems)
    if (item.position < 1 || item.position - 1 + item.width > SlotWidth) return false;
  return true;
}
static_assert(slotItemsFit());

// Characters 81 to 120 of EntryImage (screen row 6, columns 1 to 40) on an empty file.
inline constexpr std::string_view EmptyFileText = " There are no T4s on the file to list";
inline constexpr Field EmptyFileField = checks::entryField(6, 1, SlotWidth);
static_assert(EmptyFileText.size() == 37 && EmptyFileField.offset == 80);

}  // namespace t4::maintenance
