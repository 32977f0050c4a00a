#include "options/option_table.h"

#include <cstdlib>

namespace t4::options {
namespace {

constexpr std::size_t HelpWidth = 79;
constexpr std::size_t OptionColumn = 2;  // where an option's form starts
constexpr std::size_t TextColumn = 22;   // where its explanation starts

// Makes a variable that is set but empty count as not set.
std::optional<std::string> nonEmpty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

const Option* longNamed(std::span<const Option> table, std::string_view name) {
  for (const Option& option : table)
    if (option.name == name) return &option;
  return nullptr;
}

const Option* shortNamed(std::span<const Option> table, char name) {
  for (const Option& option : table)
    if (option.shortName != '\0' && option.shortName == name) return &option;
  return nullptr;
}

// A lone "-" is an operand, not an option.
bool isOption(std::string_view argument) {
  return argument.size() > 1 && argument.front() == '-';
}

// `text` broken between words into lines of at most `width`, each starting with `indent`
// spaces except the first, which starts where the caller stands.
std::string wrapped(std::string_view text, std::size_t first, std::size_t indent,
                    std::size_t width) {
  std::string out;
  std::size_t column = first;
  bool lineEmpty = true;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == ' ' || text[at] == '\n') {
      ++at;
      continue;
    }
    std::size_t end = text.find_first_of(" \n", at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(at, end - at);
    // A line may be filled exactly: at width 79 and column 70 an eight-letter word fits (70 + 1 +
    // 8) and a nine-letter one moves down. A word longer than the line is not split but overruns
    // it.
    if (!lineEmpty && column + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    lineEmpty = false;
    at = end;
  }
  return out;
}

// The explanation of an option in the help: what it does, its variable, its default.
std::string explanation(const Option& option) {
  std::string text(option.help);
  if (!option.environment.empty()) text += " Environment " + std::string(option.environment) + ".";
  if (!option.defaultText.empty()) text += " Default: " + std::string(option.defaultText) + ".";
  return text;
}

// One entry of the help's lists: `form` from column 3, `explanation` from column 23 (on a line
// of its own when the form reaches that far).
std::string helpEntry(std::string_view form, std::string_view explanation) {
  std::string line(OptionColumn, ' ');
  line += form;
  if (line.size() + 1 >= TextColumn) {
    line += '\n';
    line.append(TextColumn, ' ');
  } else {
    line.resize(TextColumn, ' ');
  }
  return line + wrapped(explanation, TextColumn, TextColumn, HelpWidth) + '\n';
}

// An option word as the command line gives it: `--name=VALUE` is the name and its value.
struct OptionWord {
  std::string_view argument;              // the whole word, as messages show it
  std::string_view name;                  // "--name" or "-x"
  std::optional<std::string_view> value;  // what follows the '=' of a long option
};

OptionWord optionWord(std::string_view argument) {
  const std::size_t equals =
      argument.starts_with(EndOfOptions) ? argument.find('=') : std::string_view::npos;
  if (equals == std::string_view::npos) return {argument, argument, std::nullopt};
  return {argument, argument.substr(0, equals), argument.substr(equals + 1)};
}

// The entry that the word names: a long name, or a short one of one letter. A variable that
// stands alone is no option.
const Option& optionNamed(std::span<const Option> table, const OptionWord& word) {
  const Option* option = word.name.starts_with(EndOfOptions) ? longNamed(table, word.name)
                         : word.name.size() == 2             ? shortNamed(table, word.name[1])
                                                             : nullptr;
  if (option == nullptr || option->kind == OptionKind::Variable)
    throw BadUsage("unknown option " + std::string(word.argument));
  return *option;
}

// The value of an option that takes one: after its '=', else the next argument, whatever it
// is (`at` moves onto it).
std::string valueOf(const OptionWord& word, std::span<const std::string_view> arguments,
                    std::size_t& at) {
  std::string value;
  if (word.value)
    value = *word.value;
  else if (at + 1 < arguments.size())
    value = arguments[++at];
  if (value.empty()) throw BadUsage("option " + std::string(word.name) + " needs a value");
  return value;
}

// Reads the options at the front of `arguments` into `parsed`, up to `--`, the first argument
// that is not an option, or --help or --version; returns where the operands start.
std::size_t readOptions(std::span<const Option> table, std::span<const std::string_view> arguments,
                        ParsedOptions& parsed) {
  for (std::size_t at = 0; at < arguments.size(); ++at) {
    if (arguments[at] == EndOfOptions) return at + 1;
    if (!isOption(arguments[at])) return at;
    const OptionWord word = optionWord(arguments[at]);
    const Option& option = optionNamed(table, word);
    if (option.kind == OptionKind::Value) {
      parsed.give(option.name, valueOf(word, arguments, at));
      continue;
    }
    if (word.value) throw BadUsage("option " + std::string(word.name) + " takes no value");
    if (option.kind == OptionKind::Flag) {
      parsed.set(option.name, "1");
      continue;
    }
    parsed.help = option.kind == OptionKind::Help;
    parsed.version = option.kind == OptionKind::Version;
    return arguments.size();
  }
  return arguments.size();
}

// Each option that the command line did not give takes the value of its variable, when that
// is set and not empty.
void readVariables(std::span<const Option> table, const Environment& env, ParsedOptions& parsed) {
  for (const Option& option : table) {
    if (option.kind == OptionKind::Variable || option.environment.empty() ||
        parsed.value(option.name))
      continue;
    const std::string variable(option.environment);
    if (auto value = nonEmpty(env(variable.c_str()))) parsed.set(option.name, std::move(*value));
  }
}

}  // namespace

std::optional<std::string> processEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> ParsedOptions::value(std::string_view name) const {
  const auto found = values_.find(name);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

bool ParsedOptions::flag(std::string_view name) const {
  const auto found = values_.find(name);
  // A flag holds "1" from the command line or else the variable's text, so "0" in the variable is
  // off while "no" is on.
  return found != values_.end() && found->second != "0";
}

// Typed values only: one that came from a variable is found by value() but not here.
std::vector<std::string> ParsedOptions::values(std::string_view name) const {
  std::vector<std::string> all;
  const auto [first, last] = given_.equal_range(name);
  for (auto at = first; at != last; ++at) all.push_back(at->second);
  return all;
}

void ParsedOptions::set(std::string_view name, std::string value) {
  // A later setting replaces an earlier one: after `--x=1 --x=2`, value() gives 2.
  values_.insert_or_assign(std::string(name), std::move(value));
}

void ParsedOptions::give(std::string_view name, std::string value) {
  given_.emplace(std::string(name), value);
  set(name, std::move(value));
}

ParsedOptions parseOptions(std::span<const Option> table,
                           std::span<const std::string_view> arguments, const Environment& env) {
  ParsedOptions parsed;
  const std::size_t operands = readOptions(table, arguments, parsed);
  if (parsed.help || parsed.version) return parsed;  // they end the parsing
  readVariables(table, env, parsed);
  parsed.operands.assign(arguments.begin() + operands, arguments.end());
  return parsed;
}

std::string optionForm(const Option& option) {
  std::string form;
  if (option.shortName != '\0') form += std::string("-") + option.shortName + ", ";
  form += option.name;
  if (option.kind == OptionKind::Value) form += " " + std::string(option.valueName);
  return form;
}

std::string helpText(const ProgramUsage& usage, std::span<const Option> table) {
  std::string text = "Usage: " + std::string(usage.program);
  if (!usage.synopsis.empty()) text += " " + std::string(usage.synopsis);
  text += "\n" + wrapped(usage.purpose, 0, 0, HelpWidth) + "\n\nOptions:\n";
  std::string variables;
  for (const Option& option : table) {
    if (option.kind == OptionKind::Variable)
      variables += helpEntry(option.environment, option.help);
    else
      text += helpEntry(optionForm(option), explanation(option));
  }
  text += helpEntry(EndOfOptions, EndOfOptionsHelp);
  if (!variables.empty()) text += "\nEnvironment:\n" + variables;
  // The details are the manual page's: the help names it (section 1, the programs' section).
  return text + "\nSee " + std::string(usage.program) + "(1) for the details.\n";
}

std::string badUsageMessage(std::string_view program, const BadUsage& bad) {
  return std::string(program) + ": " + bad.what() + "\nTry '" + std::string(program) +
         " --help' for more information.\n";
}

}  // namespace t4::options
