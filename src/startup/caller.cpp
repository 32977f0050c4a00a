#include "startup/caller.h"

// The start-up unit is not built yet.
