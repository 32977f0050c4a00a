#include "csv/export_rows.h"

#include "common/amount.h"
#include "csv/csv_columns.h"
#include "text/utf8.h"

namespace t4::csv {

void ExportRows::header() {
  for (const CsvColumn& c : CsvColumns) writer_.field(c.name);
  writer_.endRow();
}

void ExportRows::row(const T4InformationRecord& record) {
  for (const CsvColumn& c : CsvColumns) {
    text_.clear();
    if (c.isAmount())
      appendPlainAmount(text_, amountOf(record, c.record), c.record.decimals);
    else
      appendCp437AsUtf8(text_, trimmedRight(record.get(c.record)));
    writer_.field(text_);
  }
  writer_.endRow();
}

}  // namespace t4::csv
