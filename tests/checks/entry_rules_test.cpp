// The field rules of a check pass, run on the unit's own EntryImage and working copy: the
// amount rule through the normaliser, the text, flag and RPP number rules.
#include <random>

#include "numbers/fixnumbr.h"
#include "support/maintenance_fixture.h"

namespace t4::testing {
namespace {

class EntryRulesTest : public MaintenanceTest {
 protected:
  // Puts `record` on the entry screen, types `typed` at (row, column) and runs a check pass.
  void pass(const std::string& record, int row, int column, std::string_view typed) {
    unit.workingCopy().assign(record);
    unit.RecordToEntryImage();
    typeIntoEntry(row, column, typed);
    unit.EntryImageToRecord();
    unit.SetEntryStatus();
  }
  std::string recordField(Field f) { return std::string(unit.workingCopy().get(f)); }
};

struct AmountCase {
  std::string name;
  Field record;
  int row, column;     // the screen field
  std::string typed;   // the 10 characters typed
  std::string stored;  // the record field afterwards
  std::string shown;   // the screen field afterwards
  char mark;           // in the column left of the field
  friend void PrintTo(const AmountCase& c, std::ostream* os) { *os << c.name; }
};

class AmountRuleTest : public EntryRulesTest, public ::testing::WithParamInterface<AmountCase> {};

TEST_P(AmountRuleTest, StoresShowsAndMarks) {
  const AmountCase& c = GetParam();
  pass(cleanRecord("K1"), c.row, c.column, c.typed);
  EXPECT_EQ(recordField(c.record), c.stored);
  EXPECT_EQ(entryText(c.row, c.column, 10), c.shown);
  EXPECT_EQ(markAt(c.row, c.column - 1), c.mark);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Amounts, AmountRuleTest,
    ::testing::Values(
        AmountCase{"GrossOneDecimal", t4_record::GrossPay, 11, 21, "1234.5    ", "000123450", "   1234.50", ' '},
        AmountCase{"GrossSevenWide", t4_record::GrossPay, 11, 21, "523.47    ", "000052347", "    523.47", ' '},
        AmountCase{"TaxMinus", t4_record::Tax, 11, 60, "-5        ", "000300000", "-5        ", '*'},
        AmountCase{"TrailingMinus", t4_record::Board, 16, 21, "12-       ", "000000000", "12-       ", '*'},
        AmountCase{"UicTooBig", t4_record::UicPremiums, 14, 60, "12345.00  ", "0060000", "12345.00  ", 'S'},
        AmountCase{"UicTenthUnread", t4_record::UicPremiums, 14, 60, "    123.45", "0012340", "   123.40 ", ' '},
        AmountCase{"CppSixWide", t4_record::CanadaPension, 13, 60, "523.47    ", "0052347", "   523.47 ", ' '},
        AmountCase{"TooManyDecimals", t4_record::Housing, 17, 21, "12.345    ", "000000000", "12.345    ", '*'},
        AmountCase{"NotANumber", t4_record::Auto, 18, 21, "12a       ", "000000000", "12a       ", '*'},
        AmountCase{"SixDigits", t4_record::DpspPayments, 18, 60, "123456    ", "012345600", " 123456.00", ' '},
        AmountCase{"SevenDigitsTooBig", t4_record::UnionDues, 20, 60, "1234567   ", "000000000", "1234567   ", 'S'},
        AmountCase{"ZeroBlank", t4_record::QuebecPension, 12, 60, "0         ", "0000000", "          ", ' '},
        AmountCase{"PlusSign", t4_record::Commissions, 12, 21, "+75       ", "000007500", "     75.00", ' '}),
    [](const auto& info) { return info.param.name; });
// clang-format on

TEST_F(EntryRulesTest, StoredAmountsComeBackUnchangedFromTheirWindows) {
  const std::string record = newRecord("K1", {{t4_record::GrossPay, "000052347"},
                                              {t4_record::UicPremiums, "0052347"},
                                              {t4_record::QuebecPension, "9999999"},
                                              {t4_record::UicInsurable, "099999999"},
                                              {t4_record::Commissions, "000000001"}});
  unit.workingCopy().assign(record);
  unit.RecordToEntryImage();
  EXPECT_EQ(entryText(11, 21, 10), "    523.47");
  EXPECT_EQ(entryText(14, 60, 10), "   523.47 ");
  EXPECT_EQ(entryText(12, 60, 10), " 99999.99 ");  // a 5.2 value beyond the "04" format
  EXPECT_EQ(entryText(15, 60, 10), " 999999.99");
  EXPECT_EQ(entryText(12, 21, 10), "       .01");
  unit.EntryImageToRecord();
  for (Field f : {t4_record::GrossPay, t4_record::UicPremiums, t4_record::UicInsurable,
                  t4_record::Commissions})
    EXPECT_EQ(recordField(f), record.substr(f.offset, f.width));
  EXPECT_EQ(markAt(12, 59), 'S');  // shown, but the normaliser refuses 5 integer digits
  EXPECT_EQ(recordField(t4_record::QuebecPension), "9999999");
}

// Every amount that a stored T4 can show and get back unchanged: for each amount field, values
// from 1.00 to the most that its format allows, stored as digits. Normalising the window the
// field shows gives the same digits, the same window and no verdict, and a check pass over the
// stored T4 leaves the field as it was.
TEST_F(EntryRulesTest, ShownStoredAmountsNormaliseBackToThemselves) {
  std::mt19937_64 random(1992);
  for (const auto& f : checks::EntryFields) {
    if (f.kind != checks::EntryKind::Amount) continue;
    const int allowed = (f.format[0] - '0') * 10 + (f.format[1] - '0');
    const std::int64_t top = Amount::pow10(allowed + 2) - 1;  // in cents
    std::vector<std::int64_t> cents{100, 101, 199, 1000, top, top - 1, top / 10, top / 10 + 1};
    for (int i = 0; i < 2000; ++i)
      cents.push_back(100 +
                      static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(top - 99)));
    for (const std::int64_t c : cents) {
      std::string stored(f.record.width, '0');
      const std::string digits = std::to_string(c);
      stored.replace(stored.size() - digits.size(), digits.size(), digits);
      unit.workingCopy().assign(newRecord("K1", {{f.record, stored}}));
      unit.RecordToEntryImage();
      const std::string shown = entryText(f.row, f.column, f.width);

      NumberFixBlock fix;
      fix.fillAll(' ');
      fix.set(number_fix::AmountText, shown);
      fix.set(number_fix::Format, f.format);
      FIXNUMBR(fix);
      ASSERT_EQ(fix.get(number_fix::ResultFlag), " ") << f.name << " " << stored;
      ASSERT_EQ(fix.get(number_fix::SignCharacter), " ") << f.name << " " << stored;
      std::string back(f.record.width, '#');
      writeZoned(back, f.record.decimals, amountOf(fix, number_fix::AmountDigits));
      ASSERT_EQ(back, stored) << f.name;
      ASSERT_EQ(
          fix.get(number_fix::EditedAmount).substr(static_cast<std::size_t>(f.window - 1), f.width),
          shown)
          << f.name << " " << stored;

      unit.EntryImageToRecord();
      ASSERT_EQ(recordField(f.record), stored) << f.name;
      ASSERT_EQ(entryText(f.row, f.column, f.width), shown) << f.name;
    }
  }
}

// Taking a window back stores the amount as the normaliser gives it: a stored amount in another
// form comes back as digits, and a window typed again over a changed record gives its amount.
TEST_F(EntryRulesTest, TakingAWindowBackStoresTheNormalisedDigits) {
  // Spaces read as zero digits: the window shows 523.47, and taking it back stores digits.
  unit.workingCopy().assign(newRecord("K1", {{t4_record::GrossPay, "  0052347"}}));
  unit.RecordToEntryImage();
  EXPECT_EQ(entryText(11, 21, 10), "    523.47");
  unit.EntryImageToRecord();
  EXPECT_EQ(recordField(t4_record::GrossPay), "000052347");

  // Typed over, then the first window typed again: the record gets the first amount back.
  pass(newRecord("K1", {{t4_record::GrossPay, "000052347"}}), 11, 21, "99        ");
  EXPECT_EQ(recordField(t4_record::GrossPay), "000009900");
  typeIntoEntry(11, 21, "    523.47");
  unit.EntryImageToRecord();
  EXPECT_EQ(recordField(t4_record::GrossPay), "000052347");
  EXPECT_EQ(entryText(11, 21, 10), "    523.47");
}

struct TextCase {
  std::string name;
  Field record;
  int row, column;
  std::string stored;  // the record before the pass
  std::string typed;   // typed over the field, from its first column
  std::string after;   // the record field afterwards
  char mark = ' ';     // in the column left of the field afterwards
  friend void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }
};

