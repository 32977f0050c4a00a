// SystemClock: the local date and time of the machine, with hundredths of a second.
#pragma once

#include "platform/clock.h"

namespace t4 {

class SystemClock : public Clock {
 public:
  DateTime now() override;
};

}  // namespace t4
