// Cross-checks of a T4 against itself and the 1992 limits, and the error status of its marks.
#include <array>

#include "checks/check_tables.h"
#include "checks/entry_checks.h"

namespace t4::checks {

namespace {

constexpr EntryField Surname = entryFieldNamed("Surname");
constexpr EntryField FirstName = entryFieldNamed("FirstName");
constexpr EntryField Sin = entryFieldNamed("Sin");
constexpr EntryField Address1 = entryFieldNamed("Address1");
constexpr EntryField PostCode = entryFieldNamed("PostCode");
constexpr EntryField GrossPay = entryFieldNamed("GrossPay");
constexpr EntryField Commissions = entryFieldNamed("Commissions");
constexpr EntryField Tax = entryFieldNamed("Tax");
constexpr EntryField UicPremiums = entryFieldNamed("UicPremiums");
constexpr EntryField CanadaPension = entryFieldNamed("CanadaPension");
constexpr EntryField UicInsurable = entryFieldNamed("UicInsurable");
constexpr EntryField RppContributions = entryFieldNamed("RppContributions");
constexpr EntryField RppNumber = entryFieldNamed("RppNumber");
constexpr EntryField Calculated = entryFieldNamed("Calculated");

// The required items: marked when the record field is all spaces.
constexpr EntryField RequiredItems[] = {Surname, FirstName, Sin, Address1, PostCode};

}  // namespace

// One run of the cross-checks over the working copy and the marks of EntryImage.
class CheckSteps {
 public:
  explicit CheckSteps(EntryChecks& checks)
      : checks_(checks), record_(checks.workingCopy_), image_(checks.EntryImage) {}

  void requiredItems() {
    for (const auto& item : RequiredItems)
      if (record_.isSpaces(item.record) && markIsSpace(item)) mark(item, MarkReason::Missing);
  }

  // Some income (gross pay or commissions), and then some tax.
  void incomeAndTax() {
    if (!markIsSpace(GrossPay)) return;
    if (!positive(GrossPay) && !positive(Commissions)) {
      mark(GrossPay, MarkReason::NoIncome);
      mark(Commissions, MarkReason::NoIncome);
    } else if (!positive(Tax)) {
      mark(Tax, MarkReason::NoTax);
    }
  }

  // Premiums and contributions, unless the employee is exempt.
  void deductionsRequired() {
    if (!positive(GrossPay)) return;
    if (record_.isSpaces(t4_record::UicExempt) && !positive(UicPremiums))
      mark(UicPremiums, MarkReason::NoUicPremiums);
    if (record_.isSpaces(t4_record::CppExempt) && !positive(CanadaPension))
      mark(CanadaPension, MarkReason::NoCanadaPension);
  }

  // The insurable earnings must be there and within what the premium covers; the covered
  // earnings are shown in the calculated field when they are not.
  void insurableEarnings() {
    if (!markIsSpace(UicInsurable) || !markIsSpace(UicPremiums)) return;
    const Amount covered = coveredEarnings(amount(UicPremiums));
    const Amount insurable = amount(UicInsurable);
    const bool notCovered = covered < insurable;
    if (notCovered || (insurable.isZero() && !amount(UicPremiums).isZero())) {
      mark(Calculated, notCovered ? MarkReason::InsurableNotCovered : MarkReason::InsurableMissing);
      image_.set(Calculated.screen(), std::string_view(editAmount(covered, EntryAmountEdit))
                                          .substr(Calculated.window - 1, Calculated.width));
    } else {
      image_.fill(Calculated.screen(), ' ');
    }
  }

  void maximums() {
    if (markIsSpace(UicPremiums) && amount(UicPremiums) > UicMaximumPremium)
      mark(UicPremiums, MarkReason::AboveUicMaximum);
    if (markIsSpace(CanadaPension) && amount(CanadaPension) > CppMaximumContribution)
      mark(CanadaPension, MarkReason::AboveCppMaximum);
  }

  // Pension plan contributions need the plan's number.
  void pensionPlanNumber() {
    if (markIsSpace(RppContributions) && markIsSpace(RppNumber) && positive(RppContributions) &&
        record_.isSpaces(RppNumber.record)) {
      mark(RppContributions, MarkReason::NoRppNumber);
      mark(RppNumber, MarkReason::NoRppNumber);
    }
  }

 private:
  bool markIsSpace(const EntryField& f) const { return image_[f.mark().offset] == marks::None; }
  // Only into a mark column that holds a space: a "*" or "S" stays, for the typed amount it
  // marks never reached the record and still has to be fixed.
  void mark(const EntryField& f, MarkReason reason) {
    if (markIsSpace(f)) checks_.setMark(f, marks::Minor, reason);
  }
  Amount amount(const EntryField& f) const { return checks_.amountIn(f); }
  bool positive(const EntryField& f) const { return amount(f) > Amount{}; }

  EntryChecks& checks_;
  const T4InformationRecord& record_;
  EntryImageBlock& image_;
};

// No step weakens a mark: "!" goes only into a mark column that holds a space, so an amount
// the normaliser refused keeps its "*" or "S" and the record cannot be kept until it is fixed.
void EntryChecks::CrossChecks() {
  CheckSteps pass(*this);
  pass.requiredItems();
  pass.incomeAndTax();
  pass.deductionsRequired();
  pass.insurableEarnings();
  pass.maximums();
  pass.pensionPlanNumber();
}

// A serious mark can stand beside an amount, or beside a text typed longer than its record
// field keeps.
void EntryChecks::SetEntryStatus() {
  EntryStatus = Yes;
  for (const std::size_t mark : SeriousMarkOffsets) {
    const char m = EntryImage[mark];
    if (m == marks::Serious || m == marks::TooBig) {
      EntryStatus = No;
      return;
    }
  }
  MinorStatus = Yes;
  for (const std::size_t mark : MarkOffsets)
    if (EntryImage[mark] == marks::Minor) MinorStatus = No;
}

}  // namespace t4::checks
