// Data entry: the entry cycle on the screen, and the steps of the check pass, which the unit's
// EntryChecks carries out.
#include "maintenance/prmaket4.h"
#include "screens/field_maps.h"

namespace t4 {

using namespace maintenance;

namespace {

// The entry fields that take input are exactly the fields that the screen handler accepts
// for "PRMAKET1", at the same places.
consteval bool sameAsTheFormFields() {
  std::size_t inputs = 0;
  for (const auto& f : EntryFields) {
    if (f.kind == EntryKind::Shown || f.kind == EntryKind::Calculated) continue;
    ++inputs;
    bool found = false;
    for (const auto& form : kPRMAKET1Fields)
      if (form.name == f.name)
        found = form.pos.row == f.row && form.pos.column == f.column && form.pos.length == f.width;
    if (!found) return false;
  }
  return inputs == std::size(kPRMAKET1Fields);
}
static_assert(sameAsTheFormFields());
static_assert(DriveField.field().offset == kPRMAKET2Fields[0].imagePosition);
static_assert(ReplyField.field().offset == MessageLine::Answer.offset &&
              KeyField.field().offset == MessageLine::Key.offset);

}  // namespace

void PRMAKET4::RecordToEntryImage() {
  Checks.RecordToEntryImage();
}

void PRMAKET4::EntryCycle() {
  showEntryImage();
  setScreenName(EntryScreenName);
  screen("DS");
  screen("AS");
  writeMessage(Messages::Working);
  screen("DM");
  EntryImage.assign(Screen.get(EntryBody));
  EntryImageToRecord();
  SetEntryStatus();
  showEntryImage();
  if (EntryStatus == Yes)
    writeMessage(Checks.minorStatus() == Yes ? Messages::KeepOrChange
                                             : Messages::KeepWithMinorErrors);
  else
    writeMessage(Messages::ErrorsShown);
  ShowAndAcceptReply();

  const char answer = upperLetter(reply());
  if (answer == CancelAnswer) {
    EntryStatus = Quit;
  } else if (EntryStatus == No) {
    writeMessage(Messages::ChangeStarredItems);
  } else if (answer != KeepAnswer) {
    EntryStatus = No;
    writeMessage(Messages::MakeChanges);
  }
}

void PRMAKET4::EntryImageToRecord() {
  Checks.EntryImageToRecord();
}

void PRMAKET4::NormaliseAmount() {
  Checks.NormaliseAmount();
}

void PRMAKET4::CrossChecks() {
  Checks.CrossChecks();
}

void PRMAKET4::SetEntryStatus() {
  Checks.SetEntryStatus();
}

}  // namespace t4
