/*
 * Checks how command-line words and environment variables turn into the program's settings: the
 * drives folder, the printer target, the text left over, the screen flags and whether to run or
 * only show help or the version. The cases go through parse(), which hands the parser a lookup
 * over a map in place of the process's environment. Settings are compared field by field, and
 * refusals by the BadOption they throw. Home and All are constant and a test that needs other
 * variables copies Home first, so the tests can run in any order.
 */
#include "startup/program_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace t4 {
namespace {

using Env = std::map<std::string, std::string>;

// A name missing from the map comes back as nullopt, while one set to "" comes back as an empty
// string. The two stay distinct up to the parser, so the cases with empty variables really test
// that it treats them as unset.
ProgramSettings parse(std::vector<std::string_view> args, const Env& env = {}) {
  return parseProgramSettings(args, [&env](const char* name) -> std::optional<std::string> {
    auto found = env.find(name);
    if (found == env.end()) return std::nullopt;
    return found->second;
  });
}

const Env Home = {{"HOME", "/home/op"}};

struct SettingsCase {
  const char* what;
  std::vector<std::string_view> args;
  Env env;
  std::string drives;
  std::string printer;
  // nullopt means no text was given; "" means one empty word was. The cases "nothing after double
  // dash" and "empty word is text" differ in just this, so the two must not be merged.
  std::optional<std::string> text;
};

class ProgramSettingsTable : public ::testing::TestWithParam<SettingsCase> {};

// An option beats the environment, which beats the default.
TEST_P(ProgramSettingsTable, Resolves) {
  const auto& c = GetParam();
  const auto settings = parse(c.args, c.env);
  EXPECT_EQ(settings.action, ProgramSettings::Action::Run);
  EXPECT_EQ(settings.drives.string(), c.drives);
  EXPECT_EQ(settings.printer, c.printer);
  EXPECT_EQ(settings.commandLineText, c.text);
}

// Sets both XDG_DATA_HOME and T4SLIPS_DRIVES, so the "environment" case also shows which of them
// wins: the folder is /env/drives, not /data/t4slips.
const Env All = {{"HOME", "/home/op"},
                 {"XDG_DATA_HOME", "/data"},
                 {"T4SLIPS_DRIVES", "/env/drives"},
                 {"T4SLIPS_PRINTER", "|lp -o raw"}};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramSettingsTable,
    ::testing::Values(
        SettingsCase{"defaults", {}, Home, "/home/op/.local/share/t4slips", "LST.PRN", {}},
        SettingsCase{"xdg", {}, {{"HOME", "/h"}, {"XDG_DATA_HOME", "/data"}}, "/data/t4slips", "LST.PRN", {}},
        SettingsCase{"relative xdg ignored", {}, {{"HOME", "/h"}, {"XDG_DATA_HOME", "rel"}}, "/h/.local/share/t4slips", "LST.PRN", {}},
        SettingsCase{"empty variables count as unset", {}, {{"HOME", "/h"}, {"T4SLIPS_DRIVES", ""}, {"T4SLIPS_PRINTER", ""}}, "/h/.local/share/t4slips", "LST.PRN", {}},
        SettingsCase{"environment", {}, All, "/env/drives", "|lp -o raw", {}},
        SettingsCase{"options beat environment", {"--drives", "/opt/d", "--printer", "pdf:out.pdf"}, All, "/opt/d", "pdf:out.pdf", {}},
        SettingsCase{ "option=value form", {"--printer=/tmp/p", "--drives=/d"}, All, "/d", "/tmp/p", {}},
        SettingsCase{"text joined by single spaces", {"--drives", "/d", "hello", "big", "world"}, Home, "/d", "LST.PRN", "hello big world"},
        SettingsCase{"text ends options", {"word", "--drives", "/d"}, All, "/env/drives", "|lp -o raw", "word --drives /d"},
        SettingsCase{"double dash ends options", {"--", "--help", "-x"}, Home, "/home/op/.local/share/t4slips", "LST.PRN", "--help -x"},
        SettingsCase{"nothing after double dash", {"--"}, Home, "/home/op/.local/share/t4slips", "LST.PRN", {}},
        SettingsCase{ "empty word is text", {""}, Home, "/home/op/.local/share/t4slips", "LST.PRN", ""},
        SettingsCase{ "lone dash is text", {"-"}, Home, "/home/op/.local/share/t4slips", "LST.PRN", "-"}),
    [](const auto& info) {
      // GoogleTest takes only letters, digits and underscores in a test name, so "option=value
      // form" runs as option_value_form. Names must also be unique: two descriptions that differ
      // only in punctuation would clash.
      std::string name = info.param.what;
// clang-format on
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// A printer target without a file or command is refused, from the environment too.
TEST(ProgramSettings, PrinterWithoutFileOrCommand) {
  Env env = Home;
  env["T4SLIPS_PRINTER"] = "pdf:";
  // The one argument is plain text, so the refusal can come only from the variable.
  EXPECT_THROW(parse({"text"}, env), BadOption);
  // The same bad variable does no harm once an option overrides it: only the target that is
  // finally chosen has to be valid.
  EXPECT_EQ(parse({"--printer", "pdf:out.pdf"}, env).printer, "pdf:out.pdf");  // option wins
  EXPECT_EQ(parse({"--printer", "|lp -o raw"}).printer, "|lp -o raw");
}

// The screen flags: given, or set in their variables to anything but "" or "0".
struct ScreenFlagsCase {
  const char* what;
  std::vector<std::string_view> args;
  Env env;
  bool plain;
  // Opposite in sense to its option and variable: T4SLIPS_NO_BELL=yes expects false here, and the
  // default is true.
  bool bell;
};

TEST(ProgramSettings, PlainAndNoBellFromTheOptionsOrTheirVariables) {
  const ScreenFlagsCase cases[] = {
      {"defaults", {}, {}, false, true},
      {"--plain", {"--plain"}, {}, true, true},
      {"--no-bell", {"--no-bell", "text"}, {}, false, false},
      {"both", {"--no-bell", "--plain", "--", "--plain"}, {}, true, false},
      {"variables", {}, {{"T4SLIPS_PLAIN", "1"}, {"T4SLIPS_NO_BELL", "yes"}}, true, false},
      {"variables off", {}, {{"T4SLIPS_PLAIN", "0"}, {"T4SLIPS_NO_BELL", ""}}, false, true},
      {"option beats an off variable", {"--plain"}, {{"T4SLIPS_PLAIN", "0"}}, true, true},
      {"after the text it is text", {"go", "--plain", "--no-bell"}, {}, false, true},
  };
  for (const auto& c : cases) {
    Env env = Home;
    // insert() keeps a key that is already there, so a case can add variables but could not
    // replace HOME this way.
    env.insert(c.env.begin(), c.env.end());
    const auto settings = parse(c.args, env);
    EXPECT_EQ(settings.plain, c.plain) << c.what;
    EXPECT_EQ(settings.bell, c.bell) << c.what;
  }
  // The flag checks alone would pass if a flag after the text were dropped; this shows it is kept
  // as part of the text.
  EXPECT_EQ(parse({"go", "--plain"}, Home).commandLineText, "go --plain");
}

TEST(ProgramSettings, TheHelpListsTheScreenFlagsWithTheirVariables) {
  // The help as one line: its wrapping is the table's business.
  std::string help;
  for (char c : usageText()) {
    const char spaced = c == '\n' ? ' ' : c;
    // A blank is added only after a non-blank, so line breaks and column padding shrink to one
    // space and leading blanks vanish: "--plain", three spaces, "Show" becomes "--plain Show".
    if (spaced != ' ' || (!help.empty() && help.back() != ' ')) help += spaced;
  }
  EXPECT_NE(help.find("--plain Show the input fields like the labels, without the underline (or "
                      "reverse video) that marks them while they take input. Environment "
                      "T4SLIPS_PLAIN."),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("--no-bell Do not ring the bell when a screen waits for input (a refused "
                      "character still rings it). Environment T4SLIPS_NO_BELL."),
            std::string::npos)
      << help;
  EXPECT_NE(help.find("\"pdf+captions:FILE\""), std::string::npos) << help;
}

TEST(ProgramSettings, APdfTargetWithCaptionsIsTakenAsGiven) {
  EXPECT_EQ(parse({"--printer", "pdf+captions:lineup.pdf"}, Home).printer,
            "pdf+captions:lineup.pdf");
}

TEST(ProgramSettings, HelpAndVersionWinWhereverTheyComeAmongOptions) {
  EXPECT_EQ(parse({"--help"}).action, ProgramSettings::Action::Help);
  // --version ends the parse before --bogus is reached; otherwise the unknown option would throw
  // BadOption.
  EXPECT_EQ(parse({"--drives", "/d", "--version", "--bogus"}).action,
            ProgramSettings::Action::Version);
  // The first plain word ends the options, so this --help is text and the program runs.
  EXPECT_EQ(parse({"text", "--help"}).action, ProgramSettings::Action::Run);
  EXPECT_EQ(options::versionLine(ProgramName), "t4slips 92.1");
}

TEST(ProgramSettings, BadOptionsAreRefusedWithAMessage) {
  // Option names are matched whole, so --drivesX=/d is unknown rather than a --drives with a
  // value, and the message repeats the entire argument. An empty value after "=" counts as a
  // missing one, and a command of blanks alone as no command.
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"--bogus"}, "unknown option --bogus"},
      {{"-x", "text"}, "unknown option -x"},
      {{"--drives"}, "option --drives needs a value"},
      {{"--printer"}, "option --printer needs a value"},
      {{"--drives="}, "option --drives needs a value"},
      {{"--drivesX=/d"}, "unknown option --drivesX=/d"},
      {{"--printer", "pdf:"}, "printer target \"pdf:\" needs a file name after pdf:"},
      {{"--printer=pdf+captions:"},
       "printer target \"pdf+captions:\" needs a file name after pdf+captions:"},
      {{"--plain=1"}, "option --plain takes no value"},
      {{"--no-bell=yes"}, "option --no-bell takes no value"},
      {{"--bell"}, "unknown option --bell"},
      {{"--printer=|"}, "printer target \"|\" needs a command after |"},
      {{"--printer", "|  "}, "printer target \"|  \" needs a command after |"},
  };
  for (const auto& [args, message] : cases) {
    try {
      parse(args, Home);
      // Records the failure without leaving the loop, so the remaining cases are still tried.
      ADD_FAILURE() << "accepted: " << message;
    } catch (const BadOption& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace t4
