#include "numbers/fixnumbr.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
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
static_assert(NumberFix::AmountDigits.width == DigitPositions);
static_assert(NumberFix::EditedAmount.width == 16);
// The widest format ("104") scans the whole text.
static_assert(IntegerPositions + MostDecimalsKept + FormatSlack == NumberFix::AmountText.width);

constexpr std::string_view DefaultFormat = "104";  // also what "000" means
constexpr std::string_view ResetFormat = "000";
constexpr std::string_view MostIntegerDigits = "10";
constexpr char MostDecimalDigits = '4';

constexpr int NegativeMark = 0x40;  // added to the last digit of a negative value
constexpr char Blank = ' ';
constexpr char NotANumber = '*';
constexpr char DoesNotFit = 'S';

// EditedAmount layouts chosen by DecimalDigitsAllowed: 10 integer positions, ".", the decimals,
// the sign position; the rest of the 16 characters stay blank.
struct EditedLayout {
  char decimalDigitsAllowed;
  AmountEdit edit;
};
constexpr EditedLayout kEditedLayouts[] = {
    {'2', AmountEdit{IntegerPositions, 2}},  // positions 1-14
    {'3', AmountEdit{IntegerPositions, 3}},  // positions 1-15
};
constexpr AmountEdit kOtherEditedLayout{IntegerPositions, 4};  // "0", "1", "4": positions 1-16
static_assert(kOtherEditedLayout.width() + 1 == NumberFix::EditedAmount.width);
static_assert(kEditedLayouts[0].edit.width() + 1 <= NumberFix::EditedAmount.width);
static_assert(kEditedLayouts[1].edit.width() + 1 <= NumberFix::EditedAmount.width);

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}
// A digit with the negative mark: "p" to "y".
bool isSignedDigit(char c) {
  return c >= '0' + NegativeMark && c <= '9' + NegativeMark;
}
int digitValue(char c) {
  return c - '0';
}

// isDigit for each of eight characters at once: a digit's high half is 3, and adding 6 to it
// leaves the high half 3. A character that carries into the next fails on its own high half.
bool eightAreDigits(const char* p) {
  constexpr std::uint64_t HighHalves = 0xF0F0F0F0F0F0F0F0ULL;
  constexpr std::uint64_t AddSix = 0x0606060606060606ULL;
  constexpr std::uint64_t AllThrees = 0x3333333333333333ULL;
  std::uint64_t v = 0;
  std::memcpy(&v, p, sizeof v);
  return ((v & HighHalves) | (((v + AddSix) & HighHalves) >> 4)) == AllThrees;
}
// isDigit for each of the `n` (8 to 16) characters at `p`: the first and last eight.
bool allDigits(const char* p, std::size_t n) {
  return eightAreDigits(p) && eightAreDigits(p + n - 8);
}

// Characters kept in call order, up to the width of AmountText: no allocation.
class TypedText {
 public:
  void clear() { size_ = 0; }
  void append(char c) {
    if (size_ < chars_.size()) chars_[size_++] = c;
  }
  std::string_view view() const { return {chars_.data(), size_}; }

 private:
  std::array<char, NumberFix::AmountText.width> chars_{};
  std::size_t size_ = 0;
};

// One call of the normaliser: the block and the work fields, all set afresh.
class Normaliser {
 public:
  explicit Normaliser(NumberFixBlock& block) : block_(block) {}
  void run();

 private:
  bool PlainTwoDecimals();
  // The steps, in the order they run.
  void Start();
  bool EmptyText();
  bool FormatTest();
  void ScanFromTheRight();
  void ScanTests(int pos);
  void CountDecimals();
  void CopyDecimals();
  void CopyIntegerPart();
  inline void CopyStep(int& scanPos, int& outPos);
  void TrailingZeros();
  void RawDisplay();
  void LeadingZeros();
  bool NumberTest() const;
  void DecimalTest();
  void CountIntegerDigits();
  void IntegerTest();
  void SettleSign();
  void SignedRewrite();
  void EditValue();

