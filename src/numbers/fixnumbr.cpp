#include "numbers/fixnumbr.h"

#include <span>
#include <string>
#include <string_view>

#include "common/amount.h"

namespace t4 {
namespace {

// Positions (from 1) inside the block's fields.
constexpr int IntegerPositions = 10;     // AmountDigits 1-10: the digits before the implied point
constexpr int DigitPositions = 14;       // AmountDigits 1-14; 11-14 hold the four decimals
constexpr int EditedPointPosition = 11;  // EditedAmount: where "." goes
constexpr int MostDecimalsKept = 4;      // typed decimals beyond these are ignored
constexpr int FormatSlack = 3;           // ScanEnd: room for a point and signs around the digits
static_assert(number_fix::AmountDigits.width == DigitPositions);
static_assert(number_fix::EditedAmount.width == 16);
// The widest format ("104") scans the whole text.
static_assert(IntegerPositions + MostDecimalsKept + FormatSlack == number_fix::AmountText.width);

constexpr std::string_view DefaultFormat = "104";  // also what "000" means
constexpr std::string_view ResetFormat = "000";
constexpr std::string_view MostIntegerDigits = "10";
constexpr char MostDecimalDigits = '4';

constexpr char Blank = ' ';
constexpr char NotANumber = '*';
constexpr char DoesNotFit = 'S';

// EditedAmount layouts chosen by DecimalDigitsAllowed: 10 integer positions, ".", the decimals,
// the sign position; the rest of the 16 characters stay blank.
struct EditedLayout {
  char decimalDigitsAllowed;
  AmountEdit edit;
};
constexpr EditedLayout EditedLayouts[] = {
    {'2', AmountEdit{IntegerPositions, 2}},  // positions 1-14
    {'3', AmountEdit{IntegerPositions, 3}},  // positions 1-15
};
constexpr AmountEdit OtherEditedLayout{IntegerPositions, 4};  // "0", "1", "4": positions 1-16
static_assert(OtherEditedLayout.width() + 1 == number_fix::EditedAmount.width);
static_assert(EditedLayouts[0].edit.width() + 1 <= number_fix::EditedAmount.width);
static_assert(EditedLayouts[1].edit.width() + 1 <= number_fix::EditedAmount.width);

int digitValue(char c) {
  return c - '0';
}

// One call of the normaliser: the block and the work fields, all set afresh.
class Normaliser {
 public:
  explicit Normaliser(NumberFixBlock& block) : block_(block) {}
  void run();

 private:
  // The steps, in the order they run.
  void start();
  bool emptyText();
  bool formatTest();
  void scanFromTheRight();
  void scanTests();
  void countDecimals();
  void copyDecimals();
  void copyIntegerPart();
  void CopyStep();
  void trailingZeros();
  void rawDisplay();
  void leadingZeros();
  bool numberTest() const;
  void decimalTest();
  void countIntegerDigits();
  void integerTest();
  void settleSign();
  void signedRewrite();
  void editValue();

  // Characters of the block's fields by position from 1.
  char& AmountText(int pos) { return block_[number_fix::AmountText.offset + pos - 1]; }
  char& EditedAmount(int pos) { return block_[number_fix::EditedAmount.offset + pos - 1]; }
  char& AmountDigits(int pos) { return block_[number_fix::AmountDigits.offset + pos - 1]; }
  char AmountDigits(int pos) const { return block_[number_fix::AmountDigits.offset + pos - 1]; }
  char& ResultFlag() { return block_[number_fix::ResultFlag.offset]; }
  char& SignCharacter() { return block_[number_fix::SignCharacter.offset]; }
  char DecimalDigitsAllowed() const { return block_[number_fix::DecimalDigitsAllowed.offset]; }
  int IntegerDigitsAllowed() const {
    const std::string_view allowed = block_.get(number_fix::IntegerDigitsAllowed);
    return digitValue(allowed[0]) * 10 + digitValue(allowed[1]);
  }
  Amount digitsValue() const { return amountOf(block_, number_fix::AmountDigits); }

