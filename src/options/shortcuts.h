// Shortcuts: the fast paths a run may take, one bit each, kept as SQLite keeps its
// optimisations. Every program reads the mask once at start-up from the environment variable
// T4_SHORTCUTS (listed in its option table, so that --help and the manual page tell of it);
// each fast path is guarded by one line that asks the mask, and the plain way that it stands
// for gives the same results. T4_SHORTCUTS=off switches every fast path off, so that a test
// run or a doubt about a result can take the plain way everywhere.
#pragma once

#include "options/option_table.h"

namespace t4::options {

enum class Shortcut : unsigned {
  // The check pass takes a stored amount that still stands as it was shown back as it is,
  // without the normaliser (see EntryChecks).
  ShownAmount = 1u << 0,
};

class Shortcuts {
 public:
  static constexpr Shortcuts all() { return Shortcuts(~0u); }
  static constexpr Shortcuts none() { return Shortcuts(0u); }

  constexpr bool on(Shortcut shortcut) const {
    return (mask_ & static_cast<unsigned>(shortcut)) != 0;
  }
  // The same mask with `shortcut` switched off.
  constexpr Shortcuts without(Shortcut shortcut) const {
    return Shortcuts(mask_ & ~static_cast<unsigned>(shortcut));
  }
  constexpr bool operator==(const Shortcuts&) const = default;

 private:
  explicit constexpr Shortcuts(unsigned mask) : mask_(mask) {}
  unsigned mask_;
};

inline constexpr Option ShortcutsVariable{
    "",
    OptionKind::Variable,
    "",
    "T4_SHORTCUTS",
    "",
    "Set to off, every fast path of the program is switched off: the same results, the plain "
    "way (slower). Not set, empty or on: the fast paths are taken."};

// The mask of the run from T4_SHORTCUTS: every fast path, or none for "off". Any other value
// than "", "on" or "off" throws BadUsage.
Shortcuts shortcutsFrom(const Environment& env);

}  // namespace t4::options
