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
#include "return/employer_details.h"

namespace t4::employer_return {

// An amount of the record and what the copy calls it.
struct CopyAmount {
  Field field;
  std::string_view label;
};

inline constexpr CopyAmount IncomeAmounts[] = {
    {T4::GrossPay, "Employment income (gross pay)"},
    {T4::Tax, "Income tax deducted"},
    {T4::CanadaPension, "CPP contributions"},
    {T4::QuebecPension, "QPP contributions"},
    {T4::UicPremiums, "UIC premiums"},
    {T4::UicInsurable, "UIC insurable earnings"},
    {T4::CppPensionable, "CPP pensionable earnings"},
    {T4::Commissions, "Commissions"},
    {T4::ReservedAmount2, "Reserved amount"},
};
inline constexpr CopyAmount BenefitAmounts[] = {
    {T4::Board, "Board"},
    {T4::Housing, "Housing"},
    {T4::Auto, "Automobile"},
    {T4::LoanInterest, "Loan interest"},
    {T4::MedicalTravel, "Medical travel"},
    {T4::OtherTravel, "Other travel"},
    {T4::OtherBenefits, "Other benefits"},
};
inline constexpr CopyAmount OtherAmounts[] = {
    {T4::RppContributions, "RPP contributions"},
    {T4::UnionDues, "Union dues"},
    {T4::CharitableDonations, "Charitable donations"},
    {T4::DpspPayments, "DPSP payments"},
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
// number given).
preview::EmployeeCopyPage copyPage(const T4InformationRecord& record,
                                   const EmployerDetails& employer);

}  // namespace t4::employer_return
