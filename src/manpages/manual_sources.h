// The programs that have a manual page, each with the usage and option table that its --help
// is made from. A program's page is its template docs/man/PROGRAM.1.in filled from its row.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "csv/csv_options.h"
#include "lst/lst_options.h"
#include "options/option_table.h"
#include "return/return_options.h"
#include "startup/program_settings.h"

namespace t4::manpages {

struct ManualSource {
  options::ProgramUsage usage;             // the program's name, synopsis and purpose
  std::span<const options::Option> table;  // its options
};

inline constexpr std::array ManualSources{
    ManualSource{ProgramUsageText, ProgramOptions},
    ManualSource{lst::LstUsage, lst::LstOptions},
    ManualSource{csv::CsvUsage, csv::CsvOptions},
    ManualSource{employer_return::ReturnUsage, employer_return::ReturnOptions},
};

// The row of `program`, or nullptr.
constexpr const ManualSource* manualSource(std::string_view program) {
  for (const ManualSource& source : ManualSources)
    if (source.usage.program == program) return &source;
  return nullptr;
}

}  // namespace t4::manpages
