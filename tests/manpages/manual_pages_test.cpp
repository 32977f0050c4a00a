// Every program's manual page and its --help tell of every option in the program's table: the
// page as a reader sees it (groff's plain text of the built page), and the help the real
// program prints. Every program reads the fast-path mask of its table at start-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "manpages/manual_sources.h"
#include "options/option_table.h"
#include "support/shell_command.h"

namespace t4::manpages {
namespace {

using t4::testing::quoted;
using t4::testing::run;

const std::filesystem::path ManDir = T4_MAN_DIR;
const std::filesystem::path BinaryDir = T4_BINARY_DIR;
constexpr std::string_view PageIndent = "       ";  // where groff puts a tag of a .TP paragraph
constexpr std::string_view HelpIndent = "  ";       // where --help puts an option's form

std::filesystem::path pageOf(std::string_view program) {
  return ManDir / (std::string(program) + ".1");
}

// The page as plain text, on lines long enough that no sentence is broken.
std::string pageText(std::string_view program) {
  return run("groff -man -Tascii -P-cbou -rLL=300n -rHY=0 " + quoted(pageOf(program).string()) +
             " 2>/dev/null")
      .output;
}

std::string helpOf(std::string_view program) {
  return run(quoted((BinaryDir / program).string()) + " --help").output;
}

// `text` with every run of spaces and line breaks made one space.
std::string oneLine(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool space = c == ' ' || c == '\n';
    if (space && (out.empty() || out.back() == ' ')) continue;
    out += space ? ' ' : c;
  }
  return out;
}

// Whether `text` has a line that starts with `indent` and `word`, followed by a space or the
// line's end.
bool startsALine(const std::string& text, std::string_view indent, std::string_view word) {
  const std::string start = "\n" + std::string(indent) + std::string(word);
  for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
    const std::size_t after = at + start.size();
    if (after == text.size() || text[after] == ' ' || text[after] == '\n') return true;
  }
  return false;
}

// The lines of the section under `heading`, up to the next heading (a line that does not start
// with a space), each after a line break.
std::string sectionOf(const std::string& page, std::string_view heading) {
  const std::string start = "\n" + std::string(heading) + "\n";
  std::size_t at = page.find(start);
  if (at == std::string::npos) return "";
  std::string body;
  for (at += start.size(); at < page.size();) {
    std::size_t end = page.find('\n', at);
    if (end == std::string::npos) end = page.size();
    const std::string_view line(page.data() + at, end - at);
    if (!line.empty() && line.front() != ' ') break;
    body += "\n" + std::string(line);
    at = end + 1;
  }
  return body;
}

TEST(ManualPages, EveryOptionIsInThePageAndInTheHelp) {
  for (const ManualSource& source : ManualSources) {
    const std::string_view program = source.usage.program;
    ASSERT_TRUE(std::filesystem::exists(pageOf(program))) << pageOf(program);
    const std::string page = pageText(program);
    const std::string options = sectionOf(page, "OPTIONS");
    const std::string environment = sectionOf(page, "ENVIRONMENT");
    const std::string help = helpOf(program);
    ASSERT_FALSE(options.empty()) << program;
    ASSERT_FALSE(help.empty()) << program;
    for (const options::Option& option : source.table) {
      if (option.kind == options::OptionKind::Variable) {
        // A variable alone: under ENVIRONMENT in the page, under "Environment:" in the help.
        const std::string variable(option.environment);
        EXPECT_TRUE(startsALine(environment, PageIndent, variable)) << program << ": " << variable;
        EXPECT_FALSE(startsALine(options, PageIndent, variable)) << program << ": " << variable;
        EXPECT_TRUE(startsALine(sectionOf(help, "Environment:"), HelpIndent, variable))
            << program << " --help: " << variable;
        continue;
      }
      const std::string form = options::optionForm(option);
      EXPECT_TRUE(startsALine(options, PageIndent, form)) << program << " page: " << form;
      EXPECT_TRUE(startsALine(help, HelpIndent, form)) << program << " --help: " << form;
      // What the page and the help say of the option's variable and default.
      std::vector<std::pair<std::string, std::string>> told;
      if (!option.environment.empty()) {
        const std::string variable(option.environment);
        EXPECT_TRUE(startsALine(environment, PageIndent, variable))
            << program << " ENVIRONMENT: " << variable;
        told.emplace_back("Environment: " + variable, "Environment " + variable + ".");
      }
      if (!option.defaultText.empty()) {
        const std::string defaultText(option.defaultText);
        told.emplace_back("Default: " + defaultText, "Default: " + defaultText + ".");
      }
      for (const auto& [inPage, inHelp] : told) {
        EXPECT_NE(oneLine(options).find(inPage), std::string::npos) << program << ": " << inPage;
        EXPECT_NE(oneLine(help).find(inHelp), std::string::npos) << program << ": " << inHelp;
      }
    }
    EXPECT_TRUE(startsALine(options, PageIndent, "--")) << program;
  }
}