  // Characters of the block's fields by position from 1.
  char& AmountText(int pos) { return block_[NumberFix::AmountText.offset + pos - 1]; }
  char& EditedAmount(int pos) { return block_[NumberFix::EditedAmount.offset + pos - 1]; }
  char& AmountDigits(int pos) { return block_[NumberFix::AmountDigits.offset + pos - 1]; }
  char AmountDigits(int pos) const { return block_[NumberFix::AmountDigits.offset + pos - 1]; }
  char& ResultFlag() { return block_[NumberFix::ResultFlag.offset]; }
  char& SignCharacter() { return block_[NumberFix::SignCharacter.offset]; }
  char DecimalDigitsAllowed() const { return block_[NumberFix::DecimalDigitsAllowed.offset]; }
  int IntegerDigitsAllowed() const {
    const std::string_view allowed = block_.get(NumberFix::IntegerDigitsAllowed);
    return digitValue(allowed[0]) * 10 + digitValue(allowed[1]);
  }
  Amount Value() const { return amountOf(block_, NumberFix::AmountDigits); }
  // The three-character formats are constants of this file: a plain copy of the whole field.
  void SetFormat(std::string_view format) {
    std::copy_n(format.data(), NumberFix::Format.width, block_.span(NumberFix::Format).data());
  }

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
  // The value of AmountDigits, read once when the digits have passed the number test and kept
  // as each later step leaves the digits (the signed rewrite stores it back exactly).
  Amount DigitsValue;
  bool ScanStopped = false;
  // Characters typed left of the tenth integer position, nearest first. The value cannot hold
  // them, so they must be blanks or zeros for the text to be read as it was typed.
  TypedText DroppedIntegerText;
};

void Normaliser::run() {
  if (PlainTwoDecimals()) return;
  Start();
  if (EmptyText()) return;
  if (!FormatTest()) return;
  ScanEnd = IntegerDigitsAllowed() + digitValue(DecimalDigitsAllowed()) + FormatSlack;
  ScanFromTheRight();
  if (PointPos == 0) PointPos = LastPos;
  CountDecimals();
  CopyDecimals();
  CopyIntegerPart();
  TrailingZeros();
  RawDisplay();
  LeadingZeros();
  if (!NumberTest()) {
    ResultFlag() = NotANumber;
    return;  // the raw display stays; the format is not reset
  }
  DecimalTest();
  CountIntegerDigits();
  IntegerTest();
  SettleSign();
  SignedRewrite();
  EditValue();
  SetFormat(ResetFormat);
}

