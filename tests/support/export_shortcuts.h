// The export's speed shortcuts (the records checked as read, the pages checked alongside, the
// rows transcribed straight from the records, the records read ahead) as a test run asks for
// them: on, unless the environment variable T4_SHORTCUTS is "off" (every speed shortcut off).
// The CSV test program is registered a second time with them off, so that its export tests
// check the same results both ways.
#pragma once

#include <cstdlib>
#include <string_view>

namespace t4::testing {

inline bool exportShortcutsWanted() {
  const char* setting = std::getenv("T4_SHORTCUTS");
  return setting == nullptr || std::string_view(setting) != "off";
}

}  // namespace t4::testing
