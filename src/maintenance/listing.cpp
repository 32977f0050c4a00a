// Listing: one T4 on the entry screen, or all KEYs and names, 36 to a screen.
#include "maintenance/listing_tables.h"
#include "maintenance/prmaket4.h"

namespace t4 {

using namespace maintenance;

void PRMAKET4::ListT4s() {
  if (!allSpaces(keyField())) return ShowOneT4();
  screen_.set(screenRow(ListHeadingRow), ListHeading);
  if (platform_.t4File.start(std::string(T4KeyLength, ' ')).invalidKey()) {
    EntryImage.fillAll(' ');
    EntryImage.set(EmptyFileField, EmptyFileText);
    showEntryImage();
    writeMessage(messages::PressEnter);
    ShowAndAcceptReply();
    return;  // the heading stays, and the message with it
  }
  ListEnd = No;
  while (ListEnd == No) ListPage();
  screen_.fill(screenRow(ListHeadingRow), ' ');
  ResetMenuMessage();
}

void PRMAKET4::ListPage() {
  writeMessage(messages::Working);
  screen("DM");
  EntryImage.fillAll(' ');
  for (SlotNumber = LeftColumnFirstSlot; SlotNumber <= ListPageCapacity; SlotNumber += SlotStep)
    ListNextEntry();
  if (ListEnd == No)
    for (SlotNumber = RightColumnFirstSlot; SlotNumber <= ListPageCapacity; SlotNumber += SlotStep)
      ListNextEntry();
  showEntryImage();
  writeMessage(messages::PressEnter);
  ShowAndAcceptReply();
}

void PRMAKET4::ListNextEntry() {
  if (platform_.t4File.readNext(workingCopy_.all()).endOfFile()) {
    ListEnd = Yes;
    SlotNumber = SlotAfterLast;
    return;
  }
  workingCopy_.fill(t4_record::StoredTail, ' ');
  fillSlot();
}

void PRMAKET4::ShowOneT4() {
  ReadT4ByKey();
  if (workingKeyIsSpaces()) return ShowKeyNotFound();
  RecordToEntryImage();
  EntryImageToRecord();
  showEntryImage();
  writeMessage(messages::PressEnter);
  ShowAndAcceptReply();
  ResetMenuMessage();
}

// Slot SlotNumber of EntryImage := the KEY, the initials and the surname of the working copy.
void PRMAKET4::fillSlot() {
  const std::size_t slotStart = static_cast<std::size_t>(SlotNumber - 1) * SlotWidth;
  for (const auto& item : SlotItems) {
    const Field at{slotStart + static_cast<std::size_t>(item.position - 1), item.width};
    EntryImage.set(at, workingCopy_.get(item.record));
  }
}

}  // namespace t4