// A shortcut for the common text: blanks, one to ten digits, ".", two digits, blanks up to
// ScanEnd, under a format of digits with at most ten integer digits, two to four decimals and
// no more integer digits than allowed. For that text the steps take no sign, drop nothing but
// blanks, read the digits as typed with zeros around them, set no flag and leave the value
// unsigned, so the block they leave is written here directly: AmountDigits the zero-padded
// digits, EditedAmount the layout's edit (blank for zero), the format reset. Any other text
// leaves the block untouched and takes the steps.
bool Normaliser::PlainTwoDecimals() {
  const char* const format = block_.get(NumberFix::Format).data();
  const char decimals = format[2];
  if (!isDigit(format[0]) || !isDigit(format[1]) || decimals < '2' || decimals > '4') return false;
  const int integersAllowed = digitValue(format[0]) * 10 + digitValue(format[1]);
  if (integersAllowed > IntegerPositions) return false;
  int pos = integersAllowed + digitValue(decimals) + FormatSlack;  // ScanEnd
  while (pos >= 1 && AmountText(pos) == Blank) --pos;
  if (pos < 4) return false;
  const char d1 = AmountText(pos - 1);
  const char d2 = AmountText(pos);
  if (!isDigit(d1) || !isDigit(d2) || AmountText(pos - 2) != '.') return false;
  const int last = pos - 3;  // the last integer digit
  int first = last;
  while (first >= 1 && isDigit(AmountText(first))) --first;
  const int typedDigits = last - first;
  if (typedDigits < 1 || typedDigits > IntegerPositions) return false;
  for (int p = first; p >= 1; --p)
    if (AmountText(p) != Blank) return false;
  ++first;
  std::uint64_t integer = 0;
  for (int p = first; p <= last; ++p)
    integer = integer * 10 + static_cast<std::uint64_t>(digitValue(AmountText(p)));
  int integerCount = 0;
  for (std::uint64_t rest = integer; rest != 0; rest /= 10) ++integerCount;
  if (integerCount > integersAllowed) return false;

  // AmountDigits: ten integer positions zero-padded, the two decimals, two zeros.
  char* const digits = block_.span(NumberFix::AmountDigits).data();
  std::memset(digits, '0', DigitPositions);
  std::memcpy(digits + IntegerPositions - typedDigits, &AmountText(first),
              static_cast<std::size_t>(typedDigits));
  digits[IntegerPositions] = d1;
  digits[IntegerPositions + 1] = d2;
  // EditedAmount: integer digits without leading zeros right-aligned in positions 1-10, ".",
  // the decimals padded with zeros to the number allowed; all blank for a zero.
  char* const shown = block_.span(NumberFix::EditedAmount).data();
  std::memset(shown, Blank, NumberFix::EditedAmount.width);
  if (integer != 0 || d1 != '0' || d2 != '0') {
    for (int p = IntegerPositions - 1; integer != 0; --p, integer /= 10)
      shown[p] = static_cast<char>('0' + integer % 10);
    shown[EditedPointPosition - 1] = '.';
    shown[EditedPointPosition] = d1;
    shown[EditedPointPosition + 1] = d2;
    for (int p = 2; p < digitValue(decimals); ++p) shown[EditedPointPosition + p] = '0';
  }
  ResultFlag() = Blank;
  SignCharacter() = Blank;
  SetFormat(ResetFormat);
  return true;
}

void Normaliser::Start() {
  block_.fill(NumberFix::EditedAmount, Blank);
  LastPos = 0;
  PointPos = 0;
  block_.fill(NumberFix::AmountDigits, Blank);
  ResultFlag() = Blank;
  SignCharacter() = Blank;
  TrailingSign = Blank;
}

// All 17 characters blank: a zero, with the format left as the caller set it.
bool Normaliser::EmptyText() {
  if (!block_.isSpaces(NumberFix::AmountText)) return false;
  block_.fill(NumberFix::AmountDigits, '0');
  EditedAmount(EditedPointPosition) = '.';
  return true;
}

// Settles the format; false when it cannot be met ("S", no result, format not reset).
bool Normaliser::FormatTest() {
  const std::string_view format = block_.get(NumberFix::Format);
  for (char c : format) {
    if (!isDigit(c)) {
      SetFormat(DefaultFormat);
      break;
    }
  }
  if (block_.get(NumberFix::IntegerDigitsAllowed) > MostIntegerDigits ||
      DecimalDigitsAllowed() > MostDecimalDigits) {
    ResultFlag() = DoesNotFit;
    return false;
  }
  if (block_.get(NumberFix::Format) == ResetFormat) SetFormat(DefaultFormat);
  return true;
}

// Finds LastPos (rightmost character neither blank nor a trailing sign) and PointPos (first "."
// from the right), taking one trailing sign on the way. The loops of the steps keep their
// positions in locals: a store into the block may alias any member, a local it cannot.
void Normaliser::ScanFromTheRight() {
  ScanStopped = false;
  int pos = ScanEnd;
  for (; pos >= 1 && !ScanStopped; --pos) ScanTests(pos);
  ScanPos = pos;
}

