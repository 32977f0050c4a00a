#include "platform/ncurses/system_clock.h"

#include <ctime>

namespace t4 {
namespace {
constexpr int kBaseYear = 1900;
constexpr long kNanosPerHundredth = 10'000'000;
}  // namespace

// The one place that reads the wall clock (tests fix it with libfaketime).
DateTime SystemClock::now() {
  timespec stamp{};
  clock_gettime(CLOCK_REALTIME, &stamp);
  std::tm local{};
  localtime_r(&stamp.tv_sec, &local);
  return DateTime{local.tm_year + kBaseYear,
                  local.tm_mon + 1,
                  local.tm_mday,
                  local.tm_hour,
                  local.tm_min,
                  local.tm_sec,
                  static_cast<int>(stamp.tv_nsec / kNanosPerHundredth)};
}

}  // namespace t4
