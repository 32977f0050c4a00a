/*
 * Looks up header names in CsvColumns, folding both sides with comparedName first.
 */
#include "csv/csv_columns.h"

namespace t4::csv {

std::string comparedName(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (c == ' ' || c == '_') continue;
    // Only ASCII capitals change, whatever the locale.
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return out;
}

std::optional<std::size_t> columnNamed(std::string_view name) {
  const std::string wanted = comparedName(name);
  for (std::size_t i = 0; i < CsvColumns.size(); ++i)
    if (comparedName(CsvColumns[i].name) == wanted) return i;
  // A name of only spaces and underscores folds to empty and matches no column.
  return std::nullopt;
}

}  // namespace t4::csv
