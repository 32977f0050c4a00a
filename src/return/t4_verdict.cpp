#include "return/t4_verdict.h"

#include "checks/entry_tables.h"

namespace t4::employer_return {

T4Verdict T4Checker::check(const T4InformationRecord& record) {
  checked_ = record;
  checks_.workingCopy() = record;
  checks_.workingCopy().fill(t4_record::StoredTail, ' ');
  checks_.RecordToEntryImage();
  checks_.EntryImageToRecord();
  checks_.SetEntryStatus();
  T4Verdict verdict;
  verdict.noSurname = allSpaces(record.get(t4_record::Surname));
  verdict.serious = checks_.entryStatus() != Yes || verdict.noSurname;
  verdict.minor = !verdict.serious && checks_.minorStatus() != Yes;
  if (!verdict.serious) return verdict;
  for (const maintenance::EntryField& f : maintenance::EntryFields) {
    if (f.kind != maintenance::EntryKind::Amount) continue;
    const char mark = checks_.markOf(f);
    if (mark == maintenance::marks::Serious || mark == maintenance::marks::TooBig)
      verdict.seriousFields.push_back(f.record);
  }
  return verdict;
}

}  // namespace t4::employer_return