class TextRuleTest : public EntryRulesTest, public ::testing::WithParamInterface<TextCase> {};

// The field goes into the record as the rule says, or is marked; the screen keeps the typing.
TEST_P(TextRuleTest, TakesTheField) {
  const TextCase& c = GetParam();
  std::string record = cleanRecord("K1");
  record.replace(c.record.offset, c.record.width, padded(c.stored, c.record.width));
  unit.workingCopy().assign(record);
  unit.RecordToEntryImage();
  typeIntoEntry(c.row, c.column, c.typed);
  unit.EntryImageToRecord();
  EXPECT_EQ(recordField(c.record), padded(c.after, c.record.width));
  EXPECT_EQ(entryText(c.row, c.column, c.typed.size()), c.typed);  // the screen keeps the typing
  EXPECT_EQ(markAt(c.row, c.column - 1), c.mark);
  unit.SetEntryStatus();
  EXPECT_EQ(unit.entryStatus(), c.mark == 'S' ? No : Yes);
}

const std::string Surname22 = "ABCDEFGHIJKLMNOPQRSTUV";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Texts, TextRuleTest,
    ::testing::Values(
        TextCase{"BlankSurname", t4_record::Surname, 6, 11, "SMITH", std::string(25, ' '), "SMITH"},
        // A text longer than the record keeps is marked "S", and the record keeps its text.
        TextCase{"LongSurname", t4_record::Surname, 6, 11, "SMITH", Surname22 + "   ", "SMITH", 'S'},
        TextCase{"FullSurnameField", t4_record::Surname, 6, 11, "SMITH", Surname22 + "XYZ", "SMITH", 'S'},
        TextCase{"SurnameOf19", t4_record::Surname, 6, 11, "SMITH", Surname22.substr(0, 19) + "      ", Surname22.substr(0, 19)},
        TextCase{"LongFirstName", t4_record::FirstName, 7, 11, "JOHN", "ABCDEFGHIJKLMNOP         ", "JOHN", 'S'},
        TextCase{"FirstNameOf15", t4_record::FirstName, 7, 11, "JOHN", "ABCDEFGHIJKLMNO          ", "ABCDEFGHIJKLMNO"},
        // "!" characters only, spaces around them aside, erase a text field, as the help box
        // says; a required item erased is then marked missing. With other characters among
        // them they are a text like any other.
        TextCase{"BangsEraseText", t4_record::Address2, 7, 51, "APT 4", std::string(20, '!'), ""},
        TextCase{"OneBangErasesText", t4_record::Address3, 8, 51, "OTTAWA", padded("!", 20), ""},
        TextCase{"BangErasesInitial", t4_record::SecondInitial, 8, 11, "M", "!", ""},
        TextCase{"BangsFillingTheSurnameErase", t4_record::Surname, 6, 11, "SMITH", std::string(25, '!'), "", '!'},
        TextCase{"BangsAmongSpacesEraseTheSin", t4_record::Sin, 9, 11, "046454286", "  !!!    ", "", '!'},
        TextCase{"BangsErasePostCode", t4_record::PostCode, 9, 51, "K1A0B1", "!!!!!!!", "", '!'},
        TextCase{"BangsWithLettersAreText", t4_record::Address2, 7, 51, "APT 4", padded("!A!", 20), "!A!"},
        TextCase{"BangsWithASpaceInsideAreText", t4_record::FirstName, 7, 11, "JOHN", padded("! !", 25), "! !"},
        TextCase{"Sin", t4_record::Sin, 9, 11, "123456789", "555666777", "555666777"},
        TextCase{"Address", t4_record::Address1, 6, 51, "1 MAIN ST", "99 QUEEN STREET WEST", "99 QUEEN STREET WEST"},
        TextCase{"BangCppExempt", t4_record::CppExempt, 13, 21, "Y", "!", ""},
        TextCase{"SpaceUicExempt", t4_record::UicExempt, 14, 21, "Y", " ", "Y"},
        TextCase{"LetterUicExempt", t4_record::UicExempt, 14, 21, "", "n", "n"},
        TextCase{"ThreeBangsRpp", t4_record::RppNumber, 22, 60, "R1", "!!!         ", "!!!"},
        TextCase{"TwelveBangsRpp", t4_record::RppNumber, 22, 60, "R1", std::string(12, '!'), ""},
        TextCase{"BlankRpp", t4_record::RppNumber, 22, 60, "R1", std::string(12, ' '), "R1"}),
    [](const auto& info) { return info.param.name; });
// clang-format on

}  // namespace
}  // namespace t4::testing
