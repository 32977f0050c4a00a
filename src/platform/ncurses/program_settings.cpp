/*
 * Turns the argument list and environment lookups into one ProgramSettings, or throws BadOption.
 * The parse loop only collects raw option values, in an array indexed like the option table; after
 * it, each setting is resolved from option, variable or default. The printer target is checked
 * last, in its resolved form, so a bad one from the environment is refused too.
 */
#include "platform/ncurses/program_settings.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdlib>

namespace t4 {
namespace {

struct ValueOption {
  std::string_view name;
  const char* environment;  // the variable that stands in for the option
};

// The options that take a value, in the order of `Values`.
constexpr std::array<ValueOption, 2> kValueOptions = {{
    {"--drives", "T4SLIPS_DRIVES"},
    {"--printer", "T4SLIPS_PRINTER"},
}};
// These indexes address both kValueOptions and Values, so they must change together with the order
// of the table.
constexpr std::size_t kDrives = 0;
constexpr std::size_t kPrinter = 1;
using Values = std::array<std::optional<std::string>, kValueOptions.size()>;

constexpr std::string_view kEndOfOptions = "--";
constexpr std::string_view kDefaultPrinter = "LST.PRN";
constexpr std::string_view kPdfPrefix = "pdf:";
constexpr std::string_view kCommandPrefix = "|";

// Folds a variable that is set but empty into nullopt, so callers test for one case only.
std::optional<std::string> nonEmpty(std::optional<std::string> value) {
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::filesystem::path homeFolder(const Environment& env) {
  if (auto home = nonEmpty(env("HOME"))) return *home;
  // getpwuid gives null when the user has no entry; the current folder is then the last resort.
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return ".";
}

// $XDG_DATA_HOME/t4slips, else ~/.local/share/t4slips (a relative XDG_DATA_HOME is ignored).
std::filesystem::path defaultDrives(const Environment& env) {
  // nonEmpty guarantees at least one character, which front() needs.
  if (auto data = nonEmpty(env("XDG_DATA_HOME")); data && data->front() == '/')
    return std::filesystem::path(*data) / "t4slips";
  return homeFolder(env) / ".local" / "share" / "t4slips";
}

std::optional<std::size_t> valueOptionNamed(std::string_view name) {
  for (std::size_t i = 0; i < kValueOptions.size(); ++i)
    if (kValueOptions[i].name == name) return i;
  return std::nullopt;
}

std::string joined(std::span<const std::string_view> words) {
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += words[i];
  }
  return text;
}

// The option's value, else its environment variable's.
std::optional<std::string> chosen(const Values& options, std::size_t which,
                                  const Environment& env) {
  // The parser rejects empty option values, so only the variable has to pass through nonEmpty.
  if (options[which]) return options[which];
  return nonEmpty(env(kValueOptions[which].environment));
}

// A printer target that names no file or command is refused at the start, not after the
// operator has worked up to the first printing.
void checkPrinterTarget(std::string_view target) {
  if (target == kPdfPrefix) throw BadOption("printer target \"pdf:\" needs a file name after pdf:");
  // The search starts after the bar: "|" and "| " are refused, "| lpr" passes.
  if (target.starts_with(kCommandPrefix) &&
      target.find_first_not_of(" \t", kCommandPrefix.size()) == std::string_view::npos)
    throw BadOption("printer target \"" + std::string(target) + "\" needs a command after |");
}

}  // namespace

std::optional<std::string> processEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

ProgramSettings parseProgramSettings(std::span<const std::string_view> arguments,
                                     const Environment& env) {
  ProgramSettings settings;
  Values options;
  std::size_t at = 0;
  // `at` outlives the loop because it marks the first TEXT word. With --printer x HELLO, the
  // option consumes indexes 0 and 1, the loop stops at 2, and HELLO becomes the text.
  for (; at < arguments.size(); ++at) {
    const auto argument = arguments[at];
    if (argument == kEndOfOptions) {
      ++at;
      break;
    }
    // The first word that is not an option ends the options, so a later --help is plain text. A
    // lone "-" counts as such a word.
    if (!argument.starts_with('-') || argument == "-") break;
    if (argument == "--help") return ProgramSettings{ProgramSettings::Action::Help, {}, {}, {}};
    if (argument == "--version")
      return ProgramSettings{ProgramSettings::Action::Version, {}, {}, {}};
    const auto equals = argument.find('=');
    // Without '=' the position is npos and substr yields the whole argument. Only the first '='
    // splits: --drives=/a=b gives the value /a=b.
    const auto option = valueOptionNamed(argument.substr(0, equals));
    if (!option) throw BadOption("unknown option " + std::string(argument));
    std::string value;
    if (equals != std::string_view::npos) {
      value = argument.substr(equals + 1);
    } else if (at + 1 < arguments.size()) {
      // The next argument is taken as it stands, even one that starts with a dash: --drives --help
      // names a folder "--help".
      value = arguments[++at];
    }
    // Catches --drives=, an empty next argument and an option that comes last.
    if (value.empty())
      throw BadOption("option " + std::string(kValueOptions[*option].name) + " needs a value");
    // A repeated option overwrites the earlier value, so the last one wins.
    options[*option] = value;
  }
  // The argument of value_or is evaluated regardless, so defaultDrives runs even when a folder was
  // chosen.
  settings.drives = chosen(options, kDrives, env).value_or(defaultDrives(env).string());
  settings.printer = chosen(options, kPrinter, env).value_or(std::string(kDefaultPrinter));
  checkPrinterTarget(settings.printer);
  if (at < arguments.size()) settings.commandLineText = joined(arguments.subspan(at));
  return settings;
}

std::string usageText() {
  return R"(Usage: t4slips [OPTIONS] [TEXT...]
Prepares and prints the 1992 T4 slips on an 80 by 25 terminal.

Options:
  --drives DIR      folder with one folder per drive letter (the file A:T4INFMTN.IND is
                    DIR/A/T4INFMTN.IND); environment T4SLIPS_DRIVES; default
                    $XDG_DATA_HOME/t4slips, else ~/.local/share/t4slips
  --printer TARGET  where the printer "LST:" goes: a file path (appended to), "|command"
                    (the printed bytes on its standard input) or "pdf:FILE";
                    environment T4SLIPS_PRINTER; default LST.PRN in the current folder
  --help            show this text
  --version         show the version
  --                end of the options

TEXT, if given, answers the start-up console line; without it the run first waits for a line.
ABORTOUT.DTA, the log of abnormal terminations, is kept in the current folder.

Exit status: 0 quit from the main menu; 1 ended by the abort handler or a give-up;
2 a file service failure; 64 a bad option; 130 interrupted.
)";
}

}  // namespace t4
