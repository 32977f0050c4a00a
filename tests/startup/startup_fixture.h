// The start-up units on a run's platform (fakes of the terminal, clock and console, a real
// ABORTOUT.DTA, the real screen handler), with stage units that only record their calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/stage_unit.h"
#include "startup/caller.h"
#include "support/run_platform.h"

namespace t4::testing {

// A stage that records each call in a shared log and may act on the terminal meanwhile.
class RecordingStage : public StageUnit {
 public:
  RecordingStage(std::vector<std::string>& log, std::string name) : log_(log), name_(name) {}
  void call() override {
    log_.push_back(name_);
    if (during) during();
  }
  std::function<void()> during;

 private:
  std::vector<std::string>& log_;
  std::string name_;
};

class StartupTest : public RunPlatformTest {
 protected:
  // The 25 rows of a screen image.
  std::vector<std::string> rows(const std::string& image) const {
    std::vector<std::string> out;
    for (int r = 0; r < ScreenRows; ++r) out.push_back(image.substr(r * 80, 80));
    return out;
  }

  std::vector<std::string> stageLog;
  RecordingStage stage1{stageLog, "PRMAKET4"};
  RecordingStage stage2{stageLog, "PRINTT4S"};
  SLIPMENU menu{screener, stage1, stage2};
};

}  // namespace t4::testing
