// The error check report's checks on one stored T4, run as the report runs them: the record
// placed on the entry image, taken back through the entry screen's check pass with its 1992
// cross-checks, and its error status set. Nothing of the record is changed.
#pragma once

#include <vector>

#include "checks/entry_checks.h"
#include "common/records.h"
#include "options/shortcuts.h"

namespace t4::employer_return {

struct T4Verdict {
  bool serious = false;              // a "*" or "S" mark: the report's "*"
  bool minor = false;                // only "!" marks: the report's "M"
  std::vector<Field> seriousFields;  // the record's amounts that carry a serious mark
};

class T4Checker {
 public:
  explicit T4Checker(options::Shortcuts shortcuts) : checks_(shortcuts) {}
  T4Verdict check(const T4InformationRecord& record);
  // An amount of the T4 last checked, as stored: `recordField` is one of the amounts that the
  // entry screen shows, all of which the check reads.
  Amount storedAmount(Field recordField) const { return checks_.placedAmount(recordField); }

 private:
  maintenance::EntryChecks checks_;
};

}  // namespace t4::employer_return
