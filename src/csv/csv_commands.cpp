#include "csv/csv_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

#include "common/amount.h"
#include "csv/csv_columns.h"
#include "csv/csv_reader.h"
#include "csv/export_rows.h"
#include "csv/row_check.h"
#include "maintenance/entry_checks.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/signals/run_signals.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "platform/sqlite/sqlite_key_set.h"
#include "text/spaces.h"
#include "text/utf8.h"

namespace t4::csv {
namespace {

constexpr std::string_view StandardStream = "-";
constexpr std::string_view StandardInputName = "stdin";
constexpr long ProgressEvery = 10000;  // rows between updates of the progress line

bool standardStream(const CsvRun& run) {
  return !run.file || *run.file == StandardStream;
}

// The T4 information file of `drive`: the name both stages start from, with that drive letter.
std::string t4FileName(char drive) {
  T4FileNameBlock name(T4Name::Initial);
  name.set(T4Name::DriveLetter, std::string_view(&drive, 1));
  return std::string(trimmedRight(name.view()));
}

// --- reading the CSV file ---

class InputFile {
 public:
  explicit InputFile(const CsvRun& run)
      : name_(standardStream(run) ? std::string(StandardInputName) : *run.file) {
    if (standardStream(run)) {
      file_ = stdin;
      return;
    }
    file_ = std::fopen(run.file->c_str(), "rb");
    if (!file_) throw FileServiceFailure("cannot read " + name_ + ": " + std::strerror(errno));
    owned_ = true;
  }
  ~InputFile() {
    if (owned_) std::fclose(file_);
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& name() const { return name_; }
  ByteSource source() {
    return [this](char* buffer, std::size_t size) {
      InterruptGuard::throwIfCaught();
      const std::size_t got = std::fread(buffer, 1, size, file_);
      if (got == 0 && std::ferror(file_))
        throw FileServiceFailure("cannot read " + name_ + ": " + std::strerror(errno));
      return got;
    };
  }

 private:
  std::string name_;
  std::FILE* file_ = nullptr;
  bool owned_ = false;
};

// What the run tells: the findings, the progress line and the closing line.
class Report {
 public:
  Report(const CsvRun& run, std::string fileName)
      : run_(run),
        fileName_(std::move(fileName)),
        reportOnTerminal_(::isatty(::fileno(run.report)) == 1) {}

  void finding(long line, const RowOutcome& row, const Finding& f) {
    if (reportOnTerminal_) clearProgress();
    std::fprintf(run_.report, "%s:%ld: %s: %s: %s (%s)\n", fileName_.c_str(), line,
                 row.key.empty() ? "(no KEY)" : row.key.c_str(), f.column.c_str(), f.what.c_str(),
                 std::string(severityWord(f.severity)).c_str());
  }
  void fileError(long line, const std::string& message) {
    if (reportOnTerminal_) clearProgress();
    if (line > 0)
      std::fprintf(run_.report, "%s:%ld: %s\n", fileName_.c_str(), line, message.c_str());
    else
      std::fprintf(run_.report, "%s: %s\n", fileName_.c_str(), message.c_str());
  }
  void rowRead(long rows) {
    if (!run_.progress || rows % ProgressEvery != 0) return;
    progressShown_ = true;
    std::fprintf(run_.progress, "\rt4slips-csv: %ld rows read", rows);
    std::fflush(run_.progress);
  }
  void closing(const std::string& line) {
    clearProgress();
    std::fprintf(run_.report, "%s\n", line.c_str());
    if (std::fflush(run_.report) != 0)
      throw FileServiceFailure(std::string("cannot write the report: ") + std::strerror(errno));
  }

 private:
  void clearProgress() {
    if (!progressShown_) return;
    std::fprintf(run_.progress, "\r%*s\r", 40, "");
    progressShown_ = false;
  }

