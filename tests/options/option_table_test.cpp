// The option grammar every t4slips program reads its command line with, and the help text made
// from the table.
#include "options/option_table.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "sample_options.h"

namespace t4::options {
namespace {

using Env = std::map<std::string, std::string>;

// The expected help below lists the entries in this order, except that the variable alone moves to
// its own section.
constexpr std::array Table{SampleOutput, SamplePlain, SampleHelp, SampleVersion, SampleVariable};

ParsedOptions parse(std::vector<std::string_view> args, const Env& env = {}) {
  // Variables are looked up in the map and not in the process's environment, so the machine
  // running the tests cannot change a result. A name that is not in the map gives nullopt, while
  // one set to "" gives an empty string; the grammar treats both as not set.
  return parseOptions(Table, args, [&env](const char* name) -> std::optional<std::string> {
    const auto found = env.find(name);
    if (found == env.end()) return std::nullopt;
    return found->second;
  });
}

// Parses with no variables set and gives the message of BadUsage, or "accepted" when nothing was
// thrown, so a bad command line that slips through shows up as a plain mismatch.
std::string refusal(std::vector<std::string_view> args) {
  try {
    parse(args);
  } catch (const BadUsage& bad) {
    return bad.what();
  }
  return "accepted";
}

struct GrammarCase {
  std::string_view name;
  std::vector<std::string_view> args;
  Env env;
  // Empty when neither the command line nor T4_OUT gives a value. The default named in the help is
  // not filled in by the parser.
  std::optional<std::string> output;
  bool plain;
  std::vector<std::string_view> operands;
};

TEST(OptionGrammar, ValuesFlagsAndOperands) {
  // Only the first = splits a word, so --output=a=b has the value a=b. The first operand ends the
  // options, which is why --plain after x or after a lone dash is an operand too. The double dash
  // itself is dropped from the operands, but a lone dash is kept.
  const GrammarCase cases[] = {
      {"nothing", {}, {}, {}, false, {}},
      {"long value", {"--output", "a"}, {}, "a", false, {}},
      {"equals value", {"--output=a=b"}, {}, "a=b", false, {}},
      {"short value", {"-o", "a", "x"}, {}, "a", false, {"x"}},
      {"last given wins", {"-o", "a", "--output", "b"}, {}, "b", false, {}},
      {"flag", {"--plain", "x", "y"}, {}, {}, true, {"x", "y"}},
      {"operand ends options", {"x", "--plain"}, {}, {}, false, {"x", "--plain"}},
      {"double dash ends options", {"--", "--plain"}, {}, {}, false, {"--plain"}},
      {"lone dash is an operand", {"-", "--plain"}, {}, {}, false, {"-", "--plain"}},
      {"empty word is an operand", {""}, {}, {}, false, {""}},
      {"environment stands in", {}, {{"T4_OUT", "e"}, {"T4_PLAIN", "1"}}, "e", true, {}},
      {"option beats environment", {"-o", "a"}, {{"T4_OUT", "e"}}, "a", false, {}},
      {"empty variable is not set", {}, {{"T4_OUT", ""}, {"T4_PLAIN", ""}}, {}, false, {}},
      {"flag variable 0 is off", {}, {{"T4_PLAIN", "0"}}, {}, false, {}},
      {"a variable alone is no option", {}, {{"T4_FAST", "off"}}, {}, false, {}},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = parse(c.args, c.env);
    EXPECT_FALSE(parsed.help || parsed.version) << c.name;
    // An empty name finds no value, not even in the case that sets T4_FAST, whose table entry is a
    // variable without an option.
    EXPECT_EQ(parsed.value(""), std::nullopt) << c.name;
    EXPECT_EQ(parsed.value("--output"), c.output) << c.name;
    EXPECT_EQ(parsed.flag("--plain"), c.plain) << c.name;
    EXPECT_EQ(parsed.operands, c.operands) << c.name;
  }
}

// An option that takes a value takes the next word as it is, even one that looks like an
// option or ends the options elsewhere.
TEST(OptionGrammar, AValueIsTheNextWordWhateverItIs) {
  // Here -- is used up as the value, so it does not end the options. In the last case the dash is
  // likewise a value and no operand, so parsing goes on and --plain still turns the flag on.
  const GrammarCase cases[] = {
      {"an option's name", {"-o", "--plain"}, {}, "--plain", false, {}},
      {"the end of the options", {"--output", "--", "x"}, {}, "--", false, {"x"}},
      {"a lone dash", {"-o", "-", "--plain"}, {}, "-", true, {}},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = parse(c.args, c.env);
    EXPECT_EQ(parsed.value("--output"), c.output) << c.name;
    EXPECT_EQ(parsed.flag("--plain"), c.plain) << c.name;
    EXPECT_EQ(parsed.operands, c.operands) << c.name;
  }
}

// An option that may be given more than once keeps every value the command line gave, in order;
// its variable is not one of them.
TEST(OptionGrammar, EveryValueGivenIsKept) {
  // The short form, the form with = and the long form all collect under the one name, where
  // value() would give only the last, "c".
  EXPECT_EQ(parse({"-o", "a", "--output=b", "--output", "c"}).values("--output"),
            (std::vector<std::string>{"a", "b", "c"}));
  // T4_OUT stands in for value() but adds nothing here, so an empty list means that the command
  // line did not give the option.
  EXPECT_EQ(parse({}, {{"T4_OUT", "e"}}).values("--output"), std::vector<std::string>{});
  EXPECT_EQ(parse({"--plain"}).values("--output"), std::vector<std::string>{});
}

TEST(OptionGrammar, HelpAndVersionEndTheParsingWhereverTheyStand) {
  EXPECT_TRUE(parse({"--help"}).help);
  // Parsing stops at --version, so the unknown option after it is not refused.
  EXPECT_TRUE(parse({"-o", "a", "--version", "--bogus"}).version);
  // The operand x has already ended the options, which leaves --help as a plain operand.
  EXPECT_FALSE(parse({"x", "--help"}).help);
}

TEST(OptionGrammar, BadCommandLinesAreRefusedWithAMessage) {
  // Short options take no attached value: -ox is an unknown word, not -o with x. An unknown option
  // is quoted whole, with its = part, while a known one is named without it. Nothing after the =
  // counts as a missing value, not as an empty one.
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x"}, "unknown option -x"},
      {{"-ox"}, "unknown option -ox"},
      {{"--outputX=a"}, "unknown option --outputX=a"},
      {{"--output"}, "option --output needs a value"},
      {{"-o"}, "option -o needs a value"},
      {{"--output="}, "option --output needs a value"},
      {{"--plain=1"}, "option --plain takes no value"},
      {{"--help=me"}, "option --help takes no value"},
  };
  for (const auto& [args, message] : cases) EXPECT_EQ(refusal(args), message);
  EXPECT_EQ(badUsageMessage("prog", BadUsage("unknown option -x")),
            "prog: unknown option -x\nTry 'prog --help' for more information.\n");
}

// A variable that stands alone is listed after the options, under its own heading; the last
// line names the manual page, which holds the details.
TEST(OptionHelp, ListsEveryOptionWithItsVariableAndDefault) {
  const ProgramUsage usage{"prog", "[OPTIONS] [FILE]", "Does a thing."};
  // Explanations start at column 22: two blanks, then the form padded to 20. The variable and the
  // default follow as sentences of their own.
  EXPECT_EQ(helpText(usage, Table),
            "Usage: prog [OPTIONS] [FILE]\n"
            "Does a thing.\n"
            "\n"
            "Options:\n"
            "  -o, --output FILE   Where it goes. Environment T4_OUT. Default: out.txt.\n"
            "  --plain             No attributes. Environment T4_PLAIN.\n"
            "  --help              Show this help and exit.\n"
            "  --version           Show the version and exit.\n"
            "  --                  End of the options.\n"
            "\n"
            "Environment:\n"
            "  T4_FAST             Off: the slow way.\n"
            "\n"
            "See prog(1) for the details.\n");
}

TEST(OptionHelp, LongExplanationsWrapUnderTheirColumn) {
  const std::string words =
      "Word word word word word word word word word word word word word word word word word.";
  // With its indent the form takes 30 characters, past column 22 where explanations start, so the
  // explanation has to move to the next line.
  const std::array table{Option{.name = "--a-rather-long-option",
                                .kind = OptionKind::Value,
                                .valueName = "VALUE",
                                .help = words}};
  const std::string help = helpText({"p", "", "P."}, table);
  std::vector<std::string> lines;
  // Relies on the help ending in a line break, as the full text above does: after the last line,
  // at equals help.size() and the loop ends.
  for (std::size_t at = 0; at < help.size();) {
    const std::size_t end = help.find('\n', at);
    lines.push_back(help.substr(at, end - at));
    at = end + 1;
  }
  // Stops the test here if lines are missing, since the fixed indexes and the subtraction below
  // need them.
  ASSERT_GE(lines.size(), 8u);
  // An empty synopsis leaves no blank after the program's name.
  EXPECT_EQ(lines[0], "Usage: p");
  EXPECT_EQ(lines[4], "  --a-rather-long-option VALUE");
  // The explanation starts on a line of its own under the explanation column and wraps there.
  std::string rejoined;
  const std::size_t endOfOptions = lines.size() - 3;  // then a blank line and the page named
  for (std::size_t k = 5; k < endOfOptions; ++k) {
    EXPECT_LE(lines[k].size(), 79u) << lines[k];
    EXPECT_EQ(lines[k].substr(0, 22), std::string(22, ' ')) << lines[k];
    // Together with the check above this means exactly 22 blanks: a wrapped line must not begin
    // with the space it was broken at.
    EXPECT_NE(lines[k][22], ' ') << lines[k];
    rejoined += (rejoined.empty() ? "" : " ") + lines[k].substr(22);
  }
  EXPECT_GT(endOfOptions, 6u);  // it did wrap: two lines of explanation at least
  // Joining the lines with single spaces must give the text back, so wrapping may not lose, repeat
  // or split a word, nor leave a blank at a line's end.
  EXPECT_EQ(rejoined, words);
  EXPECT_EQ(lines[endOfOptions], "  --                  End of the options.");
  EXPECT_EQ(lines[endOfOptions + 1], "");
  EXPECT_EQ(lines.back(), "See p(1) for the details.");
}

}  // namespace
}  // namespace t4::options
