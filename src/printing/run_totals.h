// The control totals of a slip print run and their place in the summary.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

#include "common/amount.h"
#include "common/records.h"
#include "printing/slip_layout.h"

namespace t4 {

// One total: unsigned, 2 implied decimals; it keeps the magnitude of each sum and loses the
// high digits beyond its width.
struct RunTotalDef {
  std::string_view name;
  int digits;         // of which 2 decimals
  Field recordField;  // the record amount summed
  Field lineField;    // where RunTotalsLine shows it; NoItem: shown only on the reset line
};
inline constexpr int TotalDecimals = PrintedDecimals;
inline constexpr RunTotalDef RunTotalDefs[] = {
    {"GrossTotal", 10, t4_record::GrossPay, run_totals::GrossTotal},
    {"TaxTotal", 9, t4_record::Tax, run_totals::TaxTotal},
    {"UicPremiumsTotal", 7, t4_record::UicPremiums, run_totals::UicPremiumsTotal},
    {"CanadaPensionTotal", 7, t4_record::CanadaPension, run_totals::CanadaPensionTotal},
    {"UicInsurableTotal", 10, t4_record::UicInsurable, NoItem},
};
inline constexpr std::size_t RunTotalCount = std::size(RunTotalDefs);
inline constexpr std::size_t UicInsurableTotalIndex = 4;
static_assert(RunTotalDefs[UicInsurableTotalIndex].name == "UicInsurableTotal");
static_assert(RunTotalDefs[UicInsurableTotalIndex].digits == UicInsurableDigits);

// The summary edit of a total: pointed, magnitude, zero as spaces and ".00".
constexpr AmountEdit summaryEdit(Field lineField) {
  return AmountEdit{static_cast<int>(lineField.width) - TotalDecimals - 1, TotalDecimals};
}
namespace detail {
constexpr bool totalsFitTheSummary() {
  for (const auto& def : RunTotalDefs)
    if (def.lineField.width != 0 &&
        summaryEdit(def.lineField).integerPositions != def.digits - TotalDecimals)
      return false;
  return true;
}
}  // namespace detail
static_assert(detail::totalsFitTheSummary(), "each summary field shows every digit of its total");

class RunTotalAmounts {
 public:
  // Adds the record's amounts, each with its sign, to their totals.
  void add(const T4InformationRecord& workingCopy);
  Amount total(std::size_t index) const { return totals_[index]; }
  Amount uicInsurableTotal() const { return totals_[UicInsurableTotalIndex]; }
  // Edits the totals into their fields of RunTotalsLine.
  void editInto(RunTotalsLineBlock& line) const;

 private:
  std::array<Amount, RunTotalCount> totals_{};
};

}  // namespace t4
