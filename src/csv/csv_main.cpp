// t4slips-csv: the T4s of a drive out as CSV, and CSV files of T4s checked and taken in as the
// entry screen checks a T4 typed on it.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "csv/csv_commands.h"
#include "csv/csv_options.h"
#include "options/option_table.h"
#include "options/shared_options.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/signals/run_signals.h"

namespace {

using namespace t4;
using csv::CsvOptions;
constexpr std::string_view Program = program_names::Csv;

enum class Command { Export, Check, Import, Undo, Help, Version };

struct Arguments {
  Command command = Command::Help;
  csv::CsvRun run;
};

constexpr struct {
  std::string_view word;
  Command command;
} Commands[] = {
    {"export", Command::Export},
    {"check", Command::Check},
    {"import", Command::Import},
    {"undo", Command::Undo},
};

// The options that stand before the command word in `words`: all that are options, up to the
// first that is not (or `--`).
bool isGlobal(std::string_view name) {
  return std::find(csv::GlobalOptions.begin(), csv::GlobalOptions.end(), name) !=
         csv::GlobalOptions.end();
}

// The command options are read without the environment: the environment stands in for the
// global option --drives only, which the first reading takes.
std::optional<std::string> noEnvironment(const char*) {
  return std::nullopt;
}

char driveLetter(const std::string& value) {
  if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0])))
    throw options::BadUsage("--drive takes one drive letter, not \"" + value + "\"");
  return static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
}

csv::Encoding encodingOf(const std::string& value) {
  if (const auto encoding = csv::encodingNamed(value)) return *encoding;
  throw options::BadUsage("--encoding takes utf-8, windows-1252, iso-8859-1 or cp437, not \"" +
                          value + "\"");
}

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
  const std::size_t equals = value.rfind('=');
  const std::string name = equals == std::string::npos ? "" : value.substr(0, equals);
  if (csv::comparedName(name).empty())
    throw options::BadUsage("--column takes NAME=COLUMN, such as 'Emp No=key', not \"" + value +
                            "\"");
  const std::string column = value.substr(equals + 1);
  if (const auto named = csv::columnNamed(column)) return {csv::comparedName(name), *named};
  throw options::BadUsage("--column " + value + ": \"" + column +
                          "\" is no column of a T4 nor a known name of one");
}

Arguments parse(const std::vector<std::string_view>& words) {
  Arguments arguments;
  const options::ParsedOptions global =
      options::parseOptions(CsvOptions, words, options::processEnvironment);
  if (global.help) return arguments;
  if (global.version) {
    arguments.command = Command::Version;
    return arguments;
  }
  for (const options::Option& option : CsvOptions)
    if (!isGlobal(option.name) && (global.value(option.name) || global.flag(option.name)))
      throw options::BadUsage(std::string(option.name) +
                              " is an option of the command: give it after export, check, "
                              "import or undo");
  if (global.operands.empty()) throw options::BadUsage("no command: export, check, import or undo");
  const std::string_view word = global.operands.front();
  const auto* chosen = std::find_if(std::begin(Commands), std::end(Commands),
                                    [&](const auto& c) { return c.word == word; });
  if (chosen == std::end(Commands))
    throw options::BadUsage("unknown command " + std::string(word) +
                            ": export, check, import or undo");
  const std::vector<std::string_view> rest(global.operands.begin() + 1, global.operands.end());
  const options::ParsedOptions local = options::parseOptions(CsvOptions, rest, noEnvironment);
  if (local.help) return arguments;
  if (local.version) {
    arguments.command = Command::Version;
    return arguments;
  }
  if (local.value(options::DrivesOption.name))
    throw options::BadUsage("--drives goes before the command word");
  arguments.command = chosen->command;
  csv::CsvRun& run = arguments.run;
  run.drives = options::drivesFolder(global, options::processEnvironment);
  if (auto drive = local.value(csv::DriveOption.name)) run.drive = driveLetter(*drive);
  if (arguments.command == Command::Undo) {
    for (const options::Option& option : CsvOptions)
      if (option.name != csv::DriveOption.name && !isGlobal(option.name) &&
          (local.value(option.name) || local.flag(option.name)))
        throw options::BadUsage(std::string(option.name) + " is not an option of undo");
    if (!local.operands.empty()) throw options::BadUsage("undo takes no FILE");
    return arguments;
  }
  run.replace = local.flag(csv::ReplaceOption.name);
  const bool exporting = arguments.command == Command::Export;
  for (const options::Option& option : {csv::ReplaceOption, csv::ColumnOption})
    if (exporting && (local.value(option.name) || local.flag(option.name)))
      throw options::BadUsage(std::string(option.name) +
                              " is an option of import and check, not of export");
  for (const options::Option& option : {csv::DecimalCommaOption, csv::BomOption})
    if (!exporting && local.flag(option.name))
      throw options::BadUsage(std::string(option.name) + " is an option of export");
  run.decimalComma = local.flag(csv::DecimalCommaOption.name);
  run.byteOrderMark = local.flag(csv::BomOption.name);
  if (auto encoding = local.value(csv::EncodingOption.name)) run.encoding = encodingOf(*encoding);
  if (exporting && run.encoding == csv::Encoding::Cp437)
    throw options::BadUsage(
        "--encoding of export takes utf-8, windows-1252 or iso-8859-1, not \"cp437\"");
  if (run.byteOrderMark && run.encoding != csv::Encoding::Utf8)
    throw options::BadUsage("--bom goes with an export in utf-8");
  if (auto separator = local.value(csv::SeparatorOption.name))
    run.separator = separatorOf(*separator);
  for (const std::string& value : local.values(csv::ColumnOption.name))
    run.columnNames.push_back(columnName(value));
  if (local.operands.size() > 1)
    throw options::BadUsage(std::string(word) + " takes one FILE, not " +
                            std::to_string(local.operands.size()));
  if (!local.operands.empty()) run.file = std::string(local.operands.front());
  if (!run.file && arguments.command != Command::Export)
    throw options::BadUsage(std::string(word) + " needs a FILE, or - for standard input");
  if (::isatty(STDERR_FILENO)) run.progress = stderr;
  return arguments;
}

RunOutcome run(const Arguments& arguments) {
  switch (arguments.command) {
    case Command::Help:
      return files::answer(Program, options::helpText(csv::CsvUsage, CsvOptions));
    case Command::Version:
      return files::answer(Program, options::versionLine(Program) + "\n");
    case Command::Export:
      return {csv::exportT4s(arguments.run), {}};
    case Command::Check:
      return {csv::checkT4s(arguments.run), {}};
    case Command::Import:
      return {csv::importT4s(arguments.run), {}};
    case Command::Undo:
      return {csv::undoImport(arguments.run), {}};
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> words(argv + 1, argv + argc);
  return runProgram(Program, [&]() -> RunOutcome {
    try {
      return run(parse(words));
    } catch (const options::BadUsage& bad) {
      return {exit_status::BadUsage, options::badUsageMessage(Program, bad)};
    }
  });
}
