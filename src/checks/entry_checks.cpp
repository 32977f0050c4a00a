// The check pass of the entry screen: placing a record on EntryImage and taking EntryImage back
// into the record through the field rules.
#include "checks/entry_checks.h"

#include <algorithm>
#include <array>

#include "numbers/fixnumbr.h"
#include "text/spaces.h"

namespace t4::checks {

namespace {

// The entry screen's labels in an otherwise blank EntryImage, made once at compile time.
using EntryImageText = std::array<char, EntryImageSize>;
consteval EntryImageText labelledEntryImage() {
  EntryImageText image{};
  image.fill(' ');
  for (const auto& label : EntryLabels) {
    const Field at = entryField(label.row, label.column, label.text.size());
    for (std::size_t i = 0; i < label.text.size(); ++i) image[at.offset + i] = label.text[i];
  }
  return image;
}
constexpr EntryImageText LabelledEntryImage = labelledEntryImage();

// Places the entry screen's labels into an otherwise blank EntryImage.
void placeEntryLabels(EntryImageBlock& image) {
  std::copy(LabelledEntryImage.begin(), LabelledEntryImage.end(), image.all().begin());
}

// The window of a 14- or 16-character display edit that an amount field shows.
std::string_view window(std::string_view edit, const EntryField& field) {
  return edit.substr(static_cast<std::size_t>(field.window - 1), field.width);
}

// An amount field shows the window of a display edit: every amount field is AmountFieldWidth
// wide and its window lies inside the edit (the entry fields' table checks both).
void showWindow(EntryImageBlock& image, const EntryField& field, std::string_view edit) {
  image.set(field.screen(), window(edit, field));
}

consteval bool windowsShowTheDigitsAllowed() {
  for (const auto& f : EntryFields) {
    if (f.kind != EntryKind::Amount) continue;
    // The edit's integer positions that the window shows, and the point and both decimals.
    const int shownPositions = EntryAmountEdit.integerPositions - (f.window - 1);
    const int pointAt = EntryAmountEdit.integerPositions + 1;
    if (shownPositions < f.integerDigitsAllowed() ||
        f.window + static_cast<int>(f.width) - 1 < pointAt + EntryAmountEdit.decimals)
      return false;
    if (f.decimalDigitsAllowed() != EntryAmountEdit.decimals ||
        f.record.decimals != EntryAmountEdit.decimals)
      return false;
  }
  return true;
}
static_assert(windowsShowTheDigitsAllowed());

// Whether the normaliser's digits are a number: the test it makes before it looks at the
// decimals and the integer digits, which a text that is no number fails.
bool digitsAreANumber(std::string_view digits) {
  return std::all_of(digits.begin(), digits.end() - 1, isDigit) &&
         (isDigit(digits.back()) || isMarkedDigit(digits.back()));
}

// The eighteen amounts that a new record holds as "0" digits.
constexpr bool maintainedAmount(const EntryField& f) {
  return f.kind == EntryKind::Amount;
}

}  // namespace

std::string_view leftJustified(std::string_view key) {
  const std::size_t first = key.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : key.substr(first);
}

bool erasesText(std::string_view typed) {
  const std::string_view text = trimmed(typed);
  return !text.empty() && text.find_first_not_of(ClearCharacter) == std::string_view::npos;
}

void EntryChecks::prepareNewRecord(std::string_view key) {
  workingCopy_.fillAll(' ');
  workingCopy_.set(t4_record::Key, key);
  for (const auto& f : EntryFields)
    if (maintainedAmount(f)) workingCopy_.fill(f.record, '0');
}

void EntryChecks::RecordToEntryImage() {
  placeEntryLabels(EntryImage);
  for (const EntryField& f : EntryFields) {
    switch (f.kind) {
      case EntryKind::Shown:
      case EntryKind::Text:
      case EntryKind::RppNumber:
        EntryImage.set(f.screen(), workingCopy_.get(f.record));
        break;
      case EntryKind::Flag:
        EntryImage.set(f.screen(), workingCopy_.get(f.record).substr(0, 1));
        break;
      case EntryKind::Amount:
        placeAmount(f);
        break;
      case EntryKind::Calculated:
        break;
    }
  }
}

void EntryChecks::EntryImageToRecord() {
  for (const std::size_t mark : MarkOffsets) EntryImage[mark] = marks::None;
  reasons_.fill(MarkReason::None);
  for (const EntryField& f : EntryFields) {
    switch (f.kind) {
      case EntryKind::Text:
        takeText(f);
        break;
      case EntryKind::Flag:
        takeFlag(f);
        break;
      case EntryKind::Amount:
        takeAmount(f);
        break;
      case EntryKind::RppNumber:
        takeRppNumber(f);
        break;
      case EntryKind::Shown:
      case EntryKind::Calculated:
        break;
    }
  }
  CrossChecks();
}

void EntryChecks::typeInto(const EntryField& field, std::string_view text) {
  EntryImage.set(field.screen(), text);
}

void EntryChecks::NormaliseAmount() {
  FIXNUMBR(numberFix_);
  if (numberFix_[number_fix::SignCharacter.offset] == '-')
    numberFix_[number_fix::ResultFlag.offset] = marks::Serious;
}

void EntryChecks::setMark(const EntryField& field, char mark, MarkReason reason) {
  EntryImage[field.mark().offset] = mark;
  reasons_[MarkSlotAt[field.mark().offset]] = reason;
}

// A blank field keeps the record's text; one of "!" characters only clears it, as the help box
// says, so that no "!" reaches the slip; a text that fits the record field replaces it, padded
// with spaces. A longer one (a surname of more than 19
// characters, a first name of more than 15) is marked "S" and the record keeps its text:
// nothing typed is dropped without a mark.
void EntryChecks::takeText(const EntryField& field) {
  const std::string_view typed = EntryImage.get(field.screen());
  if (allSpaces(typed)) return;
  if (erasesText(typed)) return workingCopy_.fill(field.record, ' ');
  if (trimmedRight(typed).size() > field.record.width)
    return setMark(field, marks::TooBig, MarkReason::TooLong);
  workingCopy_.set(field.record, typed);
}

// A space keeps the flag, a lone "!" clears it, any other character sets it.
void EntryChecks::takeFlag(const EntryField& field) {
  const std::string_view typed = EntryImage.get(field.screen());
  if (typed.front() == ' ') return;
  workingCopy_.set(field.record, typed.front() == ClearCharacter ? std::string_view{} : typed);
}

// A blank field keeps the record's amount; any other text goes through the normaliser, and a
// usable result is stored and shown as the normaliser gives it.
void EntryChecks::takeAmount(const EntryField& field) {
  const std::string_view typed = EntryImage.get(field.screen());
  if (allSpaces(typed)) return;
  numberFix_.set(number_fix::AmountText, typed);
  numberFix_.set(number_fix::Format, field.format);
  NormaliseAmount();
  const char verdict = numberFix_[number_fix::ResultFlag.offset];
  if (verdict != ' ') {
    MarkReason reason = MarkReason::TooManyDigits;
    if (verdict == marks::Serious) {
      if (!digitsAreANumber(numberFix_.get(number_fix::AmountDigits)))
        reason = MarkReason::NotANumber;
      else if (numberFix_[number_fix::SignCharacter.offset] == '-')
        reason = MarkReason::Negative;
      else
        reason = MarkReason::TooManyDecimals;
    }
    setMark(field, verdict, reason);
    return;
  }
  setAmount(workingCopy_, field.record,
            readZoned(numberFix_.get(number_fix::AmountDigits), number_fix::AmountDigits.decimals));
  showWindow(EntryImage, field, numberFix_.get(number_fix::EditedAmount));
}

// Twelve spaces keep the number, twelve "!" clear it, anything else is stored as typed.
void EntryChecks::takeRppNumber(const EntryField& field) {
  const std::string_view typed = EntryImage.get(field.screen());
  if (allSpaces(typed)) return;
  if (typed.find_first_not_of(ClearCharacter) == std::string_view::npos)
    workingCopy_.fill(field.record, ' ');
  else
    workingCopy_.set(field.record, typed);
}

// The edit shows a zero as spaces over its whole width, so a zero amount's window is spaces;
// any other amount shows the window of its edit.
void EntryChecks::placeAmount(const EntryField& field) {
  static_assert(EntryAmountEdit.blankWhenZero);
  showWindow(EntryImage, field, editAmount(amountIn(field), EntryAmountEdit));
}

Amount EntryChecks::amountIn(const EntryField& field) const {
  return readZoned(workingCopy_.get(field.record), field.record.decimals);
}

}  // namespace t4::checks