  const CsvRun& run_;
  std::string fileName_;
  bool reportOnTerminal_;  // findings and the progress line share the screen: one goes first
  bool progressShown_ = false;
};

std::string countOf(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

struct Tally {
  long rows = 0;      // T4 rows read (blank rows not counted)
  long rejected = 0;  // rows rejected
  long minor = 0;     // rows kept with minor errors
  long replaced = 0;  // rows that replace a T4 on the drive
  bool malformed = false;
};

// Reads and checks every row of the input. `onDrive` answers whether a KEY is on the drive;
// `take` is given each row that is not rejected, with the record in `checks`'s working copy,
// and answers whether the row replaced a T4.
template <class OnDrive, class Take>
Tally checkEveryRow(const CsvRun& run, InputFile& input, Report& report, OnDrive onDrive,
                    Take take) {
  Tally tally;
  try {
    CsvReader reader(input.source(), CsvColumns.size() + 1);
    CsvRow row;
    if (!reader.next(row)) {
      report.fileError(0, "the file is empty: a header row naming the columns is needed");
      tally.malformed = true;
      return tally;
    }
    const Header header(row);
    reader.keepFields(header.fieldCount());
    maintenance::EntryChecks checks(run.shortcuts);
    RowChecker checker(checks, header);
    SqliteKeySet keys;
    const long headerLine = row.line;
    while (reader.next(row)) {
      RowOutcome outcome = checker.check(row);
      if (outcome.blank) continue;
      ++tally.rows;
      report.rowRead(tally.rows);
      if (outcome.keyUsable) {
        if (const long earlier = keys.insert(outcome.storedKey, row.line); earlier != 0) {
          outcome.findings.push_back(
              {"key", "the same KEY as row " + std::to_string(earlier), Severity::Rejected});
          outcome.rejected = true;
        } else if (!run.replace && onDrive(outcome.storedKey)) {
          outcome.findings.push_back(
              {"key", std::string("already on drive ") + run.drive + " (--replace replaces it)",
               Severity::Rejected});
          outcome.rejected = true;
        }
      }
      for (const Finding& f : outcome.findings) report.finding(row.line, outcome, f);
      if (outcome.rejected) {
        ++tally.rejected;
        continue;
      }
      if (outcome.minorErrors) ++tally.minor;
      if (tally.rejected == 0 && take(checks.workingCopy())) ++tally.replaced;
    }
    if (tally.rows == 0) {
      report.fileError(headerLine, "a header and no T4 rows: there is nothing to take");
      tally.malformed = true;
    }
  } catch (const CsvError& error) {
    report.fileError(error.line(), error.what());
    tally.malformed = true;
  }
  return tally;
}

}  // namespace

// The records are read in key order and each is checked as it is read: a damaged record, or
// one out of key order, ends the export where the walk reaches it. A FILE is then left as it
// was; standard output has had the rows before it. A FILE that the output service refuses is
// refused before the T4 file is opened.
int exportT4s(const CsvRun& run) {
  std::unique_ptr<files::OutputFile> out;
  if (!standardStream(run))
    out = std::make_unique<files::OutputFile>(*run.file, "the CSV file",
                                              files::OutputRules{run.drives});
  SqliteIndexedFile file{DriveMap(run.drives)};
  file.openForInput(t4FileName(run.drive));
  ExportRows rows([&](std::string_view bytes) {
    InterruptGuard::throwIfCaught();
    if (out) {
      if (!out->write(bytes)) out->commit();  // reports the write's cause
      return;
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
      throw FileServiceFailure(std::string("cannot write standard output: ") +
                               std::strerror(errno));
  });
  rows.header();
  T4InformationRecord record;
  while (file.readNext(record.all()).ok()) rows.row(record);
  rows.flush();
  file.close();
  if (out) {
    out->commit();
  } else if (std::fflush(stdout) != 0) {
    throw FileServiceFailure(std::string("cannot write standard output: ") + std::strerror(errno));
  }
  return 0;
}

int checkT4s(const CsvRun& run) {
  SqliteIndexedFile file{DriveMap(run.drives)};
  const std::string name = t4FileName(run.drive);
  // A drive without a T4 file holds no KEY yet; nothing is created to find that out.
  const bool onFile = std::filesystem::exists(DriveMap(run.drives).pathFor(name));
  if (onFile) file.openForInput(name);
  InputFile input(run);
  Report report(run, input.name());
  T4InformationRecord found;
  const Tally tally = checkEveryRow(
      run, input, report,
      [&](const std::string& key) { return onFile && file.read(key, found.all()).ok(); },
      [](const T4InformationRecord&) { return false; });
  if (onFile) file.close();
  if (tally.malformed) return RowsRejected;
  report.closing("checked " + countOf(tally.rows, "T4", "T4s") + ": " +
                 std::to_string(tally.rejected) + " rejected, " + std::to_string(tally.minor) +
                 " with minor errors");
  return tally.rejected == 0 ? 0 : RowsRejected;
}

// The CSV file is opened first: one that cannot be read leaves the drive as it was.
int importT4s(const CsvRun& run) {
  InputFile input(run);
  SqliteIndexedFile file{DriveMap(run.drives)};
  file.openForUpdate(t4FileName(run.drive));
  Report report(run, input.name());
  T4InformationRecord found;
  Tally tally;
  {
    SqliteIndexedFile::WriteBatch batch = file.beginBatch();
    tally = checkEveryRow(
        run, input, report,
        [&](const std::string& key) { return file.read(key, found.all()).ok(); },
        [&](const T4InformationRecord& record) {
          const std::string_view key = record.get(T4::Key);
          const bool replacing = run.replace && file.read(key, found.all()).ok();
          // The drive is held exclusively and every KEY was looked up: a refusal is a fault.
          if (!batch.write(record.all(), run.replace).ok())
            throw FileServiceFailure("T4 information file " + t4FileName(run.drive) +
                                     " refused the T4 " + std::string(key) + " of the import");
          return replacing;
        });
    // An interrupt that came while the rows were read ends the import before its commit.
    InterruptGuard::throwIfCaught();
    if (!tally.malformed && tally.rejected == 0) batch.commit();
  }
  file.close();
  if (tally.malformed) {
    report.closing("nothing imported");
    return RowsRejected;
  }
  if (tally.rejected != 0) {
    report.closing("nothing imported: " + std::to_string(tally.rejected) + " of " +
                   countOf(tally.rows, "row", "rows") + " rejected");
    return RowsRejected;
  }
  std::string closing = "imported " + countOf(tally.rows, "T4", "T4s") + " to drive " + run.drive +
                        " (" + std::to_string(tally.minor) + " with minor errors)";
  if (tally.replaced != 0)
    closing += "; " + std::to_string(tally.replaced) + " of them replaced T4s with the same KEY";
  report.closing(closing);
  return 0;
}

}  // namespace t4::csv
