// The frame of stage 1: start screen, action menu, the add action and the shared steps.
#include <algorithm>
#include <array>

#include "maintenance/prmaket4.h"
#include "maintenance/record_tables.h"

namespace t4 {

using namespace maintenance;

namespace {

// The menu letters and the action each one starts; Q ends the menu loop.
struct MenuAction {
  char letter;
  void (PRMAKET4::*action)();
};
constexpr char QuitLetter = 'Q';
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
  MenuLetter = ' ';
  while (upperLetter(MenuLetter) != QuitLetter) MenuCycle();
  CloseFiles();
}

void PRMAKET4::StartUp() {
  Screen.fillAll(' ');
  Screen.put(imagePos(Title.row, Title.column), Title.text);
  placeTexts(Screen, StartScreenBody);
  Screen.set(DriveField.field(), T4FileName.get(T4Name::DriveLetter));
  screen("DS");
  setScreenName(StartScreenName);
  screen("AS");
  const std::string_view drive = Screen.get(DriveField.field());
  if (drive != " ") T4FileName.set(T4Name::DriveLetter, drive);
  platform_.t4File.openForUpdate(T4FileName.view());
  ResetMenuMessage();
}

void PRMAKET4::MenuCycle() {
  Screen.fill(screenRows(BodyFirstRow, SpareRow), ' ');
  placeTexts(Screen, MenuBody);
  Screen.fill(AnswerFields.field(), ' ');
  ShowAndAcceptReply();
  writeMessage(Messages::MenuPromptAfterAccept);
  MenuLetter = reply();
  const auto chosen =
      std::find_if(MenuActions.begin(), MenuActions.end(),
                   [&](const MenuAction& a) { return a.letter == upperLetter(MenuLetter); });
  if (chosen == MenuActions.end()) {
    writeMessage(Messages::UnknownLetter);
  } else if (chosen->action != nullptr) {
    (this->*(chosen->action))();
  }
}

void PRMAKET4::AddT4() {
  if (allSpaces(keyField())) return ShowMissingKey();
  LeftJustifyKey();
  ReadT4ByKey();
  if (!workingKeyIsSpaces()) return ShowKeyExists();
  Checks.PrepareNewRecord(keyField());
  RecordToEntryImage();
  writeMessage(Messages::CompleteTheScreen);
  EntryStatus = No;
  while (EntryStatus == No) EntryCycle();
  ResetMenuMessage();
  if (EntryStatus == Quit) return;
  if (platform_.t4File.write(WorkingCopy.all()).invalidKey()) GiveUp(GiveUpMessages::Adding);
}

void PRMAKET4::ResetMenuMessage() {
  writeMessage(Messages::MenuPrompt);
  Screen.fill(ReplyField.field(), ' ');
  Screen.fill(KeyField.field(), ' ');
}

void PRMAKET4::ShowAndAcceptReply() {
  screen("DS");
  screen("AM");
}

void PRMAKET4::ReadT4ByKey() {
  const std::string key(keyField());
  if (!platform_.t4File.read(key, WorkingCopy.all()).ok()) WorkingCopy.fillAll(' ');
  WorkingCopy.fill(T4::StoredTail, ' ');
}

void PRMAKET4::ShowMissingKey() {
  writeMessage(Messages::MissingKey);
}
void PRMAKET4::ShowKeyExists() {
  writeMessage(Messages::KeyExists);
}
void PRMAKET4::ShowKeyNotFound() {
  writeMessage(Messages::KeyNotFound);
}

void PRMAKET4::LeftJustifyKey() {
  Screen.set(KeyField.field(), leftJustified(keyField()));
}

void PRMAKET4::CloseFiles() {
  platform_.t4File.close();
}

// ---------------------------------------------------------------------------------------------

void PRMAKET4::writeMessage(const RowMessage& message) {
  Screen.set(message.field(), message.text);
}

void PRMAKET4::screen(std::string_view operation) {
  RequestBlock.set(Request::OperationCode, operation);
  screener_.call(RequestBlock, Screen);
}

void PRMAKET4::setScreenName(std::string_view name) {
  RequestBlock.set(Request::ScreenName, name);
}

void PRMAKET4::showEntryImage() {
  Screen.set(EntryBody, EntryImage.view());
  Screen.fill(screenRow(FreeRow), ' ');
}

char PRMAKET4::reply() const {
  return Screen[ReplyField.field().offset];
}

std::string_view PRMAKET4::keyField() const {
  return Screen.get(KeyField.field());
}

bool PRMAKET4::workingKeyIsSpaces() const {
  return WorkingCopy.isSpaces(T4::Key);
}

}  // namespace t4
