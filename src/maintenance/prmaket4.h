// PRMAKET4: stage 1, T4 data maintenance.
#pragma once

#include "abort/abortprg.h"
#include "common/stage_unit.h"
#include "platform/platform.h"
#include "screens/screener.h"

namespace t4 {

class PRMAKET4 : public StageUnit {
 public:
  PRMAKET4(Platform& platform, SCREENER& screener, ABORTPRG& abortHandler);
  void call() override;

 private:
  Platform& platform_;
  SCREENER& screener_;
  ABORTPRG& abort_;
};

}  // namespace t4
