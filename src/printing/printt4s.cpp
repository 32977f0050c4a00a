#include "printing/printt4s.h"

namespace t4 {

PRINTT4S::PRINTT4S(Platform& platform, SCREENER& screener)
    : platform_(platform), screener_(screener) {}

// Stage 2 is not built yet: the call returns at once.
void PRINTT4S::call() {}

}  // namespace t4
