// The option table of t4slips-return: its parser, its --help text and its manual page are made
// from it. The command line is `t4slips-return [--drives DIR] COMMAND [COMMAND OPTIONS]`: the
// global options, the command word, then the command's options, each part read with the same
// table.
#pragma once

#include <array>
#include <string_view>

#include "options/option_table.h"
#include "options/program_names.h"
#include "options/shared_options.h"

namespace t4::employer_return {

using options::Option;
using options::OptionKind;

// defaultText is a wording for the reader; the default itself is the 'A' that ReturnRun::drive
// starts with, so the two have to change together.
inline constexpr Option DriveOption{
    .name = "--drive",
    .kind = OptionKind::Value,
    .valueName = "X",
    .defaultText = "A",
    .help =
        "After the command: the drive whose T4s and employer's details are used: X:T4INFMTN.IND "
        "and X:T4EMPLYR.TXT in the drives folder."};
// The limit of 60 is also built into the T4 Summary page, where a value starts at column 18 and so
// ends at column 77 at the latest; a longer limit needs a wider place there.
inline constexpr Option NameOption{.name = "--name",
                                   .kind = OptionKind::Value,
                                   .valueName = "TEXT",
                                   .help = "The employer's name (at most 60 characters)."};
// Repeats of this option add up: takeDetails reads them in the order given, the first as Address1,
// and refuses a fourth.
inline constexpr Option AddressOption{
    .name = "--address",
    .kind = OptionKind::Value,
    .valueName = "TEXT",
    .help =
        "One line of the employer's address (at most 60 characters); give it up to three times, "
        "one line each. Given, it replaces every address line kept."};
inline constexpr Option ProvinceOption{
    .name = "--province",
    .kind = OptionKind::Value,
    .valueName = "XX",
    .help =
        "The province or territory of employment: AB, BC, MB, NB, NF, NS, NT, ON, PE, QC, SK or "
        "YT, a form such as Ont., Que., B.C. or P.E.I., or the full name, in any case; the code is "
        "kept."};
inline constexpr Option AccountOption{
    .name = "--account",
    .kind = OptionKind::Value,
    .valueName = "TEXT",
    .help = "The employer's source deduction account number (at most 15 characters)."};
inline constexpr Option ContactOption{.name = "--contact",
                                      .kind = OptionKind::Value,
                                      .valueName = "TEXT",
                                      .help = "The person to contact about the return."};
inline constexpr Option PhoneOption{
    .name = "--phone",
    .kind = OptionKind::Value,
    .valueName = "NUMBER",
    .help =
        "The contact's telephone number: the area code and 7 digits, with any common punctuation "
        "(kept as 905-555-0100)."};
inline constexpr Option ExtensionOption{
    .name = "--extension",
    .kind = OptionKind::Value,
    .valueName = "DIGITS",
    .help = "The contact's telephone extension (at most 7 digits)."};
inline constexpr Option EmailOption{
    .name = "--email",
    .kind = OptionKind::Value,
    .valueName = "ADDRESS",
    .help = "The contact's e-mail address (at most 60 characters), for the electronic return."};
inline constexpr Option BnOption{
    .name = "--bn",
    .kind = OptionKind::Value,
    .valueName = "BN",
    .help =
        "The employer's business number for payroll: 9 digits, RP and 4 digits, such as "
        "123456782RP0001 (blanks and dashes taken and dropped), for the electronic return."};
// The default here is a phrase, not a value: without the option, takeDetails sets no transmitter
// number in run.given.
inline constexpr Option TransmitterBnOption{
    .name = "--transmitter-bn",
    .kind = OptionKind::Value,
    .valueName = "BN",
    .defaultText = "the employer's business number",
    .help =
        "The business number of whoever sends the electronic return, when it is not the employer."};
inline constexpr Option LanguageOption{
    .name = "--language",
    .kind = OptionKind::Value,
    .valueName = "E|F",
    .defaultText = "E",
    .help = "The language of the electronic return: E (English) or F (French)."};
inline constexpr Option UicRateOption{
    .name = "--uic-rate",
    .kind = OptionKind::Value,
    .valueName = "R",
    .defaultText = "1.4",
    .help =
        "The employer's UIC premium rate, times the employees' premiums: a decimal number above 0 "
        "and at most 1.4, with up to 4 decimals (lower when the premiums are reduced)."};
// The name in environment is the one printerEnvironment of return_main compares with, the only
// variable it lets the command options read. When no target is given, returnRun uses LST.PRN,
// which defaultText puts in words.
inline constexpr Option PrinterOption{
    .name = "--printer",
    .kind = OptionKind::Value,
    .valueName = "TARGET",
    .environment = "T4SLIPS_PRINTER",
    .defaultText = "LST.PRN in the current folder",
    .help =
        "After summary: where the summary is printed, as for t4slips: a file path (appended to), "
        "\"|command\" (the printed bytes on its standard input), \"pdf:FILE\" or "
        "\"pdf+captions:FILE\" (a PDF file)."};
// The sum is worked out with 0.00, but a missing --remitted is kept apart from a given 0.00: the
// page then prints that none was given.
inline constexpr Option RemittedOption{
    .name = "--remitted",
    .kind = OptionKind::Value,
    .valueName = "AMOUNT",
    .defaultText = "0.00",
    .help = "After summary: what was remitted during the year (line 82), such as 41350.27."};
// One option with two meanings, told apart by the command word: returnRun requires it for xml,
// while copies may take --one-file in its place.
inline constexpr Option OutOption{
    .name = "--out",
    .kind = OptionKind::Value,
    .valueName = "FOLDER|FILE",
    .help =
        "After copies: the folder the copies are made in (made when missing, with mode 0700). "
        "After xml: the file of the electronic return (mode 0600)."};
// Both xml and filed take it, and returnRun checks it the same way for both; when it is missing,
// run.reference stays empty and the check is skipped.
inline constexpr Option ReferenceOption{
    .name = "--reference",
    .kind = OptionKind::Value,
    .valueName = "ID",
    .defaultText = "the date, as YYYYMMDD",
    .help =
        "After xml: the submission's reference number, 1 to 8 letters and digits. After filed: the "
        "reference of the submission filed."};
// Four commands take this flag, each with its own sentence in the help, so a command added to or
// dropped from the lists below changes this text too.
inline constexpr Option AmendedOption{
    .name = "--amended",
    .kind = OptionKind::Flag,
    .help =
        "After filed: record the return as it stands after an amended return was filed, in place "
        "of the earlier record. After xml: write the amended return of the T4s changed or deleted "
        "since the return was filed. After copies: make their copies, marked AMENDED or "
        "CANCELLED. After summary: print the amended summary, of the return as it now stands."};
// Refused together with --amended, as one run makes either the return of the changed and deleted
// T4s or that of the added ones. Summary and filed do not list it.
inline constexpr Option AdditionalOption{
    .name = "--additional",
    .kind = OptionKind::Flag,
    .help =
        "After xml: write an original return of only the T4s added since the return was filed. "
        "After copies: make their copies, marked ADDITIONAL."};
inline constexpr Option NoteOption{
    .name = "--note",
    .kind = OptionKind::Value,
    .valueName = "TEXT",
    .help =
        "After xml --amended: the note the amended T4 Summary carries, at most 2000 characters."};
// Takes the place of --out: copies needs one of the two and refuses both. The flag --replace does
// not go with it, since the single file is replaced whole anyway.
inline constexpr Option OneFileOption{
    .name = "--one-file",
    .kind = OptionKind::Value,
    .valueName = "FILE",
    .help =
        "After copies, instead of --out: make one PDF file of all the copies, one page each in KEY "
        "order, for printing."};
inline constexpr Option KeyOption{.name = "--key",
                                  .kind = OptionKind::Value,
                                  .valueName = "K",
                                  .help = "After copies: make the copy of the T4 with KEY K only."};
// Governs only the files already in FOLDER, which is why returnRun refuses it beside --one-file.
inline constexpr Option ReplaceOption{
    .name = "--replace",
    .kind = OptionKind::Flag,
    .help =
        "After copies: make the copies even where FOLDER holds files that t4slips-return did not "
        "make (a file with a copy's name is replaced)."};

// The table of the whole program, wherever an option may stand. An Option defined above is of use
// only when it is entered here and its name also stands in a list that says where it may be given:
// those below, or DriveOnly in return_main.
inline constexpr std::array ReturnOptions{options::DrivesOption,
                                          DriveOption,
                                          NameOption,
                                          AddressOption,
                                          ProvinceOption,
                                          AccountOption,
                                          ContactOption,
                                          PhoneOption,
                                          ExtensionOption,
                                          EmailOption,
                                          UicRateOption,
                                          BnOption,
                                          TransmitterBnOption,
                                          LanguageOption,
                                          PrinterOption,
                                          RemittedOption,
                                          OutOption,
                                          ReferenceOption,
                                          OneFileOption,
                                          KeyOption,
                                          ReplaceOption,
                                          AmendedOption,
                                          AdditionalOption,
                                          NoteOption,
                                          options::HelpOption,
                                          options::VersionOption};

// Where each option may stand: before the command word, or after the commands named.
inline constexpr std::array GlobalOptions{options::DrivesOption.name, options::HelpOption.name,
                                          options::VersionOption.name};
// Shared by employer, summary, copies, xml and filed, so a detail can be given together with the
// command that needs it. takeDetails goes through DetailDefs and not this list: a new detail needs
// an entry in both to be accepted and read.
inline constexpr std::array DetailOptions{
    NameOption.name,      AddressOption.name,   ProvinceOption.name,      AccountOption.name,
    ContactOption.name,   PhoneOption.name,     ExtensionOption.name,     EmailOption.name,
    UicRateOption.name,   BnOption.name,        TransmitterBnOption.name, LanguageOption.name};
inline constexpr std::array SummaryOptions{PrinterOption.name, RemittedOption.name,
                                           AmendedOption.name};
// returnRun checks what a list cannot say: one of --out and --one-file, no --replace beside
// --one-file, and not both --amended and --additional.
inline constexpr std::array CopiesOptions{OutOption.name,     OneFileOption.name,
                                          KeyOption.name,     ReplaceOption.name,
                                          AmendedOption.name, AdditionalOption.name};
inline constexpr std::array XmlOptions{OutOption.name, ReferenceOption.name, AmendedOption.name,
                                       AdditionalOption.name, NoteOption.name};
inline constexpr std::array FiledOptions{ReferenceOption.name, AmendedOption.name};

// The command words in the usage line are plain text, so they have to be kept the same as the
// words of the Commands table in return_main.
inline constexpr options::ProgramUsage ReturnUsage{
    program_names::Return,
    "[--drives DIR] employer|summary|copies|xml|filed|changes [--drive X] [COMMAND OPTIONS]",
    "Makes the employer's T4 return of a drive: keeps the employer's details, prints the T4 "
    "Summary for 1992, makes a PDF copy of each T4 slip for its employee and writes the return "
    "as the XML file that is filed electronically."};

}  // namespace t4::employer_return
