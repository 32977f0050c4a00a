// Options that more than one t4slips program takes, written once: where the drives are, and
// the version and help every program answers.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "options/option_table.h"
#include "options/version.h"

namespace t4::options {

// What --version prints: the program's name and the release, as "t4slips 92.1".
inline std::string versionLine(std::string_view program) {
  return std::string(program) + " " + std::string(Version);
}

inline constexpr Option DrivesOption{
    .name = "--drives",
    .kind = OptionKind::Value,
    .valueName = "DIR",
    .environment = "T4SLIPS_DRIVES",
    .defaultText = "$XDG_DATA_HOME/t4slips, else ~/.local/share/t4slips",
    .help =
        "Folder with one folder per drive letter: the file A:T4INFMTN.IND is DIR/A/T4INFMTN.IND."};
inline constexpr Option HelpOption{
    .name = "--help", .kind = OptionKind::Help, .help = "Show this help and exit."};
inline constexpr Option VersionOption{
    .name = "--version", .kind = OptionKind::Version, .help = "Show the version and exit."};

// The drives folder: the --drives option or its variable, else $XDG_DATA_HOME/t4slips (an
// absolute XDG_DATA_HOME only), else ~/.local/share/t4slips.
std::filesystem::path drivesFolder(const ParsedOptions& parsed, const Environment& env);

}  // namespace t4::options
