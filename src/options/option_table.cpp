#include "options/option_table.h"

#include <cstdlib>

namespace t4::options {
namespace {

constexpr std::size_t HelpWidth = 79;
constexpr std::size_t OptionColumn = 2;  // where an option's form starts
constexpr std::size_t TextColumn = 22;   // where its explanation starts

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
  return found != values_.end() && found->second != "0";
}

std::vector<std::string> ParsedOptions::values(std::string_view name) const {
  std::vector<std::string> all;
  const auto [first, last] = given_.equal_range(name);
  for (auto at = first; at != last; ++at) all.push_back(at->second);
  return all;
}

void ParsedOptions::set(std::string_view name, std::string value) {
  values_.insert_or_assign(std::string(name), std::move(value));
}

ParsedOptions parseOptions(std::span<const Option> table,
                           std::span<const std::string_view> arguments, const Environment& env) {
  ParsedOptions parsed;
  std::size_t at = 0;
  for (; at < arguments.size(); ++at) {
    const std::string_view argument = arguments[at];
    if (argument == EndOfOptions) {
      ++at;
      break;
    }
    if (!isOption(argument)) break;
    const bool isLong = argument.starts_with(EndOfOptions);
    const std::size_t equals = isLong ? argument.find('=') : std::string_view::npos;
    const std::string_view name = argument.substr(0, equals);
    const Option* option = isLong
                               ? longNamed(table, name)
                               : (argument.size() == 2 ? shortNamed(table, argument[1]) : nullptr);
    if (option == nullptr) throw BadUsage("unknown option " + std::string(argument));
    switch (option->kind) {
      case OptionKind::Variable:  // no option names it
        throw BadUsage("unknown option " + std::string(argument));
      case OptionKind::Help:
      case OptionKind::Version:
        if (equals != std::string_view::npos)
          throw BadUsage("option " + std::string(name) + " takes no value");
        parsed.help = option->kind == OptionKind::Help;
        parsed.version = option->kind == OptionKind::Version;
        return parsed;
      case OptionKind::Flag:
        if (equals != std::string_view::npos)
          throw BadUsage("option " + std::string(name) + " takes no value");
        parsed.set(option->name, "1");
        break;
      case OptionKind::Value: {
        std::string value;
        if (equals != std::string_view::npos) {
          value = argument.substr(equals + 1);
        } else if (at + 1 < arguments.size()) {
          value = arguments[++at];
        }
        if (value.empty()) throw BadUsage("option " + std::string(name) + " needs a value");
        parsed.given_.emplace(std::string(option->name), value);
        parsed.set(option->name, std::move(value));
        break;
      }
    }
  }
  for (const Option& option : table) {
    if (option.kind == OptionKind::Variable || option.environment.empty() ||
        parsed.value(option.name))
      continue;
    const std::string variable(option.environment);
    if (auto value = nonEmpty(env(variable.c_str()))) parsed.set(option.name, std::move(*value));
  }
  for (; at < arguments.size(); ++at) parsed.operands.push_back(arguments[at]);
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
