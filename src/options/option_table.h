// The option table: one list of a program's options that makes its parser, its --help text and
// its manual page, so that the three cannot drift apart. Every t4slips program reads its
// command line with the same grammar:
//
//   PROGRAM [OPTIONS] [OPERANDS...]
//
// - `--name VALUE` or `--name=VALUE` for an option with a value, `-x VALUE` for its short form;
//   `--name` for a flag (a flag takes no value);
// - `--` ends the options, and so does the first argument that is not an option; a lone `-`
//   is an operand (standard input or output, for the tools);
// - `--help` and `--version` end the parsing wherever they come among the options;
// - an option given beats its environment variable, which beats the default; an empty
//   variable counts as not set.
// A bad command line throws BadUsage, which the programs report on standard error and end with
// status 64.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace t4::options {

enum class OptionKind {
  Value,     // takes a value: --name VALUE, --name=VALUE
  Flag,      // on when given (or when its variable is set to anything but "" or "0")
  Help,      // --help: print the help text and exit 0
  Version,   // --version: print the version and exit 0
  Variable,  // no option, an environment variable alone: the help and the manual page list it
             // under their environment sections; the program reads it itself
};

// One entry of an option table, written with designated initialisers in the order of the
// fields, the empty ones left out:
//   {.name = "--drive", .kind = OptionKind::Value, .valueName = "X", .defaultText = "A",
//    .help = "..."}
// Every entry gives its kind and its help.
struct Option {
  std::string_view name = "";         // "--drives"; "" for OptionKind::Variable
  OptionKind kind;                    //
  std::string_view valueName = "";    // "DIR"; only for OptionKind::Value
  std::string_view environment = "";  // the variable that stands in for the option, or ""
  std::string_view defaultText = "";  // the default as the help tells it, or ""
  std::string_view help;              // what the option does, one or two sentences
  char shortName = '\0';              // 'o' for -o, or none
};

// What a program says about itself in its help text and manual page. The details (its
// commands, files and exit status) are the manual page's, which the help names.
struct ProgramUsage {
  std::string_view program;   // "t4slips"
  std::string_view synopsis;  // what follows the name: "[OPTIONS] [TEXT...]"
  std::string_view purpose;   // one line
};

// The word that ends the options, which every table takes without listing it, and what the
// help and the manual page say of it.
inline constexpr std::string_view EndOfOptions = "--";
inline constexpr std::string_view EndOfOptionsHelp = "End of the options.";

// A command line that the table does not allow: the programs end with status 64.
class BadUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Looks up an environment variable; nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;
// The process environment (getenv).
std::optional<std::string> processEnvironment(const char* name);

// The options of one command line, by their long names.
class ParsedOptions {
 public:
  bool help = false;
  bool version = false;
  std::vector<std::string_view> operands;  // everything after the options

  // The option's value: given on the command line, else from its environment variable.
  std::optional<std::string> value(std::string_view name) const;
  // Whether a flag is on: given, or set in its environment variable.
  bool flag(std::string_view name) const;
  // Every value the command line gave the option, in order (an option that may be given more
  // than once); value() is the last of them.
  std::vector<std::string> values(std::string_view name) const;

  // Sets the option's value (a flag's "1", a variable's value); not one of its values().
  void set(std::string_view name, std::string value);
  // A value the command line gives the option: its value now, and one of its values().
  void give(std::string_view name, std::string value);

 private:
  std::map<std::string, std::string, std::less<>> values_;
  std::multimap<std::string, std::string, std::less<>> given_;  // command-line values, in order
};

// Reads the options at the front of `arguments` (the words after the program's name) against
// `table`. Throws BadUsage.
ParsedOptions parseOptions(std::span<const Option> table,
                           std::span<const std::string_view> arguments, const Environment& env);

// The --help text: usage line, purpose, the options with their variables and defaults, the
// variables that stand alone, wrapped to 79 columns, and a last line naming the program's
// manual page for the details.
std::string helpText(const ProgramUsage& usage, std::span<const Option> table);

// How an option is written in a synopsis or a list: "--drives DIR", "-o, --output FILE".
std::string optionForm(const Option& option);

// The line a program prints for a bad command line, with its hint.
std::string badUsageMessage(std::string_view program, const BadUsage& bad);

}  // namespace t4::options
