// The entries of the small option tables that the tests of the parser, the help and the manual
// page are written against: one of each kind, with and without a variable and a default.
#pragma once

#include "options/option_table.h"

namespace t4::options {

inline constexpr Option SampleOutput{.name = "--output",
                                     .kind = OptionKind::Value,
                                     .valueName = "FILE",
                                     .environment = "T4_OUT",
                                     .defaultText = "out.txt",
                                     .help = "Where it goes.",
                                     .shortName = 'o'};
inline constexpr Option SamplePlain{.name = "--plain",
                                    .kind = OptionKind::Flag,
                                    .environment = "T4_PLAIN",
                                    .help = "No attributes."};
inline constexpr Option SampleHelp{
    .name = "--help", .kind = OptionKind::Help, .help = "Show this help and exit."};
inline constexpr Option SampleVersion{
    .name = "--version", .kind = OptionKind::Version, .help = "Show the version and exit."};
inline constexpr Option SampleVariable{
    .kind = OptionKind::Variable, .environment = "T4_FAST", .help = "Off: the slow way."};

}  // namespace t4::options
