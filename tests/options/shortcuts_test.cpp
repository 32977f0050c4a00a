// The mask of the fast paths as every program reads it from T4_SHORTCUTS.
#include "options/shortcuts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace t4::options {
namespace {

// Reduces the mask to a word, or to the message when the value is refused. No case expects "some",
// so a mask that is only partly on fails.
std::string readAs(std::optional<std::string> value) {
  try {
    const Shortcuts mask = shortcutsFrom([&](const char* name) -> std::optional<std::string> {
      // Checks that no other variable is asked for.
      EXPECT_EQ(std::string(name), "T4_SHORTCUTS");
      return value;
    });
    if (mask == Shortcuts::all()) return "all";
    if (mask == Shortcuts::none()) return "none";
    return "some";
  } catch (const BadUsage& bad) {
    return bad.what();
  }
}

TEST(Shortcuts, OffSwitchesEveryFastPathOffAndABadValueIsRefused) {
  // Unset and empty both leave everything on. The words are matched by exact case, and 0 is
  // refused, though it turns a flag's variable off.
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {std::nullopt, "all"},
      {"", "all"},
      {"on", "all"},
      {"off", "none"},
      {"OFF", "T4_SHORTCUTS is \"OFF\": it takes off or on"},
      {"0", "T4_SHORTCUTS is \"0\": it takes off or on"},
  };
  for (const auto& [value, read] : cases) EXPECT_EQ(readAs(value), read) << value.value_or("unset");
}

}  // namespace
}  // namespace t4::options
