#include "csv/csv_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/amount.h"
#include "csv/csv_columns.h"
#include "csv/csv_options.h"
#include "csv/export_rows.h"
#include "options/program_names.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/signals/run_signals.h"
#include "text/shown.h"
#include "text/spaces.h"
#include "text/utf8.h"
#include "tools/command_table.h"

namespace t4::csv {
namespace {

constexpr std::string_view StandardStream = "-";
constexpr std::string_view Utf8ByteOrderMark = "\xEF\xBB\xBF";

// The note of an export that wrote exemption flags as a yes, not as stored; "" when none.
std::string rewrittenFlagsNote(const ExportRows& rows) {
  const long count = rows.rewrittenFlags();
  if (count == 0) return {};
  const ExportRows::RewrittenFlag& first = *rows.firstRewrittenFlag();
  const std::string which = std::string(first.column) + " of " + shownCp437(first.key) + ": \"" +
                            shownCp437(std::string_view(&first.stored, 1)) + "\"";
  const std::string yes(ExportRows::WrittenYes);
  if (count == 1)
    return "1 exemption flag is written as " + yes + ", not as stored (" + which +
           "): the stored character marks the T4 exempt, as any character does on the entry "
           "screen and the slip, but an import would not read it as a yes";
  return std::to_string(count) + " exemption flags are written as " + yes +
         ", not as stored (the first: " + which +
         "): the stored characters mark their T4s exempt, as any character does on the entry "
         "screen and the slip, but an import would not read them as a yes";
}

}  // namespace

bool standardStream(const CsvRun& run) {
  return !run.file || *run.file == StandardStream;
}

std::string t4FileName(char drive) {
  T4FileNameBlock name(t4_file_name::Initial);
  name.set(t4_file_name::DriveLetter, std::string_view(&drive, 1));
  return std::string(trimmedRight(name.view()));
}

// The records are read in key order and each is checked as it is read: a damaged record, or
// one out of key order, ends the export where the walk reaches it. A FILE is then left as it
// was; standard output has had the rows before it. A FILE that the output service refuses is
// refused before the T4 file is opened.
int exportT4s(const CsvRun& run) {
  std::unique_ptr<files::OutputFile> out;
  if (!standardStream(run))
    out = std::make_unique<files::OutputFile>(*run.file, "the CSV file",
                                              files::OutputRules{run.drives});
  const std::unique_ptr<T4File> opened = run.t4Files->t4File();
  T4File& file = *opened;
  file.openForInput(t4FileName(run.drive));
  const ByteSink sink = [&](std::string_view bytes) {
    InterruptGuard::throwIfCaught();
    if (out) {
      if (!out->write(bytes)) out->commit();  // reports the write's cause
      return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
      throw FileServiceFailure(std::string("cannot write standard output: ") +
                               std::strerror(errno));
  };
  ExportRows rows(sink, {run.separator.value_or(Comma), run.decimalComma, run.encoding});
  try {
    if (run.byteOrderMark) sink(Utf8ByteOrderMark);
    rows.header();
    T4InformationRecord record;
    while (file.readNext(record.all()).ok()) rows.row(record);
    rows.flush();
  } catch (const UnwritableText& unwritable) {
    tools::tell(program_names::Csv, std::string(unwritable.what()) + "; " +
                                        (out ? "nothing exported" : "the export stops there"));
    return exit_status::Rejected;
  }
  file.close();
  if (out) {
    out->commit();
  } else if (std::fflush(stdout) != 0) {
    throw FileServiceFailure(std::string("cannot write standard output: ") + std::strerror(errno));
  }
  if (const std::string note = rewrittenFlagsNote(rows); !note.empty())
    tools::tell(program_names::Csv, "note: " + note);
  return exit_status::Done;
}

}  // namespace t4::csv
