#include <array>

#include "screens/field_maps.h"
#include "startup/caller.h"
#include "startup/startup_texts.h"

namespace t4 {

namespace {

// Only the accept-screen operation looks at the screen name, and the menu never asks for it.
constexpr std::string_view ScreenName = "PRINTT4S";

struct MenuLetter {
  char reply;
  SLIPMENU::Choice choice;
};
// The replies the menu takes, upper and lower case alike.
constexpr std::array<MenuLetter, 4> MenuLetters{{
    {'1', SLIPMENU::Choice::Stage1},
    {'2', SLIPMENU::Choice::Stage2},
    {'Q', SLIPMENU::Choice::Quit},
    {'q', SLIPMENU::Choice::Quit},
}};

const MenuLetter* letterOf(char reply) {
  for (const auto& letter : MenuLetters)
    if (letter.reply == reply) return &letter;
  return nullptr;
}

}  // namespace

SLIPMENU::SLIPMENU(SCREENER& screener, StageUnit& stage1, StageUnit& stage2)
    : screener_(screener), stage1_(stage1), stage2_(stage2) {
  request_.set(request::ScreenName, ScreenName);
}

void SLIPMENU::call() {
  screen("CS");
  for (;;) {
    fillMenu();
    const Choice choice = awaitChoice();
    if (choice == Choice::Quit) break;
    runChoice(choice);
  }
  screen("CS");
}

void SLIPMENU::screen(std::string_view operation) {
  request_.set(request::OperationCode, operation);
  screener_.call(request_, image_);
}

// A fresh menu: the body, blank rows below it, the prompt; the reply and row 24 emptied.
void SLIPMENU::fillMenu() {
  image_.fillAll(' ');
  placeTexts(image_, startup::MenuBody);
  image_.put(imagePos(startup::MenuPrompt.row, startup::MenuPrompt.column),
             startup::MenuPrompt.text);
}

// Shows the menu until the reply is a menu letter; any other reply gets the retry message.
SLIPMENU::Choice SLIPMENU::awaitChoice() {
  for (;;) {
    screen("DS");
    screen("AM");
    if (const MenuLetter* letter = letterOf(image_[message_line::Answer.offset]))
      return letter->choice;
    image_.put(imagePos(startup::MenuRetry.row, startup::MenuRetry.column),
               startup::MenuRetry.text);
  }
}

void SLIPMENU::runChoice(Choice choice) {
  switch (choice) {
    case Choice::Stage1:
      stage1_.call();
      break;
    case Choice::Stage2:
      stage2_.call();
      break;
    case Choice::Quit:
      break;
  }
}

}  // namespace t4
