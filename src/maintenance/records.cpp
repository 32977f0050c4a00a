// Record operations: change and delete a stored T4, and give up when the file refuses.
#include "maintenance/prmaket4.h"
#include "maintenance/record_tables.h"

namespace t4 {

using namespace maintenance;
using checks::DeleteAnswer;

void PRMAKET4::ChangeT4() {
  if (allSpaces(keyField())) return ShowMissingKey();
  ReadT4ByKey();
  if (workingKeyIsSpaces()) return ShowKeyNotFound();
  RecordToEntryImage();
  EntryImageToRecord();  // the stored record is checked before it is shown
  showEntryImage();
  writeMessage(checks::messages::MakeChanges);
  EntryStatus = No;
  while (EntryStatus == No) EntryCycle();
  if (EntryStatus == Quit) return ResetMenuMessage();
  if (platform_.t4File.rewrite(workingCopy_.all()).invalidKey())
    GiveUp(give_up_messages::Rewriting);
  ResetMenuMessage();
}

void PRMAKET4::DeleteT4() {
  if (allSpaces(keyField())) return ShowMissingKey();
  ReadT4ByKey();
  if (workingKeyIsSpaces()) return ShowKeyNotFound();
  RecordToEntryImage();
  showEntryImage();
  writeMessage(messages::ConfirmDelete);
  ShowAndAcceptReply();
  if (upperLetter(reply()) == DeleteAnswer &&
      platform_.t4File.remove(workingCopy_.get(t4_record::Key)).invalidKey())
    GiveUp(give_up_messages::Deleting);
  ResetMenuMessage();
}

// The run ends here whatever the operator answers the abort notice: an answer of "**" brings
// ABORTPRG back, but not the unit, whose file is closed by then.
void PRMAKET4::GiveUp(std::string_view message) {
  CloseFiles();
  giveUpBlock_.fillAll(' ');
  giveUpBlock_.set(abort_block::AbortProgramName, UnitName);
  giveUpBlock_.set(abort_block::AbortRoutine, message.substr(0, GiveUpCodeLength));
  giveUpBlock_.set(abort_block::AbortMessageLine(1), message.substr(GiveUpCodeLength));
  abort_.call(giveUpBlock_);
  throw RunEnd(exit_status::Aborted);
}

}  // namespace t4
