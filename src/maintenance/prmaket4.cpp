#include "maintenance/prmaket4.h"

namespace t4 {

PRMAKET4::PRMAKET4(Platform& platform, SCREENER& screener, ABORTPRG& abortHandler)
    : platform_(platform), screener_(screener), abort_(abortHandler) {}

// Stage 1 is not built yet: the call returns at once.
void PRMAKET4::call() {}

}  // namespace t4
