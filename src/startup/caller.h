// CALLER: the first unit of every run; SLIPMENU: the main menu.
#pragma once

#include <string_view>

#include "common/records.h"
#include "common/screen_image.h"
#include "common/stage_unit.h"
#include "platform/console.h"
#include "screens/screener.h"

namespace t4 {

class SLIPMENU {
 public:
  enum class Choice { Stage1, Stage2, Quit };  // what a menu letter asks for
  SLIPMENU(SCREENER& screener, StageUnit& stage1, StageUnit& stage2);
  // Shows the main menu and calls the stages until the operator quits.
  void call();

 private:
  void screen(std::string_view operation);
  void fillMenu();
  Choice awaitChoice();
  void runChoice(Choice choice);

  SCREENER& screener_;
  StageUnit& stage1_;  // PRMAKET4
  StageUnit& stage2_;  // PRINTT4S
  ScreenRequest request_;
  ScreenImage image_;
};

class CALLER {
 public:
  CALLER(Console& console, SCREENER& screener, SLIPMENU& menu);
  // The whole normal run: console line, notice, main menu, closing lines. Returning from here
  // ends the run normally.
  void call();

 private:
  void screen(std::string_view operation);
  void fillNotice();

  Console& console_;
  SCREENER& screener_;
  SLIPMENU& menu_;
  ScreenRequest request_;
  ScreenImage image_;
  Block<100> commandLine_;  // the first console line, kept and not used further
};

}  // namespace t4
