// The export's two speed shortcuts (the records checked as read, the rows transcribed straight
// from the records) as a test run asks for them: on, unless the environment variable
// T4_EXPORT_SHORTCUTS is "off". The CSV test program is registered a second time with them off,
// so that its export tests check the same results both ways.
#pragma once

#include <cstdlib>
#include <string_view>

namespace t4::testing {

inline bool exportShortcutsWanted() {
  const char* setting = std::getenv("T4_EXPORT_SHORTCUTS");
  return setting == nullptr || std::string_view(setting) != "off";
}

}  // namespace t4::testing
