/*
 * Builds the rows of an export from T4 records. Each field is made as UTF-8 in text_, adjusted for
 * flags and decimal commas, then given to the writer directly or, for an 8-bit encoding, through
 * inEncoding and encoded_.
 */
#include "csv/export_rows.h"

#include <algorithm>
#include <cstdio>

#include "common/amount.h"
#include "csv/csv_columns.h"
#include "csv/spreadsheet_forms.h"
#include "text/shown.h"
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
    // An empty flag stays empty; a stored N becomes X and is counted, its first case kept with the
    // stored character.
    if (c.kind == ColumnKind::Flag && !text_.empty() && flagSays(text_) != FlagSays::Yes) {
      if (rewrittenFlags_++ == 0)
        firstRewrittenFlag_ = RewrittenFlag{std::string(trimmedRight(record.get(t4_record::Key))),
                                            c.name, record.get(c.record).front()};
      text_ = WrittenYes;
    }
    // 1234.50 becomes 1234,50; texts keep their points.
    if (c.isAmount() && form_.decimalComma) std::replace(text_.begin(), text_.end(), '.', ',');
    if (form_.encoding == Encoding::Utf8) {
      writer_.field(text_);
      continue;
    }
    // Throws before this field is written, leaving the row unfinished in the writer.
    inEncoding(record, c);
    writer_.field(encoded_);
  }
  writer_.endRow();
}

void ExportRows::inEncoding(const T4InformationRecord& record, const CsvColumn& c) {
  encoded_.clear();
  for (std::size_t at = 0; at < text_.size();) {
    const std::size_t start = at;
    // decodeUtf8 moves `at` past the character, so `start` is kept to quote it in the message.
    // Control codes are refused too, since byteIn has no byte for them.
    const std::optional<char32_t> code = decodeUtf8(text_, at);
    const std::optional<char> byte = code ? byteIn(form_.encoding, *code) : std::nullopt;
    if (byte) {
      encoded_ += *byte;
      continue;
    }
    char codePoint[16];
    std::snprintf(codePoint, sizeof codePoint, "U+%04X", static_cast<unsigned>(code.value_or(0)));
    throw UnwritableText("the " + std::string(c.name) + " of the T4 " +
                         shownCp437(trimmedRight(record.get(t4_record::Key))) + " holds " +
                         text_.substr(start, at - start) + " (" + codePoint + "), which " +
                         std::string(encodingName(form_.encoding)) +
                         " lacks: export in utf-8 (the default) to keep it");
  }
}

}  // namespace t4::csv
