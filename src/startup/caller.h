// CALLER: the first unit of every run; SLIPMENU: the main menu.
#pragma once

#include "common/records.h"
#include "common/screen_image.h"
#include "common/stage_unit.h"
#include "platform/console.h"
#include "screens/screener.h"

namespace t4 {

class SLIPMENU {
 public:
  SLIPMENU(SCREENER& screener, StageUnit& stage1, StageUnit& stage2);
  // Shows the main menu and calls the stages until the operator quits.
  void call();

 private:
  SCREENER& screener_;
  StageUnit& stage1_;  // PRMAKET4
  StageUnit& stage2_;  // PRINTT4S
};

class CALLER {
 public:
  CALLER(Console& console, SCREENER& screener, SLIPMENU& menu);
  // The whole normal run: console line, notice, main menu, closing lines.
  void call();

 private:
  Console& console_;
  SCREENER& screener_;
  SLIPMENU& menu_;
};

}  // namespace t4
