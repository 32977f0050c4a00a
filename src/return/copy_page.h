// What an employee's copy of a T4 shows: the employer, the employee with the social insurance
// number (and the plans the employee is exempt from), and every amount of the T4 that is not
// zero, with its label and a decimal point, in the order and groups of the tables below: at
// most nine, seven and five boxes, three rows, three and two, which the page has room for. The
// page is drawn by the preview (employee_copy.h).
#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "common/records.h"
#include "platform/preview/employee_copy.h"
#include "return/copy_folder.h"
#include "return/employer_details.h"

namespace t4::employer_return {

// An amount of the record and what the copy calls it.
struct CopyAmount {
  Field field;
  std::string_view label;
};

inline constexpr CopyAmount IncomeAmounts[] = {
    {t4_record::GrossPay, "Employment income (gross pay)"},
    {t4_record::Tax, "Income tax deducted"},
    {t4_record::CanadaPension, "CPP contributions"},
    {t4_record::QuebecPension, "QPP contributions"},
    {t4_record::UicPremiums, "UIC premiums"},
    {t4_record::UicInsurable, "UIC insurable earnings"},
    {t4_record::CppPensionable, "CPP pensionable earnings"},
    {t4_record::Commissions, "Commissions"},
    {t4_record::ReservedAmount2, "Reserved amount"},
};
inline constexpr CopyAmount BenefitAmounts[] = {
    {t4_record::Board, "Board"},
    {t4_record::Housing, "Housing"},
    {t4_record::Auto, "Automobile"},
    {t4_record::LoanInterest, "Loan interest"},
    {t4_record::MedicalTravel, "Medical travel"},
    {t4_record::OtherTravel, "Other travel"},
    {t4_record::OtherBenefits, "Other benefits"},
};
inline constexpr CopyAmount OtherAmounts[] = {
    {t4_record::RppContributions, "RPP contributions"},
    {t4_record::UnionDues, "Union dues"},
    {t4_record::CharitableDonations, "Charitable donations"},
    {t4_record::DpspPayments, "DPSP payments"},
};
// Every amount of the record is on the copy when it is not zero.
static_assert(std::size(IncomeAmounts) + std::size(BenefitAmounts) + std::size(OtherAmounts) == 20);

inline constexpr std::string_view CopyTitle = "EMPLOYEE COPY";
inline constexpr std::string_view CopyForm = "T4 1992";

// The label of the record amount `field` on the copy ("" for a field that is not an amount).
std::string_view copyLabel(Field field);

// The social insurance number as the copy shows it: 9 digits in groups of three
// ("095 576 179"); anything else as stored, without its trailing spaces.
std::string shownSin(std::string_view sin);

// The copy of `record` (code page 437) from `employer` (UTF-8; name, address and account
// number given), with `mark` at the top of the page when it is one made after filing.
preview::EmployeeCopyPage copyPage(const T4InformationRecord& record,
                                   const EmployerDetails& employer,
                                   CopyMark mark = CopyMark::None);

}  // namespace t4::employer_return
