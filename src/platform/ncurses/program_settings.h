// ProgramSettings: the command line and environment of the program, as `t4slips [OPTIONS]
// [TEXT...]`.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace t4 {

inline constexpr std::string_view ProgramVersion = "t4slips 92.1";

struct ProgramSettings {
  enum class Action { Run, Help, Version };
  Action action = Action::Run;
  std::filesystem::path drives;                // one folder per drive letter
  std::string printer;                         // "LST:": a path, "|command" or "pdf:FILE"
  std::optional<std::string> commandLineText;  // the TEXT words joined by spaces, if any
};

// An unknown option or one without its value: the run ends with status 64.
class BadOption : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Looks up an environment variable; nullopt when it is not set.
using Environment = std::function<std::optional<std::string>(const char* name)>;

// The process environment (getenv).
std::optional<std::string> processEnvironment(const char* name);

// Reads the arguments after the program's name. An option beats its environment variable,
// which beats the default; an empty variable counts as not set. Throws BadOption.
ProgramSettings parseProgramSettings(std::span<const std::string_view> arguments,
                                     const Environment& env);

// The --help text.
std::string usageText();

}  // namespace t4
