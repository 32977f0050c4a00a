// ProgramSettings: the command line and environment of the program, as `t4slips [OPTIONS]
// [TEXT...]`, read through the program's option table.
#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "options/option_table.h"
#include "options/program_names.h"
#include "options/shared_options.h"

namespace t4 {

inline constexpr std::string_view ProgramName = program_names::T4slips;

// The options of t4slips, in the order the help lists them.
inline constexpr options::Option PrinterOption{
    .name = "--printer",
    .kind = options::OptionKind::Value,
    .valueName = "TARGET",
    .environment = "T4SLIPS_PRINTER",
    .defaultText = "LST.PRN in the current folder",
    .help =
        "Where the printer \"LST:\" goes: a file path (appended to), \"|command\" (the printed "
        "bytes on its standard input), \"pdf:FILE\" (rendered into a PDF file) or "
        "\"pdf+captions:FILE\" (the same, with every field of the T4 slip forms named, to check a "
        "lineup)."};
inline constexpr options::Option PlainOption{
    .name = "--plain",
    .kind = options::OptionKind::Flag,
    .environment = "T4SLIPS_PLAIN",
    .help =
        "Show the input fields like the labels, without the underline (or reverse video) that "
        "marks them while they take input."};
inline constexpr options::Option NoBellOption{
    .name = "--no-bell",
    .kind = options::OptionKind::Flag,
    .environment = "T4SLIPS_NO_BELL",
    .help =
        "Do not ring the bell when a screen waits for input (a refused character still rings it)."};
inline constexpr std::array ProgramOptions{options::DrivesOption,
                                           PrinterOption,
                                           PlainOption,
                                           NoBellOption,
                                           options::HelpOption,
                                           options::VersionOption};

inline constexpr options::ProgramUsage ProgramUsageText{
    ProgramName, "[OPTIONS] [TEXT...]",
    "Prepares and prints the 1992 T4 slips on an 80 by 25 terminal."};

struct ProgramSettings {
  enum class Action { Run, Help, Version };
  Action action = Action::Run;
  std::filesystem::path drives;                // one folder per drive letter
  std::string printer;                         // "LST:": a path, "|command", "pdf:FILE"...
  bool plain = false;                          // input fields without their attribute
  bool bell = true;                            // the bell at every accept
  std::optional<std::string> commandLineText;  // the TEXT words joined by spaces, if any
};

// A command line the program does not take: the run ends with status 64.
using BadOption = options::BadUsage;

// Reads the arguments after the program's name. Throws BadOption.
ProgramSettings parseProgramSettings(std::span<const std::string_view> arguments,
                                     const options::Environment& env);

// The --help text.
std::string usageText();

}  // namespace t4
