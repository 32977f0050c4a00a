/*
 * Turns T4 records into CSV rows; header and cells both walk CsvColumns, so their order cannot
 * drift apart.
 */
#include "csv/export_rows.h"

#include "common/amount.h"
#include "csv/csv_columns.h"
#include "csv/spreadsheet_forms.h"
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
    if (c.kind == ColumnKind::Flag && !text_.empty() && flagSays(text_) != FlagSays::Yes) {
      // Only the first rewritten flag is kept, while all are counted. Its character comes from the
      // record, because text_ already holds UTF-8.
      if (rewrittenFlags_++ == 0)
        firstRewrittenFlag_ = RewrittenFlag{std::string(trimmedRight(record.get(t4_record::Key))),
                                            c.name, record.get(c.record).front()};
      text_ = WrittenYes;
    }
    writer_.field(text_);
  }
  writer_.endRow();
}

}  // namespace t4::csv
