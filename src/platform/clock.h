// Clock: the system date and time.
#pragma once

namespace t4 {

struct DateTime {
  int year = 0;  // four digits; screens and records show the last two
  int month = 0;
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() = 0;
};

}  // namespace t4
