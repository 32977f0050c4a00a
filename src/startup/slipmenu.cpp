#include "startup/caller.h"

// The main menu is not built yet.
