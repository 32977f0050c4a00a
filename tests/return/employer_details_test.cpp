// The employer's details: what a value may be, the file read as a person may have edited it,
// and the file written and read back.
#include "return/employer_details.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/shell_command.h"
#include "support/temp_dir.h"

namespace t4::employer_return {
namespace {

namespace fs = std::filesystem;
using testing::namesIn;
using testing::TempDir;

// Checks an employer's details from a single value up to a whole file. Single values go through
// problemWith, and its answer is compared with the exact message, while parseRate, rateText and
// shownText are called directly. Text goes through parseDetails, mostly by way of problemsOf,
// which turns a thrown DetailsFileRejected into a list that can be compared. Real files in a
// TempDir then go through writeDetailsFile and readDetailsFile, and what comes back must match the
// EmployerDetails that was written. The long messages are constants because more than one
// expectation uses each of them.
const std::string NotAProvince =
    "is not a province or territory of 1992: one of AB BC MB NB NF NS NT ON PE QC SK YT "
    "(Newfoundland is NF), a form such as Ont., B.C. or P.E.I., or the full name";
// This holds for a value checked by problemWith. parseDetails is more lenient with a phone in a
// file, as AnOlderFileStillReads shows, so the two paths must not be merged without care.
const std::string NotAPhone =
    "is not a telephone number of an area code and 7 digits, such as 905-555-0100";
// This is the message for a wrong form, such as RT in place of RP or 8 digits in front. A number
// of the right form whose check digit fails gets a message of its own.
const std::string NotABn =
    "is not a business number of the payroll program: 9 digits, RP and 4 digits, such as "
    "123456782RP0001";
const std::string NotAnEmail = "is not an e-mail address such as payroll@example.ca";
// The names a details file takes, as a message lists them.
const std::string KnownNames =
    "(the names are name, address-1, address-2, address-3, province, account, contact, phone, "
    "uic-rate, bn, transmitter-bn, extension, email, language)";

// One row of the table below. The name becomes the last part of the generated test's name, so it
// must be unique in the table and made of letters and digits, or GoogleTest rejects it.
struct ValueCase {
  const char* name;
  Detail detail;
  std::string value;
  std::string problem;  // "" when the value is taken
};

class DetailValue : public ::testing::TestWithParam<ValueCase> {};

// The length limit counts characters, not bytes: 59 letters and an é are 61 bytes of UTF-8 but 60
// characters, and are taken. Length is also judged before form, so "French" and "1.23456" are
// reported as too long and not as a bad language or rate. By the Luhn rule 123456782 sums to 40
// and holds, while 123456789 sums to 47 and does not. The Account detail has no such check and
// takes 123456789RP0001.
TEST_P(DetailValue, IsTakenOrNamesWhatIsWrong) {
  EXPECT_EQ(problemWith(GetParam().detail, GetParam().value), GetParam().problem);
}

// clang-format off
const ValueCase ValueCases[] = {
    {"PlainName", Detail::Name, "Pinecrest Hardware Ltd.", ""},
    {"AccentsOfTheCodePage", Detail::Name, "Boulangerie Bélanger & Fils", ""},
    {"SixtyCharacters", Detail::Address1, std::string(59, 'a') + "é", ""},
    {"SixtyOneCharacters", Detail::Address1, std::string(61, 'a'), "is 61 characters long: at most 60"},
    {"Escape", Detail::Name, "ACME\x1B[2J", "holds the control character \\x1B"},
    {"Tab", Detail::Contact, "Jane\tDoe", "holds the control character \\x09"},
    {"C1Control", Detail::Name, "ACME\xC2\x9B", "holds the control character \\u009B"},
    {"NotUtf8", Detail::Name, "ACME \xFF", "is not UTF-8 text"},
    {"EuroSign", Detail::Name, "ACME \xE2\x82\xAC", "holds \"\xE2\x82\xAC\", which the printer's character set (code page 437) does not have"},
    {"PictureOfAControlCode", Detail::Name, "ACME \xE2\x99\xAA", "holds \"\xE2\x99\xAA\", which would reach the printer as a control code"},
    {"Province", Detail::Province, "on", ""},
    {"Newfoundland1992", Detail::Province, "NF", ""},
    {"NotAProvince", Detail::Province, "XX", NotAProvince},
    {"ProvinceForm", Detail::Province, "Ont.", ""},
    {"ProvinceName", Detail::Province, "prince edward island", ""},
    {"ProvinceTooLong", Detail::Province, std::string(31, 'a'), "is 31 characters long: at most 30"},
    {"Phone", Detail::Phone, "(905) 555-0100", ""},
    {"PhoneWithCountryCode", Detail::Phone, "+1 905.555.0100", ""},
    {"PhoneWithoutAreaCode", Detail::Phone, "555-0100", NotAPhone},
    {"PhoneWithWords", Detail::Phone, "905-555-0100 ext 22", NotAPhone},
    {"BusinessNumber", Detail::BusinessNumber, "123456782RP0001", ""},
    {"BusinessNumberAsTyped", Detail::BusinessNumber, "123 456 782-rp-0001", ""},
    {"BusinessNumberCheckDigit", Detail::BusinessNumber, "123456789RP0001", "is not a business number: the check digit of its first 9 digits does not hold"},
    {"BusinessNumberOtherProgram", Detail::BusinessNumber, "123456782RT0001", NotABn},
    {"BusinessNumberShort", Detail::BusinessNumber, "12345678RP0001", NotABn},
    {"TransmitterBn", Detail::TransmitterBn, "000000000RP0002", ""},
    {"Extension", Detail::Extension, "1234567", ""},
    {"ExtensionTooLong", Detail::Extension, "12345678", "is 8 characters long: at most 7"},
    {"ExtensionWord", Detail::Extension, "x22", "is not a number of digits only"},
    {"Email", Detail::Email, "payroll@pinecrest.ca", ""},
    {"EmailWithoutDomain", Detail::Email, "payroll@", NotAnEmail},
    {"EmailWithBlank", Detail::Email, "pay roll@pinecrest.ca", NotAnEmail},
    {"EmailTwoAts", Detail::Email, "a@b@c.ca", NotAnEmail},
    {"Language", Detail::Language, "f", ""},
    {"LanguageWord", Detail::Language, "French", "is 6 characters long: at most 1"},
    {"LanguageOther", Detail::Language, "D", "is not E (English) or F (French)"},
    {"AccountOf15", Detail::Account, "123456789RP0001", ""},
    {"FullRate", Detail::UicRate, "1.4", ""},
    {"ReducedRate", Detail::UicRate, "1.2345", ""},
    {"WholeRate", Detail::UicRate, "1", ""},
    {"FiveDecimals", Detail::UicRate, "1.23456", "is 7 characters long: at most 6"},
    {"RateAboveFull", Detail::UicRate, "1.41", "is not a rate above 0 and at most 1.4 (the full rate of 1992; a reduced rate is lower)"},
    {"ZeroRate", Detail::UicRate, "0.0", "is not a rate above 0 and at most 1.4 (the full rate of 1992; a reduced rate is lower)"},
    {"RateWithComma", Detail::UicRate, "1,4", "is not a decimal number such as 1.4 (at most 4 decimals)"},
    {"RateWord", Detail::UicRate, "full", "is not a decimal number such as 1.4 (at most 4 decimals)"},
    {"NegativeRate", Detail::UicRate, "-1.2", "is not a decimal number such as 1.4 (at most 4 decimals)"},
};
// clang-format on
INSTANTIATE_TEST_SUITE_P(Values, DetailValue, ::testing::ValuesIn(ValueCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A rate is held as a whole number of units and a count of decimals, so 1.2345 is 12345 units of 4
// decimals and no binary rounding enters. A digit is needed on both sides of a point, which is why
// ".95" and "1." give nullopt.
TEST(UicRate, IsReadExactlyAndWrittenWithoutTrailingZeros) {
  EXPECT_EQ(parseRate("1.4"), Amount::fromUnits(14, 1));
  EXPECT_EQ(parseRate("0.95"), Amount::fromUnits(95, 2));
  EXPECT_EQ(parseRate(".95"), std::nullopt);
  EXPECT_EQ(parseRate("14"), Amount::fromUnits(14, 0));  // read, and refused as a rate
  EXPECT_EQ(parseRate("1.2345"), Amount::fromUnits(12345, 4));
  EXPECT_EQ(parseRate("1."), std::nullopt);
  EXPECT_EQ(parseRate("."), std::nullopt);
  EXPECT_EQ(parseRate(""), std::nullopt);
  EXPECT_EQ(parseRate("1e0"), std::nullopt);
  // Trailing zeros go, but one decimal stays: 14000 units of 4 decimals become "1.4", and a whole
  // 1 becomes "1.0".
  EXPECT_EQ(rateText(Amount::fromUnits(14000, 4)), "1.4");
  EXPECT_EQ(rateText(Amount::fromUnits(1, 0)), "1.0");
  EXPECT_EQ(rateText(Amount::fromUnits(1250, 3)), "1.25");
  EmployerDetails details;
  // Details without a rate answer with the full rate of 1.4, so a caller of uicRate() needs no
  // case of its own for a rate that was not given.
  EXPECT_EQ(details.uicRate(), Amount::fromUnits(14, 1));
  // set() keeps the plain form of a value and not the text it was given, so get() returns "1.0"
  // here. The files written further down rely on the same step.
  details.set(Detail::UicRate, "1.0000");
  EXPECT_EQ(details.get(Detail::UicRate), "1.0");
  EXPECT_EQ(details.uicRate(), Amount::fromUnits(1, 0));
}

TEST(ShownText, EscapesControlCharactersAndCutsLongText) {
  // The escape byte and the bell come out as visible \x1B and \x07, so a message that quotes a bad
  // value cannot send control codes to the terminal.
  EXPECT_EQ(shownText("K\x1B]0;x\x07"), "K\\x1B]0;x\\x07");
  // The literal is split because a hex escape takes every hex digit after it: "\xFFa" would be
  // read as one escape too large for a char.
  EXPECT_EQ(shownText("\xFF"
                      "a"),
            "\\xFFa");
  // 45 characters are cut to the first 40 and three dots are added, which keeps a message about a
  // very long value readable.
  EXPECT_EQ(shownText(std::string(45, 'x')), std::string(40, 'x') + "...");
  // An é is two bytes above 0x7F in UTF-8. Valid text of this kind passes as it is, while the lone
  // 0xFF above is escaped.
  EXPECT_EQ(shownText("Bélanger"), "Bélanger");
}

// Gives every problem of a rejected text in the order reported. Text that parses gives the single
// entry "(taken)", which no real problem equals, so a case can also expect success.
std::vector<std::string> problemsOf(const std::string& text) {
  try {
    parseDetails(text, "T4EMPLYR.TXT");
  } catch (const DetailsFileRejected& rejected) {
    return rejected.problems();
  }
  return {"(taken)"};
}

// The text mixes what editors and people leave behind: a byte order mark, CRLF and LF line ends,
// blanks around names and values, names in any letter case with an underscore for a dash, and a
// last line without an end. The byte order mark must be dropped first, or the first line would not
// begin with # and would not count as a comment.
TEST(DetailsFile, ReadsWhatAPersonMayHaveWrittenByHand) {
  const std::string text =
      "\xEF\xBB\xBF# the employer\r\n"
      "\r\n"
      "  Name =  Pinecrest Hardware Ltd.  \r\n"
      "address_1=12 Main Street\r\n"
      "ADDRESS-2 = Pinecrest ON  N0B 2K0\n"
      "province = on\n"
      "   # a comment after spaces\n"
      "account = 123456789\n"
      "contact =\n"
      "uic-rate = 1.20";
  const EmployerDetails details = parseDetails(text, "T4EMPLYR.TXT");
  EXPECT_EQ(details.get(Detail::Name), "Pinecrest Hardware Ltd.");
  // Address lines that were not given are left out, so two entries come back and not three. The
  // two blanks inside the second line are kept; trimming touches the ends alone.
  EXPECT_EQ(details.addressLines(),
            (std::vector<std::string>{"12 Main Street", "Pinecrest ON  N0B 2K0"}));
  EXPECT_EQ(details.get(Detail::Province), "ON");
  EXPECT_EQ(details.get(Detail::Account), "123456789");
  // A name with nothing after the equals sign is no error and leaves the detail unset.
  EXPECT_FALSE(details.has(Detail::Contact));
  EXPECT_EQ(details.get(Detail::UicRate), "1.2");
}

TEST(DetailsFile, EveryProblemIsNamedWithItsLine) {
  EXPECT_EQ(problemsOf("name = A\n"
                       "nmae = B\n"
                       "name = C\n"
                       "just some words\n"
                       "uic-rate = 14\n"
                       "province = Ontari\n"
                       "phone = 555\x1B[2J\n"
                       "= 12\n"),
            (std::vector<std::string>{
                "T4EMPLYR.TXT:2: unknown name \"nmae\" " + KnownNames,
                "T4EMPLYR.TXT:3: name is given twice (first on line 1)",
                "T4EMPLYR.TXT:4: \"just some words\" is not a \"name = value\" line",
                "T4EMPLYR.TXT:5: uic-rate \"14\" is not a rate above 0 and at most 1.4 (the full "
                "rate of 1992; a reduced rate is lower)",
                "T4EMPLYR.TXT:6: province \"Ontari\" " + NotAProvince,
                "T4EMPLYR.TXT:7: phone \"555\\x1B[2J\" holds the control character \\x1B",
                "T4EMPLYR.TXT:8: unknown name \"\" " + KnownNames,
            }));
  // Binary junk: every line is reported, none is taken, nothing breaks.
  const std::vector<std::string> junk = problemsOf(std::string("\0\x01\x02=\xFF\xFE\n", 7));
  // The text was built with an explicit length of 7, since a string made from the literal alone
  // would end at its leading null byte. The size is asserted first because front() of an empty
  // vector is undefined.
  ASSERT_EQ(junk.size(), 1u);
  EXPECT_EQ(junk.front(),
            "T4EMPLYR.TXT:1: unknown name \"\\x00\\x01\\x02\" " + KnownNames);
}

// A line that names a detail counts as giving it, whatever its value: one left empty or refused
// still makes a second line of that name a problem. Lines are counted as the file has them,
// blank lines and comments among them.
TEST(DetailsFile, ANameCountsAsGivenOnItsFirstLine) {
  const std::pair<std::string, std::vector<std::string>> cases[] = {
      {"contact =\ncontact = Jane\n", {"T4EMPLYR.TXT:2: contact is given twice (first on line 1)"}},
      {"province = Ontari\nprovince = ON\n",
       {"T4EMPLYR.TXT:1: province \"Ontari\" " + NotAProvince,
        "T4EMPLYR.TXT:2: province is given twice (first on line 1)"}},
      {"  \r\nname = A\r\n# name = B\r\n\nNAME = C",
       {"T4EMPLYR.TXT:5: name is given twice (first on line 2)"}},
      {"# name = A\nname = B\n", {"(taken)"}},
  };
  for (const auto& [text, problems] : cases) EXPECT_EQ(problemsOf(text), problems) << text;
}

// The folders drives and B do not exist yet, so writing the file also has to make them. The folder
// must be open to its owner alone, as the file is.
TEST(DetailsFile, IsWrittenPrivatelyAndReadBackTheSame) {
  TempDir dir;
  const fs::path path = dir.path() / "drives" / "B" / "T4EMPLYR.TXT";
  EmployerDetails details;
  details.set(Detail::Name, "Boulangerie Bélanger & Fils");
  details.set(Detail::Address1, "3 rue Principale");
  // Address2 is left out on purpose. The file must then hold address-3 with no address-2 before
  // it, so that each line keeps its own place when read back.
  details.set(Detail::Address3, "Hull QC  J8X 1A1");
  details.set(Detail::Province, "qc");
  details.set(Detail::Account, "987654321");
  details.set(Detail::Phone, "819-555-0199");
  details.set(Detail::UicRate, "1.25");
  // The path and the drive letter are separate arguments: the letter shows up in the two comment
  // lines at the head of the file.
  writeDetailsFile(path, details, 'B');

  struct stat file {
  }, folder{};
  ASSERT_EQ(::stat(path.c_str(), &file), 0);
  ASSERT_EQ(::stat(path.parent_path().c_str(), &folder), 0);
  EXPECT_EQ(file.st_mode & 0777, 0600u);
  EXPECT_EQ(folder.st_mode & 0777, 0700u);
  // The whole file is compared, so the order of the names is checked too. Details that were not
  // set, such as contact, get no line, and "qc" is written in its plain form QC.
  EXPECT_EQ(testing::fileBytes(path),
            "# The employer's details of drive B, for the T4 Summary and the employee copies of "
            "t4slips-return.\n"
            "# One \"name = value\" a line; `t4slips-return employer --drive B` shows and changes "
            "them.\n"
            "name = Boulangerie Bélanger & Fils\n"
            "address-1 = 3 rue Principale\n"
            "address-3 = Hull QC  J8X 1A1\n"
            "province = QC\n"
            "account = 987654321\n"
            "phone = 819-555-0199\n"
            "uic-rate = 1.25\n");
  const std::optional<EmployerDetails> back = readDetailsFile(path);
  ASSERT_TRUE(back.has_value());
  // Walking DetailDefs compares every detail in that table, the unset ones among them, so a detail
  // added there is covered without a change here.
  for (const DetailDef& def : DetailDefs)
    EXPECT_EQ(back->get(def.detail), details.get(def.detail)) << def.key;
  // No leftover beside it.
  EXPECT_EQ(namesIn(path.parent_path()), std::set<std::string>{"T4EMPLYR.TXT"});
}

TEST(DetailsFile, TheFilingDetailsAreKeptInTheirPlainForms) {
  TempDir dir;
  const fs::path path = dir.path() / "drives" / "A" / "T4EMPLYR.TXT";
  EmployerDetails details;
  details.set(Detail::Name, "Pinecrest Hardware Ltd.");
  // Each value from here on is typed in a loose form that problemWith takes. The file must hold
  // the plain form instead: Ont. becomes ON, the phone 905-555-0100, the business number loses its
  // blanks and dashes, and f becomes F.
  details.set(Detail::Province, "Ont.");
  details.set(Detail::Phone, "(905) 555.0100");
  details.set(Detail::BusinessNumber, "123 456 782-rp-0001");
  details.set(Detail::Extension, "22");
  details.set(Detail::Email, "payroll@pinecrest.ca");
  details.set(Detail::Language, "f");
  writeDetailsFile(path, details, 'A');
  EXPECT_EQ(testing::fileBytes(path),
            "# The employer's details of drive A, for the T4 Summary and the employee copies of "
            "t4slips-return.\n"
            "# One \"name = value\" a line; `t4slips-return employer --drive A` shows and changes "
            "them.\n"
            "name = Pinecrest Hardware Ltd.\n"
            "province = ON\n"
            "phone = 905-555-0100\n"
            "bn = 123456782RP0001\n"
            "extension = 22\n"
            "email = payroll@pinecrest.ca\n"
            "language = F\n");
  const std::optional<EmployerDetails> back = readDetailsFile(path);
  ASSERT_TRUE(back.has_value());
  for (const DetailDef& def : DetailDefs)
    EXPECT_EQ(back->get(def.detail), details.get(def.detail)) << def.key;
  // phoneParts splits the stored form into area code and number, with the dash kept inside the
  // number: 905-555-0100 gives "905" and "555-0100".
  const std::optional<PhoneParts> parts = phoneParts(back->get(Detail::Phone));
  ASSERT_TRUE(parts.has_value());
  EXPECT_EQ(parts->areaCode, "905");
  EXPECT_EQ(parts->number, "555-0100");
}

TEST(DetailsFile, AnOlderFileStillReads) {
  // Kept before the filing details and before a telephone number needed its area code: the
  // number is taken as written, and printed so on the summary.
  const EmployerDetails details = parseDetails(
      "name = Pinecrest Hardware Ltd.\nprovince = on\nphone = 555-0100, ask Jane\n",
      "T4EMPLYR.TXT");
  EXPECT_EQ(details.get(Detail::Phone), "555-0100, ask Jane");
  // A number without an area code cannot be split, so the answer is nullopt, and a caller must
  // check for that before using the parts.
  EXPECT_EQ(phoneParts(details.get(Detail::Phone)), std::nullopt);
  EXPECT_EQ(details.get(Detail::Province), "ON");
  EXPECT_FALSE(details.has(Detail::BusinessNumber));
  // Leniency about the form does not lift the length limit: the 18 characters of the phone above
  // pass, and 21 fives are refused against a limit of 20.
  EXPECT_EQ(problemsOf("phone = " + std::string(21, '5') + "\n"),
            std::vector<std::string>{
                "T4EMPLYR.TXT:1: phone \"" + std::string(21, '5') +
                "\" is 21 characters long: at most 20"});
}

TEST(DetailsFile, MissingIsNoneAndOneThatIsNotADetailsFileIsRefused) {
  TempDir dir;
  // A missing file is an ordinary state and gives nullopt. Something at the path that cannot be a
  // details file throws instead, so the two cases stay apart for the caller.
  EXPECT_EQ(readDetailsFile(dir.path() / "T4EMPLYR.TXT"), std::nullopt);
  const auto refusal = [](const fs::path& path) {
    try {
      readDetailsFile(path);
    } catch (const DetailsFileRejected& rejected) {
      return rejected.problems().front();
    }
    return std::string("(taken)");
  };
  EXPECT_EQ(refusal(dir.path()), dir.path().string() + ": not a regular file");
  const fs::path fifo = dir.path() / "fifo";
  // Opening a FIFO for reading normally waits for a writer, and there is none here. A reader that
  // opened it in the plain way before looking at its type would hang this test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(refusal(fifo), fifo.string() + ": not a regular file");
  const fs::path large = dir.path() / "large";
  // The file is one byte over the limit and consists of # signs, a single long comment line. Its
  // content would be no problem, so the size must be what refuses it.
  testing::writeFile(large, std::string(LargestDetailsFile + 1, '#'));
  EXPECT_EQ(refusal(large),
            large.string() + ": larger than an employer's details file can be (64 KiB)");
}

}  // namespace
}  // namespace t4::employer_return
