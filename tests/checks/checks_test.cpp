// Cross-checks and error status: every mark column, the calculated field and both statuses
// after one check pass over a record, with the typing of the case.
#include "support/maintenance_fixture.h"

namespace t4::testing {
namespace {

namespace rec = t4_record;

// Every mark column of the entry screen (row, column).
const std::map<std::string, std::pair<int, int>> MarkColumns = {{"Surname", {6, 10}},
                                                                {"Address1", {6, 50}},
                                                                {"FirstName", {7, 10}},
                                                                {"Sin", {9, 10}},
                                                                {"PostCode", {9, 50}},
                                                                {"GrossPay", {11, 20}},
                                                                {"Tax", {11, 59}},
                                                                {"Commissions", {12, 20}},
                                                                {"QuebecPension", {12, 59}},
                                                                {"CanadaPension", {13, 59}},
                                                                {"UicPremiums", {14, 59}},
                                                                {"UicInsurable", {15, 59}},
                                                                {"Board", {16, 20}},
                                                                {"Calculated", {16, 59}},
                                                                {"Housing", {17, 20}},
                                                                {"Auto", {18, 20}},
                                                                {"DpspPayments", {18, 59}},
                                                                {"LoanInterest", {19, 20}},
                                                                {"CharitableDonations", {19, 59}},
                                                                {"MedicalTravel", {20, 20}},
                                                                {"UnionDues", {20, 59}},
                                                                {"OtherTravel", {21, 20}},
                                                                {"RppContributions", {21, 59}},
                                                                {"OtherBenefits", {22, 20}},
                                                                {"RppNumber", {22, 59}}};

// Text put on the screen at a 1-based row and column, the field's first column, one to the right
// of its mark. The cases pad it with spaces to the ten columns of a field, so that nothing shown
// before is left behind the new text: "TEN" over an amount must not keep its last digits.
struct Typed {
  int row, column;
  std::string text;
};

// One record, the typing over it and what a check pass must leave. In the cases "!" is a minor
// mark, which leaves the entry status "YES" and makes the minor status "NO "; "*" (not an amount)
// and "S" (too big) are serious and make the entry status "NO ". Limits come in pairs a cent
// apart: premiums of 1107.60 pass, 1107.61 are marked.
struct CheckCase {
  std::string name;
  std::vector<std::pair<Field, std::string>> record;  // changes to the clean record
  std::vector<Typed> typed;                           // typed over the fields
  std::map<std::string, char> marks;                  // every other mark column is a space
  // The earnings that the premiums cover, shown when the insurable earnings exceed them. The
  // figures fit premiums divided by 0.03 and cut to the cent: 100.00 covers 3333.33, so 3333.34 is
  // marked, and 100.01 gives 3333.66, not 3333.67. With no premiums the field is marked but stays
  // blank.
  std::string calculated;                             // row 16, columns 60 to 69
  std::string entryStatus;
  std::optional<std::string> minorStatus;  // not looked at when serious marks are found
  friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

// GoogleTest makes a new fixture for each case, so no mark or calculated amount is carried over
// from the case before.
class CrossCheckTest : public MaintenanceTest, public ::testing::WithParamInterface<CheckCase> {};

// Every mark column, the calculated field and both statuses after one check pass.
TEST_P(CrossCheckTest, Marks) {
  const CheckCase& c = GetParam();
  std::string record = cleanRecord("K1");
  // Each text is padded to its field's width, so the record keeps its length and the later offsets
  // still hold; an empty text blanks the field.
  for (const auto& [field, text] : c.record)
    record.replace(field.offset, field.width, padded(text, field.width));
  unit.workingCopy().assign(record);
  // The record must be on the screen before the typing, which would otherwise be written over by
  // the stored values.
  unit.RecordToEntryImage();
  for (const auto& t : c.typed) typeIntoEntry(t.row, t.column, t.text);
  // Takes the screen back into the record and sets the marks and the calculated field; the
  // statuses asked for below come after it, from SetEntryStatus.
  unit.EntryImageToRecord();
  unit.SetEntryStatus();

  // Goes through the table of columns, not the marks of the case, so a mark that nobody expected
  // fails too. A name in a case has to be spelt as its key in the table: the lookup runs from
  // table to case, and a name found only in the case would never be compared.
  for (const auto& [name, position] : MarkColumns) {
    const auto wanted = c.marks.find(name);
    // EXPECT lets the loop go on, so one run reports each wrong mark with its field and position.
    EXPECT_EQ(markAt(position.first, position.second),
              wanted == c.marks.end() ? ' ' : wanted->second)
        << name << " at row " << position.first << " column " << position.second;
  }
  // The ten columns after the mark at column 59, which the loop has already compared.
  EXPECT_EQ(entryText(16, 60, 10), c.calculated);
  EXPECT_EQ(unit.entryStatus(), c.entryStatus);
  // A case without a minor status leaves it unchecked; it does not claim that the status is blank.
  if (c.minorStatus) {
    EXPECT_EQ(unit.minorStatus(), *c.minorStatus);
  }
}

// The calculated field's ten columns, empty. This and NoGross stand before CheckCases because
// objects at namespace scope in one file are initialised in the order of their definitions, and
// the cases copy both.
const std::string Blank(10, ' ');
// Zero in the nine digits of the wider amounts, such as GrossPay, Tax and UicInsurable.
// UicPremiums and CanadaPension have seven digits, so the cases write their zeros out.
const std::string NoGross = "000000000";

// clang-format off
const CheckCase CheckCases[] = {
    // name, changes to the clean record, typed over the fields, marks, calculated, entry status, minor status
    {"Clean", {}, {}, {}, Blank, "YES", "YES"},
    {"RequiredMissing", {{rec::Surname, ""}, {rec::FirstName, ""}, {rec::Sin, ""}, {rec::Address1, ""}, {rec::PostCode, ""}}, {}, {{"Surname", '!'}, {"FirstName", '!'}, {"Sin", '!'}, {"Address1", '!'}, {"PostCode", '!'}}, Blank, "YES", "NO "},
    {"NoIncomeNoTaxCheck", {{rec::GrossPay, NoGross}, {rec::Commissions, NoGross}, {rec::Tax, NoGross}}, {}, {{"GrossPay", '!'}, {"Commissions", '!'}}, Blank, "YES", "NO "},
    {"CommissionsIncome", {{rec::GrossPay, NoGross}, {rec::Commissions, "000100000"}, {rec::Tax, NoGross}}, {}, {{"Tax", '!'}}, Blank, "YES", "NO "},
    {"GrossOnly", {{rec::GrossPay, "000010000"}, {rec::Tax, NoGross}, {rec::UicPremiums, "0000000"}, {rec::CanadaPension, "0000000"}, {rec::UicInsurable, NoGross}}, {}, {{"Tax", '!'}, {"UicPremiums", '!'}, {"CanadaPension", '!'}}, Blank, "YES", "NO "},
    // An amount typed wrong keeps its serious mark where the cross-checks find the amount
    // missing: the record, whose amount is still 0, cannot be kept until it is fixed.
    {"TaxLetterL", {{rec::GrossPay, "000010000"}, {rec::Tax, NoGross}}, {{11, 60, "2l45.00   "}}, {{"Tax", '*'}}, Blank, "NO ", std::nullopt},
    {"TaxWord", {{rec::GrossPay, "000010000"}, {rec::Tax, NoGross}}, {{11, 60, "TEN       "}}, {{"Tax", '*'}}, Blank, "NO ", std::nullopt},
    {"TaxTooBig", {{rec::GrossPay, "000010000"}, {rec::Tax, NoGross}}, {{11, 60, "123456789 "}}, {{"Tax", 'S'}}, Blank, "NO ", std::nullopt},
    {"StarredUicMissing", {{rec::UicPremiums, "0000000"}}, {{14, 60, "ABC       "}}, {{"UicPremiums", '*'}}, Blank, "NO ", std::nullopt},
    {"UicTooBigMissing", {{rec::UicPremiums, "0000000"}}, {{14, 60, "12345.00  "}}, {{"UicPremiums", 'S'}}, Blank, "NO ", std::nullopt},
    {"CppNegativeMissing", {{rec::CanadaPension, "0000000"}}, {{13, 60, "-500      "}}, {{"CanadaPension", '*'}}, Blank, "NO ", std::nullopt},
    {"StarredCommissionsNoIncome", {{rec::GrossPay, NoGross}, {rec::Commissions, NoGross}}, {{12, 21, "LOTS      "}}, {{"GrossPay", '!'}, {"Commissions", '*'}}, Blank, "NO ", std::nullopt},
    {"UicExempt", {{rec::UicExempt, "Y"}, {rec::UicPremiums, "0000000"}, {rec::UicInsurable, NoGross}}, {}, {}, Blank, "YES", "YES"},
    {"CppExempt", {{rec::CppExempt, "*"}, {rec::CanadaPension, "0000000"}}, {}, {}, Blank, "YES", "YES"},
    {"UicAtMax", {{rec::UicPremiums, "0110760"}, {rec::UicInsurable, "003692000"}}, {}, {}, Blank, "YES", "YES"},
    {"UicOver", {{rec::UicPremiums, "0110761"}, {rec::UicInsurable, "003692000"}}, {}, {{"UicPremiums", '!'}}, Blank, "YES", "NO "},
    {"CppAtMax", {{rec::CanadaPension, "0069600"}}, {}, {}, Blank, "YES", "YES"},
    {"CppOver", {{rec::CanadaPension, "0069601"}}, {}, {{"CanadaPension", '!'}}, Blank, "YES", "NO "},
    {"CoverEnough", {{rec::UicPremiums, "0010000"}, {rec::UicInsurable, "000333333"}}, {}, {}, Blank, "YES", "YES"},
    {"CoverShort", {{rec::UicPremiums, "0010000"}, {rec::UicInsurable, "000333334"}}, {}, {{"Calculated", '!'}}, "   3333.33", "YES", "NO "},
    {"CoverCut", {{rec::UicPremiums, "0010001"}, {rec::UicInsurable, "000400000"}}, {}, {{"Calculated", '!'}}, "   3333.66", "YES", "NO "},
    {"UicNoInsurable", {{rec::UicPremiums, "0003000"}, {rec::UicInsurable, NoGross}}, {}, {{"Calculated", '!'}}, "   1000.00", "YES", "NO "},
    {"InsurableNoUic", {{rec::UicExempt, "Y"}, {rec::UicPremiums, "0000000"}, {rec::UicInsurable, "000050000"}}, {}, {{"Calculated", '!'}}, Blank, "YES", "NO "},
    {"NoUicNoInsurable", {{rec::UicExempt, "Y"}, {rec::UicPremiums, "0000000"}, {rec::UicInsurable, NoGross}}, {}, {}, Blank, "YES", "YES"},
    {"InsurableStarred", {{rec::UicPremiums, "0010000"}, {rec::UicInsurable, "000333334"}}, {{15, 60, "LOTS      "}}, {{"UicInsurable", '*'}}, Blank, "NO ", std::nullopt},
    {"RppWithoutNumber", {{rec::RppContributions, "000005000"}}, {}, {{"RppContributions", '!'}, {"RppNumber", '!'}}, Blank, "YES", "NO "},
    {"RppWithNumber", {{rec::RppContributions, "000005000"}, {rec::RppNumber, "0123456"}}, {}, {}, Blank, "YES", "YES"},
    {"OneTooBig", {}, {{16, 21, "9999999   "}}, {{"Board", 'S'}}, Blank, "NO ", std::nullopt},
    {"SeriousAndMinor", {{rec::PostCode, ""}}, {{20, 60, "1.2.3     "}}, {{"PostCode", '!'}, {"UnionDues", '*'}}, Blank, "NO ", std::nullopt},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Limits1992, CrossCheckTest, ::testing::ValuesIn(CheckCases),
                         [](const auto& info) { return info.param.name; });

using CoverCheckTest = MaintenanceTest;

// Two passes over one screen. The InsurableStarred case types the same word over the same amounts
// but expects a blank field, for there no earlier pass had filled it; here the first pass has.
TEST_F(CoverCheckTest, SkippedCoverCheckLeavesTheCalculatedFieldAsItWas) {
  // Premiums of 100.00 cover 3333.33, one cent less than the 3333.34 insurable, so the first pass
  // marks the field and fills it.
  unit.workingCopy().assign(newRecord(
      "K1", {{t4_record::UicPremiums, "0010000"}, {t4_record::UicInsurable, "000333334"}}));
  unit.RecordToEntryImage();
  unit.EntryImageToRecord();
  // Reads from column 59, so the mark and the amount are compared as one text. The test stops if
  // they are not there, since the second pass would then have nothing to keep.
  ASSERT_EQ(entryText(16, 59, 11), "!   3333.33");
  // Typed straight onto the screen as the first pass left it. RecordToEntryImage is not called
  // again, so what the calculated field shows next is the work of the check pass alone.
  typeIntoEntry(15, 60, "LOTS      ");
  unit.EntryImageToRecord();
  EXPECT_EQ(entryText(16, 59, 11), "    3333.33");  // mark cleared, covered earnings kept
  // The serious mark on the insurable earnings is what makes the pass skip the cover check: there
  // is no amount to compare with the covered earnings.
  EXPECT_EQ(markAt(15, 59), '*');
}

}  // namespace
}  // namespace t4::testing
