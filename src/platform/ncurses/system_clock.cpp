#include "platform/ncurses/system_clock.h"

#include <ctime>

namespace t4 {
namespace {
constexpr int BaseYear = 1900;
constexpr long NanosPerHundredth = 10'000'000;
}  // namespace

// The one place that reads the wall clock (tests fix it with libfaketime).
DateTime SystemClock::now() {
  timespec stamp{};
  clock_gettime(CLOCK_REALTIME, &stamp);
  std::tm local{};
  localtime_r(&stamp.tv_sec, &local);
  return DateTime{local.tm_year + BaseYear,
                  local.tm_mon + 1,
                  local.tm_mday,
                  local.tm_hour,
                  local.tm_min,
                  local.tm_sec,
                  static_cast<int>(stamp.tv_nsec / NanosPerHundredth)};
}

}  // namespace t4
