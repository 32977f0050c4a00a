// Data entry: the entry cycle on the screen, and the steps of the check pass, which the unit's
// EntryChecks carries out.
#include "maintenance/prmaket4.h"
#include "screens/field_maps.h"

namespace t4 {

using namespace maintenance;
using checks::CancelAnswer;
using checks::EntryBody;
using checks::EntryChecks;
using checks::EntryFields;
using checks::EntryKind;
using checks::KeepAnswer;

namespace {

// The entry fields that take input are exactly the fields that the screen handler accepts
// for "PRMAKET1", at the same places.
consteval bool sameAsTheFormFields() {
  std::size_t inputs = 0;
  for (const auto& f : EntryFields) {
    if (f.kind == EntryKind::Shown || f.kind == EntryKind::Calculated) continue;
    ++inputs;
    bool found = false;
    for (const auto& form : PRMAKET1Fields)
      if (form.name == f.name)
        found = form.pos.row == f.row && form.pos.column == f.column && form.pos.length == f.width;
    if (!found) return false;
  }
  return inputs == std::size(PRMAKET1Fields);
}
static_assert(sameAsTheFormFields());
static_assert(DriveField.field().offset == PRMAKET2Fields[0].imagePosition);
static_assert(ReplyField.field().offset == message_line::Answer.offset &&
              KeyField.field().offset == message_line::Key.offset);

}  // namespace

void PRMAKET4::RecordToEntryImage() {
  checks_.RecordToEntryImage();
}

void PRMAKET4::EntryCycle() {
  showEntryImage();
  setScreenName(EntryScreenName);
  screen("DS");
  screen("AS");
  writeMessage(messages::Working);
  screen("DM");
  EntryImage.assign(screen_.get(EntryBody));
  EntryImageToRecord();
  SetEntryStatus();
  showEntryImage();
  if (EntryStatus == Yes)
    writeMessage(checks_.minorStatus() == Yes ? checks::messages::KeepOrChange
                                              : checks::messages::KeepWithMinorErrors);
  else
    writeMessage(checks::messages::ErrorsShown);
  ShowAndAcceptReply();

  const char answer = upperLetter(reply());
  if (answer == CancelAnswer) {
    EntryStatus = Quit;
  } else if (EntryStatus == No) {
    writeMessage(checks::messages::ChangeStarredItems);
  } else if (answer != KeepAnswer) {
    EntryStatus = No;
    writeMessage(checks::messages::MakeChanges);
  }
}

void PRMAKET4::EntryImageToRecord() {
  checks_.EntryImageToRecord();
}

void PRMAKET4::NormaliseAmount() {
  checks_.NormaliseAmount();
}

void PRMAKET4::CrossChecks() {
  checks_.CrossChecks();
}

void PRMAKET4::SetEntryStatus() {
  checks_.SetEntryStatus();
}

}  // namespace t4
