// The error check report's checks on one stored T4, run as the report runs them: the record
// placed on the entry image, taken back through the entry screen's check pass with its 1992
// cross-checks, and its error status set. Nothing of the record is changed. A T4 without a
// surname is a serious error of the return beside the report's: no employee is named on it.
#pragma once

#include <string_view>
#include <vector>

#include "checks/entry_checks.h"
#include "common/records.h"

namespace t4::employer_return {

struct T4Verdict {
  bool serious = false;              // a "*" or "S" mark, or no surname
  bool minor = false;                // only "!" marks: the report's "M"
  std::vector<Field> seriousFields;  // the record's amounts that carry a serious mark
  // No surname: no employee's T4 (a total or a note kept as one), a serious error of the
  // return whatever its marks. It is named, and never counted as a slip nor in a total.
  bool noSurname = false;
  // What the minor marks say, in a few words each ("no SIN", "no address"), in the order of the
  // entry screen's fields, each once: for a T4 with minor errors only.
  std::vector<std::string_view> minorFindings;
};

class T4Checker {
 public:
  T4Verdict check(const T4InformationRecord& record);
  // An amount of the T4 last checked, as stored.
  Amount storedAmount(Field recordField) const {
    return readZoned(checked_.get(recordField), recordField.decimals);
  }
  // The KEY of the T4 last checked, as stored.
  std::string_view storedKey() const { return checked_.get(t4_record::Key); }

 private:
  checks::EntryChecks checks_;
  T4InformationRecord checked_;  // the T4 last checked, as it was handed in
};

}  // namespace t4::employer_return
