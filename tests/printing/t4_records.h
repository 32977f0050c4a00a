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
  for (Field f :
       {t4_record::GrossPay, t4_record::Tax, t4_record::UicPremiums, t4_record::UicInsurable,
        t4_record::CanadaPension, t4_record::QuebecPension, t4_record::Board, t4_record::Housing,
        t4_record::Auto, t4_record::LoanInterest, t4_record::MedicalTravel, t4_record::OtherTravel,
        t4_record::OtherBenefits, t4_record::Commissions, t4_record::DpspPayments,
        t4_record::CharitableDonations, t4_record::UnionDues, t4_record::RppContributions})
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
