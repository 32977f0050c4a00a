// The frame of stage 1: start screen, action menu, the add action and the shared steps.
#include <algorithm>
#include <array>

#include "maintenance/prmaket4.h"
#include "maintenance/record_tables.h"

namespace t4 {

using namespace maintenance;
using checks::BodyFirstRow;
using checks::EntryBody;
using checks::FreeRow;
using checks::leftJustified;
using checks::RowMessage;
using checks::SpareRow;

namespace {

// The menu letters and the action each one starts; Q ends the menu loop.
struct MenuAction {
  char letter;
  void (PRMAKET4::*action)();
};
constexpr char QuitLetter = 'Q';
// Q needs its row although it starts nothing: without it MenuCycle would find no match and write
// UnknownLetter on the way out. Its null action is tested for before the call.
constexpr std::array<MenuAction, 6> MenuActions{{
    {'A', &PRMAKET4::AddT4},
    {'C', &PRMAKET4::ChangeT4},
    {'D', &PRMAKET4::DeleteT4},
    {'L', &PRMAKET4::ListT4s},
    {'E', &PRMAKET4::ErrorReport},
    {QuitLetter, nullptr},
}};

}  // namespace

PRMAKET4::PRMAKET4(Platform& platform, SCREENER& screener, ABORTPRG& abortHandler)
    : platform_(platform), screener_(screener), abort_(abortHandler) {}

void PRMAKET4::call() {
  StartUp();
  // The unit outlives a call, so menuLetter_ may still hold the Q that ended the last one; the
  // space makes the loop run at least once.
  menuLetter_ = ' ';
  while (upperLetter(menuLetter_) != QuitLetter) MenuCycle();
  CloseFiles();
}

void PRMAKET4::StartUp() {
  screen_.fillAll(' ');
  screen_.put(imagePos(Title.row, Title.column), Title.text);
  placeTexts(screen_, StartScreenBody);
  screen_.set(DriveField.field(), T4FileName.get(t4_file_name::DriveLetter));
  screen("DS");
  setScreenName(StartScreenName);
  screen("AS");
  const std::string_view drive = screen_.get(DriveField.field());
  // A blank answer keeps the letter already in T4FileName, be it the initial one or one chosen in
  // an earlier call. This has to be settled before the open, which uses that name.
  if (drive != " ") T4FileName.set(t4_file_name::DriveLetter, drive);
  platform_.t4File.openForUpdate(T4FileName.view());
  ResetMenuMessage();
}

void PRMAKET4::MenuCycle() {
  screen_.fill(screenRows(BodyFirstRow, SpareRow), ' ');
  placeTexts(screen_, MenuBody);
  screen_.fill(AnswerFields.field(), ' ');
  ShowAndAcceptReply();
  // The KeepsAnswers width stops at column 70, so the letter and KEY just typed survive for
  // reply() and for the action that follows.
  writeMessage(messages::MenuPromptAfterAccept);
  menuLetter_ = reply();
  const auto chosen =
      std::find_if(MenuActions.begin(), MenuActions.end(),
                   [&](const MenuAction& a) { return a.letter == upperLetter(menuLetter_); });
  if (chosen == MenuActions.end()) {
    writeMessage(messages::UnknownLetter);
  } else if (chosen->action != nullptr) {
    (this->*(chosen->action))();
  }
}

void PRMAKET4::AddT4() {
  if (allSpaces(keyField())) return ShowMissingKey();
  LeftJustifyKey();
  ReadT4ByKey();
  // ReadT4ByKey leaves spaces when the read fails, so a filled KEY here means that the record
  // exists.
  if (!workingKeyIsSpaces()) return ShowKeyExists();
  // CompleteTheScreen, written below, has the ClearsAnswers width, so the KEY must be taken from
  // the screen before it.
  checks_.prepareNewRecord(keyField());
  RecordToEntryImage();
  writeMessage(messages::CompleteTheScreen);
  // Forces the first EntryCycle. The loop then ends on Yes (keep) or Quit (cancel); an answer that
  // asks for changes sets No again.
  EntryStatus = No;
  while (EntryStatus == No) EntryCycle();
  // Done before the Quit test, so a cancelled entry returns to a fresh menu prompt too.
  ResetMenuMessage();
  if (EntryStatus == Quit) return;
  if (platform_.t4File.write(workingCopy_.all()).invalidKey()) GiveUp(give_up_messages::Adding);
}

void PRMAKET4::ResetMenuMessage() {
  writeMessage(messages::MenuPrompt);
  screen_.fill(ReplyField.field(), ' ');
  screen_.fill(KeyField.field(), ' ');
}

void PRMAKET4::ShowAndAcceptReply() {
  screen("DS");
  screen("AM");
}

void PRMAKET4::ReadT4ByKey() {
  const std::string key(keyField());
  // Whatever the reason, an unsuccessful read becomes a record of spaces, which callers detect
  // through workingKeyIsSpaces().
  if (!platform_.t4File.read(key, workingCopy_.all()).ok()) workingCopy_.fillAll(' ');
  workingCopy_.fill(t4_record::StoredTail, ' ');
}

void PRMAKET4::ShowMissingKey() {
  writeMessage(messages::MissingKey);
}
void PRMAKET4::ShowKeyExists() {
  writeMessage(messages::KeyExists);
}
void PRMAKET4::ShowKeyNotFound() {
  writeMessage(messages::KeyNotFound);
}

void PRMAKET4::LeftJustifyKey() {
  screen_.set(KeyField.field(), leftJustified(keyField()));
}

void PRMAKET4::CloseFiles() {
  platform_.t4File.close();
}

// ---------------------------------------------------------------------------------------------

void PRMAKET4::writeMessage(const RowMessage& message) {
  screen_.set(message.field(), message.text);
}

void PRMAKET4::screen(std::string_view operation) {
  requestBlock_.set(request::OperationCode, operation);
  screener_.call(requestBlock_, screen_);
}

// The name stays in requestBlock_ until it is replaced, so set it before the screen() call that
// depends on it.
void PRMAKET4::setScreenName(std::string_view name) {
  requestBlock_.set(request::ScreenName, name);
}

void PRMAKET4::showEntryImage() {
  screen_.set(EntryBody, EntryImage.view());
  screen_.fill(screenRow(FreeRow), ' ');
}

char PRMAKET4::reply() const {
  return screen_[ReplyField.field().offset];
}

std::string_view PRMAKET4::keyField() const {
  return screen_.get(KeyField.field());
}

bool PRMAKET4::workingKeyIsSpaces() const {
  return workingCopy_.isSpaces(t4_record::Key);
}

}  // namespace t4
