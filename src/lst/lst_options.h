// The option table of t4slips-lst: its parser, its --help text and its manual page are made
// from it.
#pragma once

#include <array>
#include <string_view>

#include "options/option_table.h"
#include "options/program_names.h"
#include "options/shared_options.h"

namespace t4::lst {


// The one-letter form o and the value name FILE.pdf are spelled out again by hand in LstUsage, so
// a change to either needs the same change there.
inline constexpr options::Option OutputOption{
    .name = "--output",
    .kind = options::OptionKind::Value,
    .valueName = "FILE.pdf",
    .help =
        "Write a PDF file (8.5 inches wide), replaced only when complete (a FIFO or a device is "
        "written straight through; a T4 information file, another database, a folder or a file of "
        "the drives folder is refused). Without it, plain text pages (UTF-8) go to standard "
        "output, a form feed before every page after the first, trailing spaces trimmed.",
    .shortName = 'o'};
// A flag carries no value, so valueName is left out; with no shortName given either, LstUsage
// shows the long form alone.
inline constexpr options::Option CaptionsOption{
    .name = "--captions",
    .kind = options::OptionKind::Flag,
    .help = "With --output: name each printed field on the 24-line T4 slip forms."};
// The element type and the count come from the initialisers, so an option joins the table by being
// added here; declaring it above is not enough.
inline constexpr std::array LstOptions{OutputOption, CaptionsOption, options::DrivesOption,
                                       options::HelpOption, options::VersionOption};
inline constexpr options::ProgramUsage LstUsage{
    program_names::Lst, "[--captions] [-o FILE.pdf] [CAPTURE]",
    "Renders what the program sent to the printer (a capture such as LST.PRN; standard input "
    "when CAPTURE is absent or -) as the pages an Epson printer with continuous forms would "
    "print: 80 columns at 10 characters per inch, 6 lines per inch, each page as long as its "
    "form."};

}  // namespace t4::lst
