// PRINTT4S: stage 2, the slip print run.
#pragma once

#include "common/stage_unit.h"
#include "platform/platform.h"
#include "screens/screener.h"

namespace t4 {

class PRINTT4S : public StageUnit {
 public:
  PRINTT4S(Platform& platform, SCREENER& screener);
  void call() override;

 private:
  Platform& platform_;
  SCREENER& screener_;
};

}  // namespace t4
