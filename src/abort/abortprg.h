// ABORTPRG: the abort handler, the system's last resort.
#pragma once

#include "common/records.h"
#include "common/screen_image.h"
#include "platform/append_file.h"
#include "platform/clock.h"
#include "platform/terminal.h"

namespace t4 {

class ABORTPRG {
 public:
  ABORTPRG(Terminal& terminal, Clock& clock, AppendFile& abortFile);
  // Shows the notice for `block`, records the event in ABORTOUT.DTA and returns only when the
  // operator answered "**"; otherwise ends the run (throws RunEnd with status 1).
  void call(const AbortBlock& block);

 private:
  static void fillNotice(ScreenImage& notice, const AbortBlock& block);
  static void fillRecord(AbortRecord& record, const AbortBlock& block, const DateTime& when);

  Terminal& terminal_;
  Clock& clock_;
  AppendFile& abortFile_;
};

}  // namespace t4
