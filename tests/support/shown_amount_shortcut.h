// The check pass's shown-amount shortcut as a test run asks for it: on, unless the environment
// variable T4_SHORTCUTS is "off" (every speed shortcut off). The stage-1 test programs are
// registered a second time with it off, so that every one of their tests checks the same
// results both ways.
#pragma once

#include <cstdlib>
#include <string_view>

namespace t4::testing {

inline bool shownAmountShortcutWanted() {
  const char* setting = std::getenv("T4_SHORTCUTS");
  return setting == nullptr || std::string_view(setting) != "off";
}

}  // namespace t4::testing