// The help is the usage: the usage line, the purpose, the lists of options and variables (each
// entry indented), then one line naming the page, which holds the commands, files and exit
// status.
TEST(ManualPages, TheHelpEndsNamingThePage) {
  for (const ManualSource& source : ManualSources) {
    const std::string program(source.usage.program);
    const std::string help = helpOf(program);
    const std::string named = "\n\nSee " + program + "(1) for the details.\n";
    ASSERT_TRUE(help.ends_with(named)) << help;
    EXPECT_TRUE(help.starts_with("Usage: " + program + " ")) << help;
    const std::size_t lists = help.find("\n\nOptions:\n");
    ASSERT_NE(lists, std::string::npos) << help;
    std::size_t at = lists + 2;
    for (const std::size_t end = help.size() - named.size() + 1; at < end;) {
      const std::size_t next = help.find('\n', at);
      const std::string line = help.substr(at, next - at);
      EXPECT_TRUE(line.empty() || line == "Options:" || line == "Environment:" ||
                  line.starts_with(HelpIndent))
          << program << " --help: " << line;
      at = next + 1;
    }
    EXPECT_TRUE(std::filesystem::exists(pageOf(program))) << pageOf(program);
  }
}

// What a reader of each page finds, written out: the check above cannot pass on pages that a
// broken generator left without their options.
TEST(ManualPages, PagesReadAsWritten) {
  const std::pair<std::string_view, std::vector<std::string_view>> cases[] = {
      {"t4slips",
       {"\nSYNOPSIS\n       t4slips [OPTIONS] [TEXT...]\n",
        "\n       --drives DIR\n              Folder with one folder per drive letter: the file "
        "A:T4INFMTN.IND is DIR/A/T4INFMTN.IND.\n              Environment: T4SLIPS_DRIVES\n"
        "              Default: $XDG_DATA_HOME/t4slips, else ~/.local/share/t4slips\n",
        "\n       --printer TARGET\n",
        "\n       T4SLIPS_PRINTER\n              The value of --printer when that option is not "
        "given; an empty value counts as not set.\n",
        "\n       --     End of the options.\n", "\nEXIT STATUS\n", "t4slips 92.1"}},
      {"t4slips-lst",
       {"\nSYNOPSIS\n       t4slips-lst [--captions] [-o FILE.pdf] [CAPTURE]\n",
        "\n       -o, --output FILE.pdf\n",
        "\n       --captions\n              With --output: name each printed field on the "
        "24-line T4 slip forms.\n",
        "\n       --help Show this help and exit.\n", "\nEXIT STATUS\n"}},
      {"t4slips-csv",
       {"\nSYNOPSIS\n       t4slips-csv [--drives DIR] export|check|import|undo [--drive X] [--replace] "
        "[--encoding NAME] [--separator SEP] [--column 'NAME=COLUMN']... [--decimal-comma] "
        "[--bom] [FILE|-]\n",
        "\n       --drive X\n", "\n       --replace\n", "\n       --encoding NAME\n",
        "\n       --separator SEP\n", "\n       --column 'NAME=COLUMN'\n",
        "\n           post_code\n                  Post Code, Postal Code, Code postal\n", "\n       T4SLIPS_DRIVES\n", "\nEXIT STATUS\n",
        "\n       65     Rows rejected, or malformed CSV: nothing was written.\n",
        "\n       export [--drive X] [--separator SEP] [--decimal-comma] [--encoding NAME] [--bom] "
        "[FILE|-]\n              Writes every T4 of drive X",
        "\n       check [--drive X] [--replace] FILE|-\n              Checks every row",
        "\n       import [--drive X] [--replace] FILE|-\n              The same check"}},
      {"t4slips-return",
       {"\nSYNOPSIS\n       t4slips-return [--drives DIR] employer|summary|copies|xml|filed|changes "
        "[--drive X] [COMMAND OPTIONS]\n",
        "\n   After the return is filed\n",
        "\n       --uic-rate R\n", "\n       --remitted AMOUNT\n", "\n       T4SLIPS_PRINTER\n",
        "\n   The T4 Summary\n", "\nEXIT STATUS\n"}},
  };
  for (const auto& [program, excerpts] : cases) {
    const std::string page = pageText(program);
    for (std::string_view excerpt : excerpts)
      EXPECT_NE(page.find(excerpt), std::string::npos) << program << ":\n" << excerpt;
    // A heading of a tagged paragraph given on more than one line of the source is cut after
    // its first: each tag on a line of its own (its paragraph indented under it) closes every
    // bracket it opens.
    const std::string bodyStart = "\n" + std::string(PageIndent) + std::string(PageIndent);
    for (std::size_t at = page.find(bodyStart); at != std::string::npos;
         at = page.find(bodyStart, at + 1)) {
      const std::size_t tagStart = page.rfind('\n', at - 1) + 1;
      const std::string_view tag(page.data() + tagStart, at - tagStart);
      if (!tag.starts_with(PageIndent) || tag.size() <= PageIndent.size() ||
          tag[PageIndent.size()] == ' ')
        continue;
      EXPECT_EQ(std::count(tag.begin(), tag.end(), '['), std::count(tag.begin(), tag.end(), ']'))
          << program << ": a heading cut short: " << tag;
    }
  }
}

}  // namespace
}  // namespace t4::manpages