// The three tests on AmountText(pos), each seeing the character as the one before left it (a
// trailing sign taken reads blank).
void Normaliser::ScanTests(int pos) {
  char c = AmountText(pos);
  if ((c == '+' || c == '-' || c == ')') && TrailingSign == Blank && LastPos == 0) {
    TrailingSign = c;
    AmountText(pos) = Blank;
    c = Blank;
  }
  if (c == '.' && PointPos == 0) {
    PointPos = pos;
    EditedAmount(EditedPointPosition) = '.';
    if (LastPos != 0) {
      ScanStopped = true;
      return;
    }
  }
  if (c != Blank && LastPos == 0) {
    LastPos = pos;
    if (PointPos != 0) ScanStopped = true;
  }
}

void Normaliser::CountDecimals() {
  DecimalCount = LastPos - PointPos;
  if (DecimalCount > MostDecimalsKept) {
    LastPos = PointPos + MostDecimalsKept;
    DecimalCount = MostDecimalsKept;
    ResultFlag() = NotANumber;
  }
}

// Moves one character from AmountText(scanPos) to AmountDigits(outPos), taking a sign on the way
// (a sign taken is blanked in the text and copied as a blank).
void Normaliser::CopyStep(int& scanPos, int& outPos) {
  char c = AmountText(scanPos);
  if (c == '-' || c == '+' || (c == '(' && SignCharacter() == Blank)) {
    SignCharacter() = c;
    AmountText(scanPos) = Blank;
    c = Blank;
  }
  if (outPos > 0 && scanPos > 0) AmountDigits(outPos) = c;
  if (scanPos > 0) --scanPos;
  if (outPos > 0) --outPos;
}

void Normaliser::CopyDecimals() {
  int outPos = IntegerPositions + DecimalCount;
  int scanPos = LastPos;
  const int pointPos = PointPos;
  while (scanPos > pointPos) CopyStep(scanPos, outPos);
  ScanPos = scanPos;
  OutPos = outPos;
}

void Normaliser::CopyIntegerPart() {
  int scanPos = EditedAmount(EditedPointPosition) == '.' ? PointPos - 1 : PointPos;
  int outPos = IntegerPositions;
  DroppedIntegerText.clear();
  while (scanPos >= 1) {
    const int pos = scanPos;
    const bool noPlaceLeft = outPos == 0;
    CopyStep(scanPos, outPos);
    if (noPlaceLeft) DroppedIntegerText.append(AmountText(pos));  // a sign taken reads blank
  }
  ScanPos = scanPos;
  OutPos = outPos;
}

void Normaliser::TrailingZeros() {
  int outPos = DigitPositions;
  for (; outPos > IntegerPositions && AmountDigits(outPos) == Blank; --outPos)
    AmountDigits(outPos) = '0';
  OutPos = outPos;
}

// The display as read, before any check: integer positions with their leading blanks, ".",
// four decimals, position 16 blank.
void Normaliser::RawDisplay() {
  const std::string_view digits = block_.get(NumberFix::AmountDigits);
  const std::span<char> shown = block_.span(NumberFix::EditedAmount);
  std::copy(digits.begin() + IntegerPositions, digits.end(), shown.begin() + EditedPointPosition);
  shown[EditedPointPosition - 1] = '.';
  std::copy(digits.begin(), digits.begin() + IntegerPositions, shown.begin());
}

// Leading blanks of the integer positions become zeros. When characters were typed beyond the
// tenth integer position the ten positions are all typed ones, so a blank among them is a blank
// between digits and stays for the number test to find.
void Normaliser::LeadingZeros() {
  if (!allSpaces(DroppedIntegerText.view())) return;
  int outPos = 1;
  for (; outPos <= IntegerPositions && AmountDigits(outPos) == Blank; ++outPos)
    AmountDigits(outPos) = '0';
  OutPos = outPos;
}

