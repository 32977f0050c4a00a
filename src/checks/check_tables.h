// The limits of the 1992 tax year that the cross-checks compare a T4 with.
#pragma once

#include "common/amount.h"

namespace t4::checks {

inline constexpr Amount UicPremiumRate = Amount::fromUnits(3, 2);              // 0.03
inline constexpr Amount UicMaximumPremium = Amount::fromUnits(110760, 2);      // 1107.60
inline constexpr Amount CppMaximumContribution = Amount::fromUnits(69600, 2);  // 696.00

// The insurable earnings that a deducted premium covers: the premium divided by the rate,
// cut after the fourth decimal.
constexpr Amount coveredEarnings(Amount premiums) {
  return Amount::fromRaw(premiums.raw() * Amount::pow10(Amount::Scale) / UicPremiumRate.raw());
}
static_assert(coveredEarnings(Amount::fromUnits(10000, 2)) == Amount::fromRaw(33333333));

}  // namespace t4::checks
