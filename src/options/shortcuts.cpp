/*
 * Turns one environment variable into the mask of fast paths.
 */
#include "options/shortcuts.h"

#include <optional>
#include <string>

namespace t4::options {

Shortcuts shortcutsFrom(const Environment& env) {
  // The lookup takes a C string, so the view is copied into a terminated one.
  const std::string variable(ShortcutsVariable.environment);
  const std::optional<std::string> value = env(variable.c_str());
  if (!value || value->empty() || *value == "on") return Shortcuts::all();
  if (*value == "off") return Shortcuts::none();
  throw BadUsage(variable + " is \"" + *value + "\": it takes off or on");
}

}  // namespace t4::options
