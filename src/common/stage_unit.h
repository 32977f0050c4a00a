// StageUnit: a program unit that the main menu calls without parameters (stage 1 or 2).
#pragma once

namespace t4 {

class StageUnit {
 public:
  virtual ~StageUnit() = default;
  // Runs one call of the stage; returns when the stage is over.
  virtual void call() = 0;
};

}  // namespace t4
