// t4slips-csv: the T4s of a drive out as CSV, and CSV files of T4s checked and taken in as the
// entry screen checks a T4 typed on it.
#include <unistd.h>

#include <array>
#include <filesystem>
#include <memory>
#include <cstdio>
#include <string>
#include <string_view>

#include "csv/csv_commands.h"
#include "csv/csv_options.h"
#include "options/option_table.h"
#include "options/program_names.h"
#include "platform/sqlite/sqlite_t4_files.h"
#include "tools/command_table.h"
#include "tools/option_values.h"

namespace {

using namespace t4;
using csv::CsvOptions;
// Turns a command line into one CsvRun and hands it to the export, check, import or undo function
// of csv. A table ties each command word to the options it takes and to a small adapter, and
// tools::runTool is given that table through CsvTool. The adapters share csvRun, which turns
// option text into typed values and throws options::BadUsage for a value or combination it
// refuses, so no T4 work starts on a bad command line.
constexpr std::string_view Program = program_names::Csv;
constexpr std::string_view ExportWord = "export";
constexpr std::string_view UndoWord = "undo";

// The options each command takes after its word.
constexpr std::array ExportOptions{csv::DriveOption.name, csv::EncodingOption.name,
                                   csv::SeparatorOption.name, csv::DecimalCommaOption.name,
                                   csv::BomOption.name};
// Shared by check and import, so a check can be given the same options as the import it rehearses.
constexpr std::array CheckOptions{csv::DriveOption.name, csv::ReplaceOption.name,
                                  csv::EncodingOption.name, csv::SeparatorOption.name,
                                  csv::ColumnOption.name};
// Undo takes the drive alone: what it puts back comes from the copy kept beside that drive's T4
// file.
constexpr std::array UndoOptions{csv::DriveOption.name};

// An option of export given to check or import, or the other way round, is refused with where
// it belongs.
std::string notAnOptionOf(std::string_view option, std::string_view word) {
  const std::string name(option);
  // For undo neither hint below would help, so it goes straight to the general message: "--bom is
  // not an option of undo".
  if (word != UndoWord) {
    if (option == csv::ReplaceOption.name || option == csv::ColumnOption.name)
      return name + " is an option of import and check, not of export";
    if (option == csv::DecimalCommaOption.name || option == csv::BomOption.name)
      return name + " is an option of export";
  }
  return name + " is not an option of " + std::string(word);
}

csv::Encoding encodingOf(const std::string& value) {
  if (const auto encoding = csv::encodingNamed(value)) return *encoding;
  throw options::BadUsage("--encoding takes utf-8, windows-1252, iso-8859-1 or cp437, not \"" +
                          value + "\"");
}

// Both the word and the character itself are taken, so "semicolon" and ";" give the same result.
// The match is exact: "Comma" is refused.
char separatorOf(const std::string& value) {
  constexpr std::pair<std::string_view, char> Separators[] = {
      {"comma", csv::Comma}, {",", csv::Comma}, {"semicolon", csv::Semicolon},
      {";", csv::Semicolon}, {"tab", csv::Tab}, {"\t", csv::Tab}};
  for (const auto& [name, separator] : Separators)
    if (value == name) return separator;
  throw options::BadUsage("--separator takes comma, semicolon or tab, not \"" + value + "\"");
}

// --column 'NAME=COLUMN': the name as compared, and the column that COLUMN names.
std::pair<std::string, std::size_t> columnName(const std::string& value) {
  // The last equals sign splits the value, so a header name may itself hold one: 'A=B=key' gives
  // the name "A=B" and the column "key".
  const std::size_t equals = value.rfind('=');
  const std::string name = equals == std::string::npos ? "" : value.substr(0, equals);
  // Must come before the column is cut out below. With no equals sign the name is empty and the
  // value is refused here; otherwise npos + 1 would wrap to 0 and the whole value would be taken
  // as the column.
  if (csv::comparedName(name).empty())
    throw options::BadUsage("--column takes NAME=COLUMN, such as 'Emp No=key', not \"" + value +
                            "\"");
  const std::string column = value.substr(equals + 1);
  if (const auto named = csv::columnNamed(column)) return {csv::comparedName(name), *named};
  throw options::BadUsage("--column " + value + ": \"" + column +
                          "\" is no column of a T4 nor a known name of one");
}

// The run that the command's options and FILE ask for.
csv::CsvRun csvRun(const tools::Invocation& call) {
  // Only the command's own options are read here; the T4 files and the drives come ready in the
  // call.
  const options::ParsedOptions& local = call.local;
  csv::CsvRun run;
  run.drives = call.drives;
  run.t4Files = call.t4Files;
  if (auto drive = local.value(csv::DriveOption.name)) run.drive = tools::driveLetter(*drive);
  // Undo leaves here with just the drive set, after --drive has been read, since none of the
  // settings below concern it.
  if (call.word == UndoWord) {
    if (!local.operands.empty()) throw options::BadUsage("undo takes no FILE");
    return run;
  }
  const bool exporting = call.word == ExportWord;
  run.replace = local.flag(csv::ReplaceOption.name);
  run.decimalComma = local.flag(csv::DecimalCommaOption.name);
  run.byteOrderMark = local.flag(csv::BomOption.name);
  if (auto encoding = local.value(csv::EncodingOption.name)) run.encoding = encodingOf(*encoding);
  // encodingOf accepts cp437 for every command, because check and import can read it; export has
  // to refuse it separately.
  if (exporting && run.encoding == csv::Encoding::Cp437)
    throw options::BadUsage(
        "--encoding of export takes utf-8, windows-1252 or iso-8859-1, not \"cp437\"");
  // Compared after --encoding has been applied, so the order of the two options on the command
  // line does not matter.
  if (run.byteOrderMark && run.encoding != csv::Encoding::Utf8)
    throw options::BadUsage("--bom goes with an export in utf-8");
  if (auto separator = local.value(csv::SeparatorOption.name))
    run.separator = separatorOf(*separator);
  for (const std::string& value : local.values(csv::ColumnOption.name))
    run.columnNames.push_back(columnName(value));
  if (local.operands.size() > 1)
    throw options::BadUsage(std::string(call.word) + " takes one FILE, not " +
                            std::to_string(local.operands.size()));
  if (!local.operands.empty()) run.file = std::string(local.operands.front());
  // Export may go without a FILE, while check and import must name their input. A "-" counts as an
  // operand and is passed on unchanged in run.file.
  if (!run.file && !exporting)
    throw options::BadUsage(std::string(call.word) + " needs a FILE, or - for standard input");
  // Progress is set only when standard error is a terminal, so output redirected to a log does not
  // collect it.
  if (::isatty(STDERR_FILENO)) run.progress = stderr;
  return run;
}

// The number that the csv function returns becomes the first part of the outcome, here and in the
// three adapters below.
RunOutcome exportCommand(const tools::Invocation& call) {
  return {csv::exportT4s(csvRun(call)), {}};
}
RunOutcome checkCommand(const tools::Invocation& call) {
  return {csv::checkT4s(csvRun(call)), {}};
}
RunOutcome importCommand(const tools::Invocation& call) {
  return {csv::importT4s(csvRun(call)), {}};
}
RunOutcome undoCommand(const tools::Invocation& call) {
  return {csv::undoImport(csvRun(call)), {}};
}

constexpr tools::Command Commands[] = {
    {ExportWord, ExportOptions, exportCommand},
    {"check", CheckOptions, checkCommand},
    {"import", CheckOptions, importCommand},
    {UndoWord, UndoOptions, undoCommand},
};

// notAnOptionOf is handed over as a function, which lets the wording of a misplaced option stay
// with this program.
const tools::Tool CsvTool{.program = Program,
                          .options = CsvOptions,
                          .globalOptions = csv::GlobalOptions,
                          .usage = csv::CsvUsage,
                          .commands = Commands,
                          .commandNoun = "the command",
                          .notAnOptionOf = notAnOptionOf};

}  // namespace

// The T4 files are made by a callback from the drives folder, which is known only once the command
// line has been read.
int main(int argc, char** argv) {
  return tools::runTool(CsvTool, argc, argv, [](const std::filesystem::path& drives) {
    return std::make_unique<SqliteT4Files>(DriveMap(drives));
  });
}
