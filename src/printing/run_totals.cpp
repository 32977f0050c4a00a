/*
 * Keeps the running control totals of the slip amounts, as RunTotalDefs lists them, and edits
 * those with a summary field into RunTotalsLine.
 */
#include "printing/run_totals.h"

namespace t4 {

void RunTotalAmounts::add(const T4InformationRecord& workingCopy) {
  for (std::size_t i = 0; i < RunTotalCount; ++i) {
    const auto& def = RunTotalDefs[i];
    const Amount sum = totals_[i] + amountOf(workingCopy, def.recordField);
    // Only the magnitude is kept: 5.00 plus -8.00 leaves 3.00. A 9-digit total keeps 7 integer
    // digits.
    totals_[i] =
        sum.magnitude().truncated(TotalDecimals).keepIntegerDigits(def.digits - TotalDecimals);
  }
}

void RunTotalAmounts::editInto(RunTotalsLineBlock& line) const {
  for (std::size_t i = 0; i < RunTotalCount; ++i) {
    const auto& def = RunTotalDefs[i];
    if (def.lineField.width != 0)
      line.set(def.lineField, editAmount(totals_[i], summaryEdit(def.lineField)));
  }
}

}  // namespace t4