  NumberFixBlock& block_;
  int ScanEnd = 0;
  int LastPos = 0;
  int PointPos = 0;
  int DecimalCount = 0;
  int IntegerCount = 0;
  int ScanPos = 0;
  int OutPos = 0;
  char TrailingSign = Blank;
  Amount PowerOfTen;
  bool scanStopped_ = false;
  // Characters typed left of the tenth integer position, nearest first. The value cannot hold
  // them, so they must be blanks or zeros for the text to be read as it was typed.
  std::string droppedIntegerText_;
};

void Normaliser::run() {
  start();
  if (emptyText()) return;
  if (!formatTest()) return;
  ScanEnd = IntegerDigitsAllowed() + digitValue(DecimalDigitsAllowed()) + FormatSlack;
  scanFromTheRight();
  if (PointPos == 0) PointPos = LastPos;
  countDecimals();
  copyDecimals();
  copyIntegerPart();
  trailingZeros();
  rawDisplay();
  leadingZeros();
  if (!numberTest()) {
    ResultFlag() = NotANumber;
    return;  // the raw display stays; the format is not reset
  }
  decimalTest();
  countIntegerDigits();
  integerTest();
  settleSign();
  signedRewrite();
  editValue();
  block_.set(number_fix::Format, ResetFormat);
}

void Normaliser::start() {
  block_.fill(number_fix::EditedAmount, Blank);
  LastPos = 0;
  PointPos = 0;
  block_.fill(number_fix::AmountDigits, Blank);
  ResultFlag() = Blank;
  SignCharacter() = Blank;
  TrailingSign = Blank;
}

// All 17 characters blank: a zero, with the format left as the caller set it.
bool Normaliser::emptyText() {
  if (!block_.isSpaces(number_fix::AmountText)) return false;
  block_.fill(number_fix::AmountDigits, '0');
  EditedAmount(EditedPointPosition) = '.';
  return true;
}

// Settles the format; false when it cannot be met ("S", no result, format not reset).
bool Normaliser::formatTest() {
  const std::string_view format = block_.get(number_fix::Format);
  for (char c : format) {
    if (!isDigit(c)) {
      block_.set(number_fix::Format, DefaultFormat);
      break;
    }
  }
  if (block_.get(number_fix::IntegerDigitsAllowed) > MostIntegerDigits ||
      DecimalDigitsAllowed() > MostDecimalDigits) {
    ResultFlag() = DoesNotFit;
    return false;
  }
  if (block_.get(number_fix::Format) == ResetFormat) block_.set(number_fix::Format, DefaultFormat);
  return true;
}

// Finds LastPos (rightmost character neither blank nor a trailing sign) and PointPos (first "."
// from the right), taking one trailing sign on the way.
void Normaliser::scanFromTheRight() {
  scanStopped_ = false;
  for (ScanPos = ScanEnd; ScanPos >= 1 && !scanStopped_; --ScanPos) scanTests();
}

// The three tests on AmountText(ScanPos), each reading the character afresh (a trailing sign
// taken reads blank).
void Normaliser::scanTests() {
  const char first = AmountText(ScanPos);
  if ((first == '+' || first == '-' || first == ')') && TrailingSign == Blank && LastPos == 0) {
    TrailingSign = first;
    AmountText(ScanPos) = Blank;
  }
  if (AmountText(ScanPos) == '.' && PointPos == 0) {
    PointPos = ScanPos;
    EditedAmount(EditedPointPosition) = '.';
    if (LastPos != 0) {
      scanStopped_ = true;
      return;
    }
  }
  if (AmountText(ScanPos) != Blank && LastPos == 0) {
    LastPos = ScanPos;
    if (PointPos != 0) scanStopped_ = true;
  }
}

void Normaliser::countDecimals() {
  DecimalCount = LastPos - PointPos;
  if (DecimalCount > MostDecimalsKept) {
    LastPos = PointPos + MostDecimalsKept;
    DecimalCount = MostDecimalsKept;
    ResultFlag() = NotANumber;
  }
}

void Normaliser::copyDecimals() {
  OutPos = IntegerPositions + DecimalCount;
  ScanPos = LastPos;
  while (ScanPos > PointPos) CopyStep();
}

void Normaliser::copyIntegerPart() {
  ScanPos = EditedAmount(EditedPointPosition) == '.' ? PointPos - 1 : PointPos;
  OutPos = IntegerPositions;
  droppedIntegerText_.clear();
  while (ScanPos >= 1) {
    const int pos = ScanPos;
    const bool noPlaceLeft = OutPos == 0;
    CopyStep();
    if (noPlaceLeft) droppedIntegerText_ += AmountText(pos);  // a sign taken reads blank
  }
}

// Moves one character from AmountText(ScanPos) to AmountDigits(OutPos), taking a sign on the way
// (a sign taken is blanked in the text and copied as a blank).
void Normaliser::CopyStep() {
  const char c = AmountText(ScanPos);
  if (c == '-' || c == '+' || (c == '(' && SignCharacter() == Blank)) {
    SignCharacter() = c;
    AmountText(ScanPos) = Blank;
  }
  if (OutPos > 0 && ScanPos > 0) AmountDigits(OutPos) = AmountText(ScanPos);
  if (ScanPos > 0) --ScanPos;
  if (OutPos > 0) --OutPos;
}

void Normaliser::trailingZeros() {
  for (OutPos = DigitPositions; OutPos > IntegerPositions && AmountDigits(OutPos) == Blank;
       --OutPos)
    AmountDigits(OutPos) = '0';
}

// The display as read, before any check: integer positions with their leading blanks, ".",
// four decimals, position 16 blank.
void Normaliser::rawDisplay() {
  for (int pos = IntegerPositions + 1; pos <= DigitPositions; ++pos)
    EditedAmount(pos + 1) = AmountDigits(pos);
  EditedAmount(EditedPointPosition) = '.';
  for (int pos = 1; pos <= IntegerPositions; ++pos) EditedAmount(pos) = AmountDigits(pos);
}

// Leading blanks of the integer positions become zeros. When characters were typed beyond the
// tenth integer position the ten positions are all typed ones, so a blank among them is a blank
// between digits and stays for the number test to find.
void Normaliser::leadingZeros() {
  if (!allSpaces(droppedIntegerText_)) return;
  for (OutPos = 1; OutPos <= IntegerPositions && AmountDigits(OutPos) == Blank; ++OutPos)
    AmountDigits(OutPos) = '0';
}

// Fourteen digit characters (the last may carry the negative mark), and any characters typed
// beyond the tenth integer position are leading blanks followed by digits.
bool Normaliser::numberTest() const {
  for (int pos = 1; pos < DigitPositions; ++pos)
    if (!isDigit(AmountDigits(pos))) return false;
  if (!isDigit(AmountDigits(DigitPositions)) && !isMarkedDigit(AmountDigits(DigitPositions)))
    return false;
  const std::size_t typed = droppedIntegerText_.find_last_not_of(Blank);
  if (typed == std::string::npos) return true;
  for (std::size_t i = 0; i <= typed; ++i)
    if (!isDigit(droppedIntegerText_[i])) return false;
  return true;
}

// More decimals typed than allowed: "*". So is a letter "p" to "y" typed as the fourth decimal:
// the number test lets the stored form of a negative last digit through, but a typed one is a
// letter, not a sign. With fewer than four decimals allowed the first test has set "*" already.
void Normaliser::decimalTest() {
  if (DecimalCount > digitValue(DecimalDigitsAllowed())) ResultFlag() = NotANumber;
  if (isMarkedDigit(AmountDigits(DigitPositions))) ResultFlag() = NotANumber;
}

// IntegerCount: the digits before the point without leading zeros.
void Normaliser::countIntegerDigits() {
  IntegerCount = 0;
  const Amount value = digitsValue();
  if (value < Amount::fromUnits(1, 0)) return;
  PowerOfTen = Amount::fromUnits(1, 0);
  for (ScanPos = 0;; ++ScanPos) {
    if (PowerOfTen > value) {
      IntegerCount = ScanPos;
      return;
    }
    PowerOfTen = Amount::fromRaw(PowerOfTen.raw() * 10);
  }
}

// More integer digits than allowed: "S", unless the text already failed as a number. Digits
// typed beyond the tenth integer position count too, unless they are all zeros.
void Normaliser::integerTest() {
  const bool droppedDigits = droppedIntegerText_.find_first_not_of(" 0") != std::string::npos;
  if ((IntegerCount > IntegerDigitsAllowed() || droppedDigits) && ResultFlag() != NotANumber)
    ResultFlag() = DoesNotFit;
}

// "(" closed by ")" is "-"; a sign written in front wins over one written behind.
void Normaliser::settleSign() {
  if (TrailingSign == ')' && SignCharacter() == '(') SignCharacter() = '-';
  if (SignCharacter() == Blank) SignCharacter() = TrailingSign;
}

// The digits rewritten in the signed form: a marked zero becomes plain zeros.
void Normaliser::signedRewrite() {
  const Amount value = digitsValue();
  setAmount(block_, number_fix::AmountDigits, SignCharacter() == '-' ? -value : value);
}

// The display form in the layout DecimalDigitsAllowed chooses; a zero shows as all blanks.
void Normaliser::editValue() {
  block_.fill(number_fix::EditedAmount, Blank);
  const Amount value = digitsValue();
  if (value.isZero()) return;
  AmountEdit edit = OtherEditedLayout;
  for (const auto& layout : EditedLayouts)
    if (layout.decimalDigitsAllowed == DecimalDigitsAllowed()) edit = layout.edit;
  const std::string shown = editAmount(value, edit);
  block_.put(number_fix::EditedAmount.offset, shown);
  block_[number_fix::EditedAmount.offset + shown.size()] = value.isNegative() ? '-' : Blank;
}

}  // namespace

void FIXNUMBR(NumberFixBlock& block) {
  Normaliser(block).run();
}

}  // namespace t4
