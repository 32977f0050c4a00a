// The error check report's checks on one stored T4, run as the report runs them: the record
// placed on the entry image, taken back through the entry screen's check pass with its 1992
// cross-checks, and its error status set. Nothing of the record is changed.
#pragma once

#include <vector>

#include "checks/entry_checks.h"
#include "common/records.h"

namespace t4::employer_return {

struct T4Verdict {
  bool serious = false;              // a "*" or "S" mark: the report's "*"
  bool minor = false;                // only "!" marks: the report's "M"
  std::vector<Field> seriousFields;  // the record's amounts that carry a serious mark
};

class T4Checker {
 public:
  T4Verdict check(const T4InformationRecord& record);
  // An amount of the T4 last checked, as stored.
  Amount storedAmount(Field recordField) const {
    return readZoned(checked_.get(recordField), recordField.decimals);
  }

 private:
  maintenance::EntryChecks checks_;
  T4InformationRecord checked_;  // the T4 last checked, as it was handed in
};

}  // namespace t4::employer_return
