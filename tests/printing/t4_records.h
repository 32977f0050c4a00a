// T4 records for the print run tests.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/records.h"

namespace t4::testing {

// A record as the maintenance unit creates it: "0" in its eighteen amounts, spaces elsewhere.
inline T4InformationRecord zeroRecord() {
  T4InformationRecord r;
  for (Field f : {T4::GrossPay, T4::Tax, T4::UicPremiums, T4::UicInsurable, T4::CanadaPension,
                  T4::QuebecPension, T4::Board, T4::Housing, T4::Auto, T4::LoanInterest,
                  T4::MedicalTravel, T4::OtherTravel, T4::OtherBenefits, T4::Commissions,
                  T4::DpspPayments, T4::CharitableDonations, T4::UnionDues, T4::RppContributions})
    r.fill(f, '0');
  return r;
}

// A zero record with some fields set (zoned digits for amounts).
inline T4InformationRecord t4Record(std::vector<std::pair<Field, std::string>> fields) {
  T4InformationRecord r = zeroRecord();
  for (const auto& [field, text] : fields) r.set(field, text);
  return r;
}

// A negative zoned amount: the last digit carries the sign (+0x40).
inline std::string negative(std::string digits) {
  digits.back() = static_cast<char>(digits.back() + 0x40);
  return digits;
}

}  // namespace t4::testing
