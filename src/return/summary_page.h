// The T4 Summary of the 1992 tax year: the totals of a drive's T4s, the employer's own CPP
// contributions and UIC premiums, the remittances and the balance, on one 80-column page
// printed through the printed-line writer.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/amount.h"
#include "common/print_line.h"
#include "common/records.h"
#include "platform/line_device.h"
#include "return/employer_details.h"
#include "return/t4_verdict.h"

namespace t4::employer_return {

// The record amounts the summary adds up, each over every T4 of the drive with its sign, exactly
// (the slip run's control totals keep the same sums, to their width).
enum class Total : std::uint8_t {
  GrossPay,
  CanadaPension,
  UicPremiums,
  Tax,
  QuebecPension,
  RppContributions,
  UnionDues,
  CharitableDonations,
};
inline constexpr Field SummedFields[] = {
    t4_record::GrossPay,  t4_record::CanadaPension,       t4_record::UicPremiums,
    t4_record::Tax,       t4_record::QuebecPension,       t4_record::RppContributions,
    t4_record::UnionDues, t4_record::CharitableDonations,
};
inline constexpr std::size_t TotalCount = std::size(SummedFields);
static_assert(static_cast<std::size_t>(Total::CharitableDonations) + 1 == TotalCount);

// What the summary is made of: the T4s counted and their totals.
struct SummaryFigures {
  std::uint64_t slips = 0;
  std::array<Amount, TotalCount> totals{};
  std::uint64_t serious = 0;  // T4s with serious errors, those without a surname among them
  std::uint64_t minor = 0;    // T4s with minor errors only
  // The KEYs (as stored, without their trailing spaces) of the T4s without a surname, in the
  // order added: serious errors that are neither slips nor in the totals.
  std::vector<std::string> uncounted;

  Amount total(Total t) const { return totals[static_cast<std::size_t>(t)]; }
  // Counts the T4 that `checked` checked last, with the verdict of that check: its amounts as
  // stored, which the check has read. A T4 without a surname is kept among the uncounted.
  void add(const T4Checker& checked, const T4Verdict& verdict);
};

// The lines of the return worked out from the figures.
struct ReturnLines {
  Amount line14;      // employment income: the gross pay
  Amount line16;      // employees' CPP contributions
  Amount line27;      // employer's CPP contributions: equal to line 16 in 1992
  Amount line18;      // employees' UIC premiums
  Amount line19;      // employer's UIC premiums: line 18 times the rate, to the cent
  Amount line22;      // income tax deducted
  Amount line80;      // total deductions: 16 + 27 + 18 + 19 + 22
  Amount line82;      // remittances: as given, else 0
  Amount difference;  // line 80 minus line 82: above 0 a balance due, below an overpayment
};

// A difference of this much or less is neither refunded nor charged.
inline constexpr Amount SmallDifference = Amount::fromUnits(200, 2);

// `line18` times `rate`, rounded to the cent (half a cent away from zero).
Amount employerUicPremiums(Amount line18, Amount rate);
ReturnLines returnLines(const SummaryFigures& figures, Amount uicRate,
                        std::optional<Amount> remitted);

// An amount of money as a command line gives it: digits, then a point and one or two decimals
// if any ("12500", "12500.5", "12500.50"); nullopt for anything else.
std::optional<Amount> parseMoney(std::string_view text);

// One line of the page, with the paper advance before it.
struct PageLine {
  char advance;
  PrintLine text;
};

// The page for the employer `employer` (its name, address lines and account number given);
// marked AMENDED beside its title when it is the summary of an amended return.
std::vector<PageLine> summaryPage(const SummaryFigures& figures, const EmployerDetails& employer,
                                  std::optional<Amount> remitted, bool amended = false);

// Prints `page` as one printing: open, every line through the printed-line writer, close.
void printPage(LineDevice& printer, const std::vector<PageLine>& page);

}  // namespace t4::employer_return
