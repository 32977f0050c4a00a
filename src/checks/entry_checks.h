// The check pass of the entry screen, without a screen: the working copy of the T4, EntryImage
// with its marks, the NumberFixBlock and the two outcomes EntryStatus and MinorStatus, with the
// steps that place a record on the entry image, take the image back into the record through
// FIXNUMBR, cross-check it against the 1992 limits and set the outcomes.
//
// PRMAKET4 holds one and runs it for the entry screen, the change and delete actions, the
// one-T4 display and the error check report; the CSV tool runs the same pass over each row it
// reads, as if the row had been typed on the entry screen.
//
// A pass over a T4 goes: the working copy (PrepareNewRecord, or a stored record put into
// workingCopy()), RecordToEntryImage, typing (typeInto, or the screen's own accept into
// entryImage()), EntryImageToRecord, SetEntryStatus. What it found is then read through
// entryStatus(), minorStatus(), markOf(), reasonFor() and shownIn(); the record to keep is
// workingCopy().
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "checks/entry_marks.h"
#include "checks/entry_tables.h"
#include "common/records.h"

namespace t4::checks {

// Why the check pass put a mark into a mark column. The screen shows only the mark; the reason
// is kept beside it for tools that tell the marks in words.
enum class MarkReason : std::uint8_t {
  None,
  NotANumber,           // "*": the normaliser found no number in the text
  TooManyDecimals,      // "*": more decimals than the field's format allows
  Negative,             // "*": a minus sign
  TooManyDigits,        // "S": more integer digits than the field's format allows
  TooLong,              // "S": a text longer than its record field keeps
  Missing,              // "!": a required item is blank
  NoIncome,             // "!": neither gross pay nor commissions
  NoTax,                // "!": income without tax deducted
  NoUicPremiums,        // "!": gross pay, not UIC exempt, no premiums
  NoCanadaPension,      // "!": gross pay, not CPP exempt, no contributions
  InsurableNotCovered,  // "!" on the calculated field: more insurable earnings than covered
  InsurableMissing,     // "!" on the calculated field: premiums without insurable earnings
  AboveUicMaximum,      // "!": UIC premiums above the 1992 maximum
  AboveCppMaximum,      // "!": Canada pension above the 1992 maximum
  NoRppNumber,          // "!": RPP contributions without an RPP number
};

// The KEY as the add action takes it (`LeftJustifyKey`): leading spaces removed, the rest
// moved left; spaces inside stay.
std::string_view leftJustified(std::string_view key);

// Whether `typed`, what a name, SIN, address or post code field holds, erases that field, as
// the entry screen's help box tells: "!" characters only, spaces around them aside.
bool erasesText(std::string_view typed);

class EntryChecks {
 public:
  // Step 5 of the add action: the working copy := `key` (cut or padded to 5), spaces, and "0"
  // digits in the eighteen amounts that the entry screen maintains.
  void prepareNewRecord(std::string_view key);
  // EntryImage := the entry template with the working copy placed on it.
  void RecordToEntryImage();
  // Takes EntryImage into the working copy field by field, normalising the amounts, setting
  // the marks, and ends with CrossChecks.
  void EntryImageToRecord();
  // FIXNUMBR on the NumberFixBlock, then the negative rule.
  void NormaliseAmount();
  // The 1992 cross-checks: minor marks on the working copy's required items and limits.
  void CrossChecks();
  // EntryStatus and MinorStatus from the marks of EntryImage.
  void SetEntryStatus();

  // Types `text` into the input field `field` of EntryImage as the operator would: over the
  // whole field, cut to it or padded with spaces.
  void typeInto(const EntryField& field, std::string_view text);

  // --- the state of the pass ---
  // The working copy: the 350 characters of the T4 and 5 spaces.
  T4InformationRecord& workingCopy() { return workingCopy_; }
  const T4InformationRecord& workingCopy() const { return workingCopy_; }
  // The 18 rows of the entry screen body, with the marks and the normalised amounts.
  EntryImageBlock& entryImage() { return EntryImage; }
  const EntryImageBlock& entryImage() const { return EntryImage; }
  // "YES" when SetEntryStatus found no serious mark; the entry dialogue moves it on ("NO ",
  // "QIT") through the reference.
  std::string_view& entryStatus() { return EntryStatus; }
  std::string_view entryStatus() const { return EntryStatus; }
  // "NO " when SetEntryStatus found a minor mark and no serious one.
  std::string_view minorStatus() const { return MinorStatus; }

  // --- what the last pass found, field by field ---
  // The mark of `field` (a field with a mark column): marks::None, Serious, TooBig or Minor.
  char markOf(const EntryField& field) const { return EntryImage[field.mark().offset]; }
  // Why that mark was set.
  MarkReason reasonFor(const EntryField& field) const {
    return reasons_[MarkSlotAt[field.mark().offset]];
  }
  // What `field` shows now: the normalised window of an amount taken, the text as typed, the
  // covered earnings in the calculated field when the cross-checks put them there.
  std::string_view shownIn(const EntryField& field) const { return EntryImage.get(field.screen()); }

 private:
  friend class CheckSteps;

  // Entry rules for one field of the entry screen.
  void takeText(const EntryField& field);
  void takeFlag(const EntryField& field);
  void takeAmount(const EntryField& field);
  void takeRppNumber(const EntryField& field);
  void placeAmount(const EntryField& field);
  void setMark(const EntryField& field, char mark, MarkReason reason);
  // The amount that the amount field `field` holds in the working copy.
  Amount amountIn(const EntryField& field) const;

  // For each position of EntryImage that is a mark column, its place in Reasons.
  static constexpr std::array<std::uint8_t, EntryImageSize> MarkSlotAt = [] {
    std::array<std::uint8_t, EntryImageSize> slots{};
    for (std::size_t i = 0; i < MarkOffsets.size(); ++i)
      slots[MarkOffsets[i]] = static_cast<std::uint8_t>(i);
    return slots;
  }();

  T4InformationRecord workingCopy_;
  EntryImageBlock EntryImage;
  NumberFixBlock numberFix_;
  std::string_view EntryStatus = No;
  std::string_view MinorStatus = Yes;
  std::array<MarkReason, MarkOffsets.size()> reasons_{};
};

}  // namespace t4::checks
