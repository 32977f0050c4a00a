// The option table of t4slips-csv: its parser, its --help text and its manual page are made
// from it. The command line is `t4slips-csv [--drives DIR] COMMAND [COMMAND OPTIONS] [FILE]`:
// the global options, the command word, then the command's options, each part read with the
// same table.
#pragma once

#include <array>
#include <string_view>

#include "options/option_table.h"
#include "options/program_names.h"
#include "options/shared_options.h"

namespace t4::csv {

// Describes the options of the CSV program as constant data, from which parsing and help are fed.
// Each option is a separate constant because the command tables in csv_main.cpp pick options out
// by their name member, while CsvOptions gathers them all for the parser. A new option therefore
// has to go into CsvOptions and into the list of each command that takes it.
inline constexpr options::Option DriveOption{
    .name = "--drive",
    .kind = options::OptionKind::Value,
    .valueName = "X",
    .defaultText = "A",
    .help =
        "After the command: the drive letter of the T4 information file, X:T4INFMTN.IND in the "
        "drives folder."};
// A flag, so it takes no value; csvRun copies it into the run for check and import alike.
inline constexpr options::Option ReplaceOption{
    .name = "--replace",
    .kind = options::OptionKind::Flag,
    .help =
        "After import: a row whose KEY is on the drive changes that T4 as the Change screen does, "
        "instead of being rejected: what the row gives replaces the stored value, an empty cell or "
        "a column the file lacks leaves it. After check: check the rows as such an import takes "
        "them."};
// The names listed here are repeated in the messages of csv_main.cpp, so a change to the accepted
// encodings touches both.
inline constexpr options::Option EncodingOption{
    .name = "--encoding",
    .kind = options::OptionKind::Value,
    .valueName = "NAME",
    .defaultText = "utf-8",
    .help =
        "After check or import: the encoding of FILE, utf-8 (a UTF-8 byte order mark allowed), "
        "windows-1252 (what a spreadsheet saves as CSV on Windows), iso-8859-1 or cp437. After "
        "export: the encoding written, utf-8, windows-1252 or iso-8859-1 (a T4 whose text it lacks "
        "a character of is refused, status 65)."};
// There is no default text because the default depends on the command. When reading, a header such
// as Name;"A, B";Key counts two semicolons and no comma, as the quoted one is skipped, so the
// semicolon is chosen.
inline constexpr options::Option SeparatorOption{
    .name = "--separator",
    .kind = options::OptionKind::Value,
    .valueName = "SEP",
    .help =
        "After check or import: what separates the fields, comma, semicolon or tab. Without it, "
        "the one that the header line holds (a comma when it holds none). After export: the one "
        "written (a comma without it)."};
// With a comma as separator too, the writer puts such an amount in quotes, "42500,00", so it stays
// one field; with a semicolon it is written bare.
inline constexpr options::Option DecimalCommaOption{
    .name = "--decimal-comma",
    .kind = options::OptionKind::Flag,
    .help =
        "After export: amounts with a decimal comma (42500,00), as French-Canadian settings show "
        "them; import reads them back."};
// csvRun refuses it with another encoding. The reader drops the mark at the start of a file, so it
// does not become part of the first header name.
inline constexpr options::Option BomOption{
    .name = "--bom",
    .kind = options::OptionKind::Flag,
    .help =
        "After export in utf-8: a byte order mark at the start, by which Excel knows the file "
        "is UTF-8."};
// May be repeated: csvRun goes through all its values and adds one name and column pair for each.
inline constexpr options::Option ColumnOption{
    .name = "--column",
    .kind = options::OptionKind::Value,
    .valueName = "'NAME=COLUMN'",
    .help =
        "After check or import, as often as needed: the header name NAME (compared as the known "
        "names are) is the column COLUMN, a column's own name or a known name of it, as in "
        "--column 'Emp No=key'."};
inline constexpr std::array CsvOptions{
    options::DrivesOption, DriveOption,         ReplaceOption,          EncodingOption,
    SeparatorOption,       ColumnOption,        DecimalCommaOption,     BomOption,
    options::HelpOption,   options::VersionOption};

// Where each option may stand.
inline constexpr std::array GlobalOptions{options::DrivesOption.name, options::HelpOption.name,
                                          options::VersionOption.name};

// This synopsis is written by hand, unlike the option table, so a new option or command word has
// to be added here as well.
inline constexpr options::ProgramUsage CsvUsage{
    program_names::Csv,
    "[--drives DIR] export|check|import|undo [--drive X] [--replace] [--encoding NAME] "
    "[--separator SEP] [--column 'NAME=COLUMN']... [--decimal-comma] [--bom] [FILE|-]",
    "Exports the T4s of a drive as a CSV file, and checks or imports a CSV file of T4s exactly "
    "as the entry screen checks a T4 typed on it."};

}  // namespace t4::csv