// Fourteen digit characters (the last may carry the negative mark), and any characters typed
// beyond the tenth integer position are leading blanks followed by digits.
bool Normaliser::NumberTest() const {
  static_assert(DigitPositions - 1 >= 8 && DigitPositions - 1 <= 16);
  if (!allDigits(block_.get(NumberFix::AmountDigits).data(), DigitPositions - 1)) return false;
  if (!isDigit(AmountDigits(DigitPositions)) && !isSignedDigit(AmountDigits(DigitPositions)))
    return false;
  const std::string_view dropped = DroppedIntegerText.view();
  const std::size_t typed = dropped.find_last_not_of(Blank);
  if (typed == std::string_view::npos) return true;
  for (std::size_t i = 0; i <= typed; ++i)
    if (!isDigit(dropped[i])) return false;
  return true;
}

// More decimals typed than allowed: "*". So is a letter "p" to "y" typed as the fourth decimal:
// the number test lets the stored form of a negative last digit through, but a typed one is a
// letter, not a sign. With fewer than four decimals allowed the first test has set "*" already.
void Normaliser::DecimalTest() {
  if (DecimalCount > digitValue(DecimalDigitsAllowed())) ResultFlag() = NotANumber;
  if (isSignedDigit(AmountDigits(DigitPositions))) ResultFlag() = NotANumber;
}

// IntegerCount: the digits before the point without leading zeros.
void Normaliser::CountIntegerDigits() {
  IntegerCount = 0;
  DigitsValue = Value();
  const Amount value = DigitsValue;
  if (value < Amount::fromUnits(1, 0)) return;
  PowerOfTen = Amount::fromUnits(1, 0);
  for (ScanPos = 0;; ++ScanPos) {
    if (PowerOfTen > value) {
      IntegerCount = ScanPos;
      return;
    }
    PowerOfTen = Amount::fromRaw(PowerOfTen.raw() * 10);  // 10 to the power ScanPos + 1
  }
}

// More integer digits than allowed: "S", unless the text already failed as a number. Digits
// typed beyond the tenth integer position count too, unless they are all zeros.
void Normaliser::IntegerTest() {
  const bool droppedDigits =
      DroppedIntegerText.view().find_first_not_of(" 0") != std::string_view::npos;
  if ((IntegerCount > IntegerDigitsAllowed() || droppedDigits) && ResultFlag() != NotANumber)
    ResultFlag() = DoesNotFit;
}

// "(" closed by ")" is "-"; a sign written in front wins over one written behind.
void Normaliser::SettleSign() {
  if (TrailingSign == ')' && SignCharacter() == '(') SignCharacter() = '-';
  if (SignCharacter() == Blank) SignCharacter() = TrailingSign;
}

// Fourteen positions hold every value the digits can read as, so the value stored is the one
// they read as afterwards. Fourteen plain digits with no "-" to apply already are what storing
// their own value would write; digits with a negative mark are stored again (a marked zero
// becomes plain zeros).
void Normaliser::SignedRewrite() {
  if (SignCharacter() != '-' && isDigit(AmountDigits(DigitPositions))) return;
  if (SignCharacter() == '-') DigitsValue = -DigitsValue;
  setAmount(block_, NumberFix::AmountDigits, DigitsValue);
}

// The display form in the layout DecimalDigitsAllowed chooses; a zero shows as all blanks.
void Normaliser::EditValue() {
  block_.fill(NumberFix::EditedAmount, Blank);
  const Amount value = DigitsValue;
  if (value.isZero()) return;
  AmountEdit edit = kOtherEditedLayout;
  for (const auto& layout : kEditedLayouts)
    if (layout.decimalDigitsAllowed == DecimalDigitsAllowed()) edit = layout.edit;
  const std::span<char> shown = block_.span(NumberFix::EditedAmount);
  const auto width = static_cast<std::size_t>(edit.width());
  editAmountInto(shown.first(width), value, edit);
  shown[width] = value.isNegative() ? '-' : Blank;
}

}  // namespace

void FIXNUMBR(NumberFixBlock& block) {
  Normaliser(block).run();
}

}  // namespace t4
