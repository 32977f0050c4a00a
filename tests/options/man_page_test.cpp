// The manual page sections that an option table makes, and the roff they are written in.
#include "options/man_page.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "sample_options.h"

namespace t4::options {
namespace {

constexpr std::array Table{SampleOutput, SamplePlain, SampleHelp, SampleVariable};
constexpr std::array NoVariables{SampleHelp};
constexpr ProgramUsage Usage{"prog-x", "[-o FILE] [NAME...]", "Does a thing."};

// Gives the refusal's message, or "made" when the page was built, so that one string comparison
// covers both outcomes. An exception of another type leaves the helper and fails the test.
std::string refusal(std::string_view pageTemplate, std::span<const Option> table = Table) {
  try {
    manualPage(pageTemplate, Usage, table, "1.0");
  } catch (const BadManualTemplate& bad) {
    return bad.what();
  }
  return "made";
}

TEST(ManualPageRoff, EscapesWhatRoffWouldReadAsControls) {
  // A dot or quote is a control only at a line's start, so \& goes in front there and not inside
  // LST.PRN. Characters beyond ASCII become their code point in hex: the bytes C3 A9 give 3 * 64 +
  // 0x29 = 0xE9, written u00E9. Malformed UTF-8 gives uFFFD, and the overlong C0 AF gives it
  // twice, once for each byte.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"plain words", "plain words"},
      {"--drives -o", "\\-\\-drives \\-o"},
      {"C:\\DOS and \\fB", "C:\\eDOS and \\efB"},
      {".PRN at the start", "\\&.PRN at the start"},
      {"'quoted' at the start", "\\&'quoted' at the start"},
      {"LST.PRN and 'x' inside", "LST.PRN and 'x' inside"},
      {"one\n.two\n'three", "one\n\\&.two\n\\&'three"},
      {"caf\xc3\xa9 \xe2\x80\x94 \xf0\x9f\x98\x80", "caf\\[u00E9] \\[u2014] \\[u1F600]"},
      {"bad \xff byte, cut \xc3", "bad \\[uFFFD] byte, cut \\[uFFFD]"},
      {"overlong \xc0\xaf", "overlong \\[uFFFD]\\[uFFFD]"},
  };
  for (const auto& [text, roff] : cases) EXPECT_EQ(roffText(text), roff) << text;
}

// A variable that stands alone is no option: it is told of under ENVIRONMENT only.
TEST(ManualPageSections, OptionsAndEnvironmentComeFromTheTable) {
  // roff joins text lines into a paragraph, so .br keeps the variable and the default on lines of
  // their own. The last entry, for --, is added without being in the table.
  EXPECT_EQ(manOptions(Table),
            ".TP\n"
            "\\fB\\-o\\fR, \\fB\\-\\-output\\fR \\fIFILE\\fR\n"
            "Where it goes.\n"
            ".br\n"
            "Environment: \\fBT4_OUT\\fR\n"
            ".br\n"
            "Default: out.txt\n"
            ".TP\n"
            "\\fB\\-\\-plain\\fR\n"
            "No attributes.\n"
            ".br\n"
            "Environment: \\fBT4_PLAIN\\fR\n"
            ".TP\n"
            "\\fB\\-\\-help\\fR\n"
            "Show this help and exit.\n"
            ".TP\n"
            "\\fB\\-\\-\\fR\n"
            "End of the options.\n");
  // The sentence depends on the entry: an option with a value, a flag, or a variable alone, which
  // brings its own explanation.
  EXPECT_EQ(manEnvironment(Table),
            ".TP\n"
            "\\fBT4_OUT\\fR\n"
            "The value of \\fB\\-\\-output\\fR when that option is not given; an empty value "
            "counts as not set.\n"
            ".TP\n"
            "\\fBT4_PLAIN\\fR\n"
            "Turns \\fB\\-\\-plain\\fR on when set to anything but 0; an empty value counts as "
            "not set.\n"
            ".TP\n"
            "\\fBT4_FAST\\fR\n"
            "Off: the slow way.\n");
  EXPECT_EQ(manEnvironment(NoVariables), "");
  EXPECT_EQ(manSynopsis(Usage), "\\fBprog\\-x\\fR [\\-o FILE] [NAME...]\n");
}

TEST(ManualPageTemplate, PlaceholdersAreFilledAndTheRestKept) {
  // @VERSION@ is filled in the middle of a line. The at signs in the last line enclose spaces and
  // small letters, so they mark no placeholder and stay. The template lacks a final line break,
  // which the page gains.
  const std::string page = manualPage(
      ".TH PROG 1 \"\" \"prog @VERSION@\"\n.SH SYNOPSIS\n@SYNOPSIS@\n.SH OPTIONS\n@OPTIONS@\n"
      ".SH ENVIRONMENT\n@ENVIRONMENT@\n.SH NOTES\nMail to user@HOST or x@Y z@.",
      Usage, Table, "1.0");
  EXPECT_EQ(page, ".TH PROG 1 \"\" \"prog 1.0\"\n.SH SYNOPSIS\n" + manSynopsis(Usage) +
                      ".SH OPTIONS\n" + manOptions(Table) + ".SH ENVIRONMENT\n" +
                      manEnvironment(Table) + ".SH NOTES\nMail to user@HOST or x@Y z@.\n");
}

TEST(ManualPageTemplate, ATemplateThatCannotMakeThePageIsRefused) {
  // A heading does not stand in for its placeholder, and one blank after @OPTIONS@ is enough for a
  // refusal.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {".SH OPTIONS\n.SH ENVIRONMENT\n@ENVIRONMENT@\n", "the template has no @OPTIONS@"},
      {"@OPTIONS@\n", "the options have variables and the template has no @ENVIRONMENT@"},
      {"@OPTIONS@\n@ENVIRONMENT@\n@OPTONS@\n", "unknown placeholder @OPTONS@"},
      {"@OPTIONS@\n@ENVIRONMENT@\nsee @FILES_LIST@ here\n", "unknown placeholder @FILES_LIST@"},
      {"@OPTIONS@ \n@ENVIRONMENT@\n", "@OPTIONS@ must stand alone on its line"},
      {"@OPTIONS@\n.B @ENVIRONMENT@\n", "@ENVIRONMENT@ must stand alone on its line"},
  };
  for (const auto& [pageTemplate, message] : cases)
    EXPECT_EQ(refusal(pageTemplate), message) << pageTemplate;
  // The same template is refused above with Table; here no option has a variable, so @ENVIRONMENT@
  // may be left out.
  EXPECT_EQ(refusal("@OPTIONS@\n", NoVariables), "made");
}

}  // namespace
}  // namespace t4::options
