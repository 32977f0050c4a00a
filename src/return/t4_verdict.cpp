/*
 * Runs one stored T4 through the entry screen's checks and sums up the resulting marks as a
 * verdict. check() keeps an untouched copy of the record, which storedAmount() and storedKey()
 * read afterwards, and works on a second copy inside the checks object. The next call replaces
 * both copies, so the stored values have to be read before another T4 is checked.
 */
#include "return/t4_verdict.h"

#include <algorithm>

#include "checks/entry_tables.h"

namespace t4::employer_return {
namespace {

using checks::MarkReason;

// A required item that is missing, by its entry field.
struct MissingItem {
  std::string_view field;
  std::string_view words;
};
inline constexpr MissingItem MissingItems[] = {
    {"Surname", "no surname"}, {"FirstName", "no first name"}, {"Sin", "no SIN"},
    {"Address1", "no address"}, {"PostCode", "no post code"},
};

// A minor mark of `field` in a few words.
std::string_view minorInWords(const checks::EntryField& field, MarkReason reason) {
  switch (reason) {
    case MarkReason::Missing:
      for (const MissingItem& item : MissingItems)
        if (item.field == field.name) return item.words;
      return "a required item missing";
    case MarkReason::NoIncome:
      return "no gross pay or commissions";
    case MarkReason::NoTax:
      return "no tax deducted";
    case MarkReason::NoUicPremiums:
      return "no UIC premiums";
    case MarkReason::NoCanadaPension:
      return "no CPP contributions";
    case MarkReason::InsurableNotCovered:
      return "more UIC insurable earnings than the premiums cover";
    case MarkReason::InsurableMissing:
      return "no UIC insurable earnings";
    case MarkReason::AboveUicMaximum:
      return "UIC premiums above the 1992 maximum";
    case MarkReason::AboveCppMaximum:
      return "CPP contributions above the 1992 maximum";
    case MarkReason::NoRppNumber:
      return "no RPP registration number";
    default:
      return "a minor error";
  }
}

}  // namespace

T4Verdict T4Checker::check(const T4InformationRecord& record) {
  checked_ = record;
  checks_.workingCopy() = record;
  // The blanks go into the working copy alone; checked_ and the caller's record keep their tail.
  checks_.workingCopy().fill(t4_record::StoredTail, ' ');
  checks_.RecordToEntryImage();
  checks_.EntryImageToRecord();
  checks_.SetEntryStatus();
  T4Verdict verdict;
  verdict.noSurname = allSpaces(record.get(t4_record::Surname));
  verdict.serious = checks_.entryStatus() != Yes || verdict.noSurname;
  // Serious wins over minor: a T4 with both kinds of mark has `minor` false and no minorFindings.
  verdict.minor = !verdict.serious && checks_.minorStatus() != Yes;
  if (verdict.minor) {
    for (const checks::EntryField& f : checks::EntryFields) {
      if (!f.hasMark() || checks_.markOf(f) != checks::marks::Minor) continue;
      const std::string_view words = minorInWords(f, checks_.reasonFor(f));
      // Two marks can come to the same words, such as "a minor error", and are then listed once.
      // The views point at string literals, so they stay valid after the checker is gone.
      if (std::find(verdict.minorFindings.begin(), verdict.minorFindings.end(), words) ==
          verdict.minorFindings.end())
        verdict.minorFindings.push_back(words);
    }
  }
  if (!verdict.serious) return verdict;
  // The list can stay empty on a serious T4, for example when the surname is missing or the mark
  // is on a field that is not an amount.
  for (const checks::EntryField& f : checks::EntryFields) {
    if (f.kind != checks::EntryKind::Amount) continue;
    const char mark = checks_.markOf(f);
    if (mark == checks::marks::Serious || mark == checks::marks::TooBig)
      verdict.seriousFields.push_back(f.record);
  }
  return verdict;
}

}  // namespace t4::employer_return
