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

inline constexpr options::Option DriveOption{
    .name = "--drive",
    .kind = options::OptionKind::Value,
    .valueName = "X",
    .defaultText = "A",
    .help =
        "After the command: the drive letter of the T4 information file, X:T4INFMTN.IND in the "
        "drives folder."};
inline constexpr options::Option ReplaceOption{
    .name = "--replace",
    .kind = options::OptionKind::Flag,
    .help =
        "After import: a row whose KEY is on the drive changes that T4 as the Change screen does, "
        "instead of being rejected: what the row gives replaces the stored value, an empty cell or "
        "a column the file lacks leaves it. After check: check the rows as such an import takes "
        "them."};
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
inline constexpr options::Option SeparatorOption{
    .name = "--separator",
    .kind = options::OptionKind::Value,
    .valueName = "SEP",
    .help =
        "After check or import: what separates the fields, comma, semicolon or tab. Without it, "
        "the one that the header line holds (a comma when it holds none). After export: the one "
        "written (a comma without it)."};
inline constexpr options::Option DecimalCommaOption{
    .name = "--decimal-comma",
    .kind = options::OptionKind::Flag,
    .help =
        "After export: amounts with a decimal comma (42500,00), as French-Canadian settings show "
        "them; import reads them back."};
inline constexpr options::Option BomOption{
    .name = "--bom",
    .kind = options::OptionKind::Flag,
    .help =
        "After export in utf-8: a byte order mark at the start, by which Excel knows the file "
        "is UTF-8."};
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

inline constexpr options::ProgramUsage CsvUsage{
    program_names::Csv,
    "[--drives DIR] export|check|import|undo [--drive X] [--replace] [--encoding NAME] "
    "[--separator SEP] [--column 'NAME=COLUMN']... [--decimal-comma] [--bom] [FILE|-]",
    "Exports the T4s of a drive as a CSV file, and checks or imports a CSV file of T4s exactly "
    "as the entry screen checks a T4 typed on it.",
    "export [--drive X] [--separator SEP] [--decimal-comma] [--encoding NAME] [--bom] "
    "[FILE|-]: every T4 of the drive in KEY order as CSV (RFC 4180, UTF-8, commas and decimal "
    "points unless the options say otherwise, a header row), to FILE (replaced only when complete; a FIFO or a device is written straight "
    "through; a T4 information file, another database, a folder or a file of the drives folder "
    "is refused) or standard output. The file is opened "
    "for input: it can be exported while nobody changes it. An exemption flag stored as a "
    "character that marks the T4 exempt but that import does not read as a yes (an N typed on "
    "the screen) is written as X, with a note on standard error.\n\n"
    "check [--drive X] [--replace] FILE|-: checks every row as import does and reports each "
    "finding as FILE:ROW: KEY: column: what (serious, minor, rejected or warning), and each "
    "form of the file read as its plain form once, as FILE:ROW: note: what. Writes "
    "nothing.\n\n"
    "import [--drive X] [--replace] FILE|-: the same check; when no row is rejected, every row "
    "is written in one transaction, else nothing is, and the T4 file is not touched. Before it "
    "writes, the T4 file is kept as it was in X:T4INFMTN.BAK (mode 0600), which replaces the "
    "last such copy once complete.\n\n"
    "undo [--drive X]: puts the T4 file back as it was before the last import, from "
    "X:T4INFMTN.BAK, after saying when that import was and how many T4s it puts back; refused "
    "(65) when the T4 file was changed after that import, by stage 1 or any other run.\n\n"
    "CSV files as spreadsheets save them are read: the usual English and French header names "
    "(Last Name, Nom, S.I.N., Income Tax, ...; case, accents and punctuation do not count), "
    "UTF-8 or another --encoding, fields "
    "separated by commas, semicolons or tabs, amounts such as $42,500.00 or 42 500,00, a SIN in "
    "groups (046 454 286), yes and no words in the exemption flags, typographic quotes and "
    "dashes, empty columns at the end.\n\n"
    "A row is rejected for a serious error mark of the entry screen, a character the entry "
    "screen cannot take, a text longer than its entry field, a KEY empty or longer than 5, a "
    "KEY twice in the file, or a KEY already on the drive (unless --replace).\n\n"
    "Exit status: 0 done (warnings and minor errors allowed), 65 rows rejected and nothing "
    "written, 2 a file service or I/O failure (the T4 file in use by a stage-1 run among them), "
    "64 bad usage (a refused FILE among them), 130 interrupted (a FILE is left as it was, an "
    "import writes nothing; an interrupt once the import is written lets it end with its "
    "closing line and 0)."};

}  // namespace t4::csv
