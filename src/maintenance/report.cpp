// T4 error check report.
#include "maintenance/prmaket4.h"

namespace t4 {

// The printed error check report comes with its own step group; until then the letter E
// leaves the menu's default prompt and prints nothing.
void PRMAKET4::ErrorReport() {}

}  // namespace t4
