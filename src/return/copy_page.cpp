/*
 * Builds the contents of one employee's T4 copy as plain data, which the preview then draws. The
 * record's texts are in code page 437 and are trimmed and converted to UTF-8 on the way in, while
 * the employer's details arrive as UTF-8 and go in unchanged. The label tables of the header drive
 * both the boxes on the page and the label lookup, so the two agree on what an amount is called.
 * Nothing is kept between calls: a page depends only on the record, the employer and the mark.
 */
#include "return/copy_page.h"

#include <algorithm>
#include <span>

#include "common/amount.h"
#include "options/program_names.h"
#include "options/shared_options.h"
#include "text/spaces.h"
#include "text/utf8.h"

namespace t4::employer_return {
namespace {

inline constexpr std::string_view Subtitle = "Statement of Remuneration Paid";
inline constexpr std::string_view EmployerHeading = "Employer";
inline constexpr std::string_view EmployeeHeading = "Employee";
inline constexpr std::string_view AccountLabel = "Account number";
inline constexpr std::string_view ProvinceLabel = "Province of employment";
inline constexpr std::string_view SinLabel = "Social insurance number";
inline constexpr std::string_view IncomeHeading = "Income and deductions";
inline constexpr std::string_view BenefitsHeading = "Taxable benefits";
inline constexpr std::string_view OtherHeading = "Pension plan, dues and donations";
inline constexpr std::string_view RppNumberLabel = "RPP registration number";
inline constexpr std::string_view ExemptLabel = "Exempt from";
inline constexpr std::string_view KeepLine =
    "Keep this copy with your records for the 1992 tax year. Amounts are in dollars and cents.";
inline constexpr std::size_t SinDigits = 9;
inline constexpr int CopyDecimals = 2;

// A record text as the copy shows it: UTF-8, without its trailing spaces.
std::string shown(const T4InformationRecord& record, Field field) {
  // The spaces are cut from the stored bytes before the conversion, so a field of spaces only
  // comes out as an empty string, which the callers take to mean that there is nothing to show.
  return cp437ToUtf8(trimmedRight(record.get(field)));
}

// Appends a box for each amount that is not zero, in table order, so a section may end up with no
// boxes. Amounts are pushed with the last member true, while the RPP number, which is text, gets
// false.
void addAmounts(preview::CopySection& section, const T4InformationRecord& record,
                std::span<const CopyAmount> amounts) {
  for (const CopyAmount& a : amounts) {
    const Amount value = amountOf(record, a.field);
    if (!value.isZero())
      section.boxes.push_back({std::string(a.label), plainAmount(value, CopyDecimals), true});
  }
}

// Joins the parts that are not blank as "Abernathy, Jane Q". A missing part takes its separator
// with it: without a first name the result is "Abernathy, Q", and with a surname alone there is no
// comma.
std::string employeeName(const T4InformationRecord& record) {
  std::string name = shown(record, t4_record::Surname);
  std::string given = shown(record, t4_record::FirstName);
  const std::string initial = shown(record, t4_record::SecondInitial);
  if (!initial.empty()) given += (given.empty() ? "" : " ") + initial;
  if (!given.empty()) name += (name.empty() ? "" : ", ") + given;
  return name;
}

// Anything other than spaces in an exemption field counts as exempt; the character itself is not
// looked at.
std::string exemptions(const T4InformationRecord& record) {
  const bool cpp = !record.isSpaces(t4_record::CppExempt);
  const bool uic = !record.isSpaces(t4_record::UicExempt);
  if (cpp && uic) return "CPP and UIC";
  return cpp ? "CPP" : (uic ? "UIC" : "");
}

}  // namespace

// A field is recognized by its offset in the record alone, so the lookup relies on no two amounts
// starting at the same offset. The label returned points at a literal in the tables and stays
// valid.
std::string_view copyLabel(Field field) {
  for (const auto& table :
       {std::span<const CopyAmount>(IncomeAmounts), std::span<const CopyAmount>(BenefitAmounts),
        std::span<const CopyAmount>(OtherAmounts)})
    for (const CopyAmount& a : table)
      if (a.field.offset == field.offset) return a.label;
  return {};
}

std::string shownSin(std::string_view sin) {
  sin = trimmedRight(sin);
  // The length is tested first, so the three substr calls below stay within the text. Eight
  // digits, or nine characters with a letter among them, are shown ungrouped.
  const bool digits = sin.size() == SinDigits &&
                      std::all_of(sin.begin(), sin.end(), [](char c) { return isDigit(c); });
  if (!digits) return cp437ToUtf8(sin);
  return std::string(sin.substr(0, 3)) + " " + std::string(sin.substr(3, 3)) + " " +
         std::string(sin.substr(6, 3));
}

preview::EmployeeCopyPage copyPage(const T4InformationRecord& record,
                                   const EmployerDetails& employer, CopyMark mark) {
  preview::EmployeeCopyPage page;
  page.mark = markText(mark);
  page.title = CopyTitle;
  page.form = CopyForm;
  page.subtitle = Subtitle;

  page.employer.heading = EmployerHeading;
  page.employer.name = employer.get(Detail::Name);
  page.employer.lines = employer.addressLines();
  page.employer.facts.push_back({std::string(AccountLabel), employer.get(Detail::Account), false});
  if (employer.has(Detail::Province))
    page.employer.facts.push_back(
        {std::string(ProvinceLabel), employer.get(Detail::Province), false});

  page.employee.heading = EmployeeHeading;
  page.employee.name = employeeName(record);
  // Blank address lines are skipped, so the lines after them move up and leave no gap.
  for (Field line :
       {t4_record::Address1, t4_record::Address2, t4_record::Address3, t4_record::PostCode})
    if (std::string text = shown(record, line); !text.empty()) page.employee.lines.push_back(text);
  page.employee.facts.push_back(
      {std::string(SinLabel), shownSin(record.get(t4_record::Sin)), false});
  if (const std::string exempt = exemptions(record); !exempt.empty())
    page.employee.facts.push_back({std::string(ExemptLabel), exempt, false});

  preview::CopySection income{std::string(IncomeHeading), {}};
  addAmounts(income, record, IncomeAmounts);
  preview::CopySection benefits{std::string(BenefitsHeading), {}};
  addAmounts(benefits, record, BenefitAmounts);
  preview::CopySection other{std::string(OtherHeading), {}};
  addAmounts(other, record, OtherAmounts);
  // The only box of the sections that is not an amount; it comes after the amounts of its section
  // and is left out when the field is blank.
  if (const std::string rpp = shown(record, t4_record::RppNumber); !rpp.empty())
    other.boxes.push_back({std::string(RppNumberLabel), rpp, false});
  page.sections = {income, benefits, other};

  const std::string key = shown(record, t4_record::Key);
  page.footer = {std::string(KeepLine),
                 "KEY " + key + " - made by " + std::string(program_names::Return) + " " +
                     std::string(options::Version)};
  // Uses the mark and the employee's name set above, so it has to come after them. An amended copy
  // gives "T4 1992 EMPLOYEE COPY, AMENDED - Abernathy, Jane Q"; the original has no comma or mark
  // after the title.
  page.documentTitle = std::string(CopyForm) + " " + std::string(CopyTitle) +
                       (page.mark.empty() ? "" : ", " + page.mark) + " - " + page.employee.name;
  page.creator = std::string(program_names::Return) + " " + std::string(options::Version);
  return page;
}

}  // namespace t4::employer_return
