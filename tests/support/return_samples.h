// What the tests of the returns share: the employer of the sample as the options of
// `t4slips-return employer`, the first T4 of the sample, and numbered copies of it.
#pragma once

#include <string>
#include <vector>

#include "common/records.h"
#include "support/t4_records.h"

namespace t4::testing {

// The employer of the sample with every filing detail, as the options of `employer`.
inline const std::string SampleEmployer =
    "--name 'Pinecrest Hardware Ltd.' --address '12 Main Street' "
    "--address 'Pinecrest, Ont.  N0B 2K0' --province Ont. --account 123456789 "
    "--contact 'Jane Doe' --phone '(519) 555-0100' --email payroll@pinecrest.ca "
    "--bn '123 456 782 RP 0001'";

// The first T4 of the sample, complete and without errors.
inline T4InformationRecord abernathy() {
  return t4Record({{t4_record::Key, "E0001"},
                   {t4_record::Surname, "Abernathy"},
                   {t4_record::FirstName, "Claire"},
                   {t4_record::SecondInitial, "M"},
                   {t4_record::Sin, "095576179"},
                   {t4_record::Address1, "14 Birchwood Cres"},
                   {t4_record::Address2, "Pinecrest ON"},
                   {t4_record::PostCode, "N0B 2K0"},
                   {t4_record::GrossPay, "003845000"},
                   {t4_record::Tax, "000696200"},
                   {t4_record::UicPremiums, "0110760"},
                   {t4_record::UicInsurable, "003692000"},
                   {t4_record::CanadaPension, "0069600"}});
}

// `count` copies of abernathy() under the KEYs K0000, K0001, ... in KEY order.
inline std::vector<T4InformationRecord> numberedAbernathies(int count) {
  std::vector<T4InformationRecord> records;
  for (int n = 0; n < count; ++n) {
    T4InformationRecord r = abernathy();
    r.set(t4_record::Key, "K" + std::to_string(10000 + n).substr(1));
    records.push_back(r);
  }
  return records;
}

}  // namespace t4::testing
