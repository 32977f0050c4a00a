// check and import: CSV files of T4s taken in as the entry screen takes a T4 typed on it.
//
// Both read the drive's T4 file through an open for input while they check the rows: nothing
// is created or written then. An import writes only after every row has been checked and none
// rejected: the records checked wait in a temporary file, and are then written in one
// transaction through an open for update. A refused import, or one with nothing to write (no
// row, or only rows that give what the T4 under their KEY holds already), leaves the drive
// exactly as it was (no T4 file is made on a drive that has none). Onto a drive without a T4
// file, the import makes the file whole at its commit: until then there is none, however the
// run ends.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "checks/entry_checks.h"
#include "common/amount.h"
#include "csv/csv_columns.h"
#include "csv/csv_commands.h"
#include "csv/csv_reader.h"
#include "csv/encodings.h"
#include "csv/row_check.h"
#include "options/program_names.h"
#include "platform/failures.h"
#include "platform/signals/run_signals.h"
#include "platform/t4_files.h"
#include "text/shown.h"
#include "text/spaces.h"
#include "tools/counts.h"
#include "tools/progress_line.h"

namespace t4::csv {
namespace {

constexpr std::string_view StandardInputName = "stdin";
constexpr long ProgressEvery = 10000;  // rows between updates of the progress line
constexpr int ProgressWidth = 40;

using tools::countOf;

// --- reading the CSV file ---

class InputFile {
 public:
  explicit InputFile(const CsvRun& run)
      : name_(standardStream(run) ? std::string(StandardInputName) : shownUtf8(*run.file)) {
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

  // The file's name as messages show it.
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
  std::string name_;  // as messages show it
  std::FILE* file_ = nullptr;
  bool owned_ = false;
};

// A field of a record as a change line shows it: an amount as a plain decimal, a text in
// quotes, without its trailing spaces, its control characters as escapes.
std::string shownValue(const T4InformationRecord& record, const CsvColumn& c) {
  if (c.isAmount()) return plainAmount(amountOf(record, c.record), c.record.decimals);
  return "\"" + shownCp437(trimmedRight(record.get(c.record))) + "\"";
}

// What the run tells: the notes, the findings, the changes that a check finds, the progress line
// and the closing line.
class Report {
 public:
  Report(const CsvRun& run, std::string fileName)
      : run_(run),
        fileName_(std::move(fileName)),
        reportOnTerminal_(::isatty(::fileno(run.report)) == 1),
        progress_(run.progress, program_names::Csv, ProgressWidth) {}

  void finding(long line, const RowOutcome& row, const Finding& f) {
    if (reportOnTerminal_) progress_.clear();
    std::fprintf(run_.report, "%s:%ld: %s: %s: %s (%s)\n", fileName_.c_str(), line,
                 row.key.empty() ? "(no KEY)" : row.key.c_str(), f.column.c_str(), f.what.c_str(),
                 std::string(severityWord(f.severity)).c_str());
  }
  void note(long line, const std::string& text) { fileError(line, "note: " + text); }
  // Each field that a row changes in the T4 on the drive, stored value and new value.
  void changes(long line, const RowOutcome& row, const T4InformationRecord& stored,
               const T4InformationRecord& changed) {
    for (const CsvColumn& c : CsvColumns) {
      if (stored.get(c.record) == changed.get(c.record)) continue;
      if (reportOnTerminal_) progress_.clear();
      std::fprintf(run_.report, "%s:%ld: %s: %s: stored %s, new %s (change)\n", fileName_.c_str(),
                   line, row.key.c_str(), std::string(c.name).c_str(),
                   shownValue(stored, c).c_str(), shownValue(changed, c).c_str());
    }
  }
  void fileError(long line, const std::string& message) {
    if (reportOnTerminal_) progress_.clear();
    if (line > 0)
      std::fprintf(run_.report, "%s:%ld: %s\n", fileName_.c_str(), line, message.c_str());
    else
      std::fprintf(run_.report, "%s: %s\n", fileName_.c_str(), message.c_str());
  }
  void rowRead(long rows) {
    if (rows % ProgressEvery == 0) progress_.show(std::to_string(rows) + " rows read");
  }
  // Every finding and note out, as before the drive is changed.
  void flush() {
    if (std::fflush(run_.report) != 0) failed();
  }
  // The closing line, written whole: an interrupt that arrives while it is written (a pipe or
  // a terminal that is slow to take it) does not cut it short, for what it says has happened.
  void closing(const std::string& line) {
    progress_.clear();
    flush();
    const std::string whole = line + "\n";
    const int fd = ::fileno(run_.report);
    if (fd < 0) {
      std::fputs(whole.c_str(), run_.report);
      flush();
      return;
    }
    for (std::string_view text = whole; !text.empty();) {
      const ssize_t done = ::write(fd, text.data(), text.size());
      if (done < 0 && errno == EINTR) continue;
      if (done == 0) errno = EIO;
      if (done <= 0) failed();
      text.remove_prefix(static_cast<std::size_t>(done));
    }
  }

 private:
  [[noreturn]] static void failed() {
    throw FileServiceFailure(std::string("cannot write the report: ") + std::strerror(errno));
  }

  const CsvRun& run_;
  std::string fileName_;
  bool reportOnTerminal_;  // findings and the progress line share the screen: one goes first
  tools::ProgressLine progress_;
};

// --- the drive, read while the rows are checked ---

// The T4s on the drive: its T4 file opened for input when the drive has one. A drive without
// one holds no T4, nor does one whose T4 file is an empty file of 0 bytes (left by a run that
// stopped as it made the file); nothing is created to find that out.
class DriveT4s {
 public:
  explicit DriveT4s(const CsvRun& run) : files_(*run.t4Files), file_(files_.t4File()) {
    const std::string name = t4FileName(run.drive);
    open_ = file_->isOnDrive(name);
    if (open_) file_->openForInput(name);
  }

  // The T4 stored under `key`, until the next call; none when there is none.
  const T4InformationRecord* find(std::string_view key) {
    return open_ && file_->read(key, found_.all()).ok() ? &found_ : nullptr;
  }
  // Each stored T4 in key order; before any find.
  template <class Each>
  void forEach(Each each) {
    if (!open_) return;
    T4InformationRecord record;
    while (file_->readNext(record.all()).ok()) each(record);
  }
  void close() {
    if (open_) file_->close();
    open_ = false;
  }
  // An empty set of keys beside the drive's, for the rules of the file as a whole.
  std::unique_ptr<KeySet> keySet(std::string_view holds) { return files_.keySet(holds); }

 private:
  T4Files& files_;
  std::unique_ptr<T4File> file_;
  bool open_ = false;
  T4InformationRecord found_;
};

// --- the records of an import, kept until every row has been checked ---

// An unlinked temporary file in $TMPDIR (or /tmp): it holds any number of records in flat
// memory, and nothing of it outlasts the run, however the run ends. Each entry is a mark
// ('A' a new T4, 'C' a change), the record, and for a change the T4 as it was read.
class Spool {
 public:
  Spool() {
    const char* tmp = std::getenv("TMPDIR");
    folder_ = tmp && *tmp ? tmp : "/tmp";
    std::string path = folder_ + "/" + std::string(program_names::Csv) + ".XXXXXX";
    const int fd = ::mkstemp(path.data());
    if (fd < 0) fail();
    ::unlink(path.c_str());
    file_ = ::fdopen(fd, "w+b");
    if (!file_) {
      ::close(fd);
      fail();
    }
  }
  ~Spool() {
    if (file_) std::fclose(file_);
  }
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;

  void add(const T4InformationRecord& record, const T4InformationRecord* replacing) {
    put(replacing ? ChangeMark : AddMark);
    put(record.view());
    if (replacing) put(replacing->view());
  }

  // Each entry in the order added: each(record, the T4 it changes or none).
  template <class Each>
  void forEach(Each each) {
    if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0) fail();
    T4InformationRecord record, replacing;
    for (int mark; (mark = std::fgetc(file_)) != EOF;) {
      get(record);
      if (mark == ChangeMark) get(replacing);
      each(record, mark == ChangeMark ? &replacing : nullptr);
    }
    if (std::ferror(file_)) fail();
  }

 private:
  static constexpr char AddMark = 'A';
  static constexpr char ChangeMark = 'C';

  void put(char mark) {
    if (std::fputc(mark, file_) == EOF) fail();
  }
  void put(std::string_view bytes) {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail();
  }
  void get(T4InformationRecord& record) {
    const std::span<char> bytes = record.all();
    if (std::fread(bytes.data(), 1, bytes.size(), file_) != bytes.size()) fail();
  }
  [[noreturn]] void fail() {
    throw FileServiceFailure("cannot write the temporary file of the import in " +
                             shownUtf8(folder_) + ": " +
                             std::strerror(errno ? errno : EIO));
  }

  std::string folder_;
  std::FILE* file_ = nullptr;
};

// --- checking the rows ---

struct Tally {
  long rows = 0;       // T4 rows read (blank rows not counted)
  long rejected = 0;   // rows rejected
  long minor = 0;      // rows taken with minor errors
  long warned = 0;     // rows with warnings
  long changed = 0;    // rows taken that change the bytes of a T4 on the drive
  long unchanged = 0;  // rows taken over a T4 on the drive that leave it as it is
  bool malformed = false;

  long added() const { return rows - rejected - changed - unchanged; }
  bool writesNothing() const { return added() == 0 && changed == 0; }
};

// What the header shows of the file as a whole, in notes on its line.
void tellTheFile(Report& report, const CsvRun& run, long line, const Header& header,
                 char separator) {
  if (!run.separator && separator != Comma)
    report.note(line, std::string("the fields are separated by ") +
                          (separator == Semicolon ? "semicolons" : "tabs") +
                          ", as the header shows");
  if (header.fieldCount() > header.namedCount())
    report.note(line, "the last " +
                          countOf(static_cast<long>(header.fieldCount() - header.namedCount()),
                                  "field", "fields") +
                          " of the header have no name: those columns are left out, and their "
                          "cells must be empty");
  const std::vector<std::string_view> missing = header.missingColumns();
  if (missing.empty()) return;
  std::string names;
  for (const std::string_view name : missing)
    names += (names.empty() ? "" : ", ") + std::string(name);
  report.note(line, "the file has no column " + names +
                        (run.replace ? ": a T4 on the drive keeps what it holds there, and a "
                                       "new T4 has them blank"
                                     : ": a T4 has them blank, as the entry screen of a new T4 "
                                       "leaves them"));
}

// The rules of the file as a whole on one row: a KEY once in the file, and not yet on the drive
// unless the row is to change the T4 there; a social insurance number on one row and on no
// other T4 of the drive.
class FileRules {
 public:
  FileRules(const CsvRun& run, DriveT4s& drive)
      : run_(run),
        drive_(drive),
        keys_(drive.keySet("KEYs")),
        sins_(drive.keySet("social insurance numbers")) {
    drive.forEach([&](const T4InformationRecord& stored) {
      const std::string_view sin = trimmedRight(stored.get(t4_record::Sin));
      if (!sin.empty()) sins_->insertWith(sin, 0, stored.get(t4_record::Key));
    });
  }

  void apply(long line, RowOutcome& row, const T4InformationRecord& record) {
    if (row.keyUsable) {
      if (const long earlier = keys_->insert(row.storedKey, line); earlier != 0) {
        row.findings.push_back(
            {"key", "the same KEY as row " + std::to_string(earlier), Severity::Rejected});
        row.rejected = true;
      } else if (!run_.replace && drive_.find(row.storedKey)) {
        row.findings.push_back(
            {"key", std::string("already on drive ") + run_.drive + " (--replace changes it)",
             Severity::Rejected});
        row.rejected = true;
      }
    }
    const std::string_view sin = trimmedRight(record.get(t4_record::Sin));
    if (sin.empty()) return;
    const auto earlier = sins_->insertWith(sin, line, row.storedKey);
    if (!earlier || (earlier->number == 0 && earlier->owner == row.storedKey)) return;
    const std::string where = earlier->number != 0
                                  ? "row " + std::to_string(earlier->number)
                                  : "the T4 " + shownCp437(trimmedRight(earlier->owner)) +
                                        " on drive " + std::string(1, run_.drive);
    row.findings.push_back(
        {"sin", "the same social insurance number as " + where, Severity::Warning});
  }

 private:
  const CsvRun& run_;
  DriveT4s& drive_;
  std::unique_ptr<KeySet> keys_;
  std::unique_ptr<KeySet> sins_;
};

// The rows after the header, each checked as the entry screen checks a T4 typed on it, then
// under the rules of the file as a whole, against the drive as it is.
class RowPass {
 public:
  RowPass(const CsvRun& run, const Header& header, char separator, DriveT4s& drive)
      : run_(run),
        drive_(drive),
        checker_(checks_, header, separator, run.encoding),
        rules_(run, drive),
        stored_([this](std::string_view key) {
          changing_ = run_.replace ? drive_.find(key) : nullptr;
          return changing_;
        }) {}

  // The row checked as the entry screen checks it.
  RowOutcome check(const CsvRow& row) {
    changing_ = nullptr;
    return checker_.check(row, stored_);
  }
  // The rules of the file as a whole, on a row that is a T4.
  void applyFileRules(long line, RowOutcome& outcome) { rules_.apply(line, outcome, record()); }
  // The record that the row makes, as the entry screen would store it.
  const T4InformationRecord& record() const { return checks_.workingCopy(); }
  // The T4 on the drive that the row changes, or none.
  const T4InformationRecord* changing() const { return changing_; }

 private:
  const CsvRun& run_;
  DriveT4s& drive_;
  checks::EntryChecks checks_;
  RowChecker checker_;
  FileRules rules_;
  const T4InformationRecord* changing_ = nullptr;
  StoredT4 stored_;  // the T4 that a row with --replace changes, kept in changing_
};

// A row that is a T4, counted. One taken that writes something goes to `spool` for an import
// (while no row is rejected), or has the changes it makes told for a check.
void takeRow(Tally& tally, Report& report, long line, const RowOutcome& outcome,
             const RowPass& pass, Spool* spool) {
  tally.warned += outcome.warned();
  if (outcome.rejected) {
    ++tally.rejected;
    return;
  }
  tally.minor += outcome.minorErrors;
  const T4InformationRecord& record = pass.record();
  const T4InformationRecord* changing = outcome.changesStored ? pass.changing() : nullptr;
  // A row that gives what the T4 on the drive holds leaves it as it is: nothing to write.
  if (changing && record == *changing) {
    ++tally.unchanged;
    return;
  }
  tally.changed += outcome.changesStored;
  if (!spool && changing) report.changes(line, outcome, *changing, record);
  if (spool && tally.rejected == 0) spool->add(record, changing);
}

// Checks the rows after the header, each one's notes and findings told as it comes.
void checkRows(CsvReader& reader, RowPass& pass, Report& report, Tally& tally, Spool* spool) {
  CsvRow row;
  while (reader.next(row)) {
    RowOutcome outcome = pass.check(row);
    if (outcome.blank) continue;
    report.rowRead(++tally.rows);
    pass.applyFileRules(row.line, outcome);
    for (const std::string& note : outcome.notes) report.note(row.line, note);
    for (const Finding& f : outcome.findings) report.finding(row.line, outcome, f);
    takeRow(tally, report, row.line, outcome, pass, spool);
  }
}

// Reads and checks every row of the input against the drive as it is: the header, told of in
// notes, then the rows. Each row taken (none is rejected up to it) goes to `spool`, when there
// is one.
Tally checkEveryRow(const CsvRun& run, InputFile& input, Report& report, DriveT4s& drive,
                    Spool* spool) {
  Tally tally;
  try {
    CsvReader reader(inUtf8(input.source(), run.encoding), CsvColumns.size() + 1, run.separator);
    CsvRow headerRow;
    if (!reader.next(headerRow)) {
      report.fileError(0, "the file is empty: a header row naming the columns is needed");
      tally.malformed = true;
      return tally;
    }
    const Header header(headerRow, run.columnNames);
    tellTheFile(report, run, headerRow.line, header, reader.separator());
    reader.keepFields(header.namedCount() + 1);
    RowPass pass(run, header, reader.separator(), drive);
    checkRows(reader, pass, report, tally, spool);
    if (tally.rows == 0) {
      report.fileError(headerRow.line, "a header and no T4 rows: there is nothing to take");
      tally.malformed = true;
    }
  } catch (const CsvError& error) {
    report.fileError(error.line(), error.what());
    tally.malformed = true;
  }
  return tally;
}

// The rows checked, into the T4 file in one transaction. The drive is opened for update now
// and held exclusively: a T4 that another run added, or changed, since it was read for the
// check fails the import, and nothing is written.
void writeSpooled(const CsvRun& run, Spool& spool) {
  const std::string name = t4FileName(run.drive);
  const std::unique_ptr<T4File> t4File = run.t4Files->t4File();
  T4File& file = *t4File;
  file.openToTakeIn(name);
  // The T4 file as it is now, kept for undo; in place of the last copy once the import is in.
  const std::unique_ptr<T4FileCopier::KeptCopy> kept =
      file.copier()->keepCopy(run.t4Files->pathFor(keptCopyName(run.drive)));
  {
    const std::unique_ptr<T4File::WriteBatch> batch = file.beginBatch();
    T4InformationRecord now;
    spool.forEach([&](const T4InformationRecord& record, const T4InformationRecord* replacing) {
      const std::string_view key = record.get(t4_record::Key);
      const bool asChecked = !replacing || (file.read(key, now.all()).ok() && now == *replacing);
      if (asChecked && batch->write(record.all(), replacing != nullptr).ok()) return;
      throw FileServiceFailure("T4 information file " + name + " changed while the rows were " +
                               "checked (the T4 " + shownCp437(trimmedRight(key)) +
                               "): nothing imported; run the import again");
    });
    // An interrupt that came while the rows were read or written ends the import before its
    // commit. Once the commit has returned the import is done: an interrupt from then on only
    // lets the run report it.
    InterruptGuard::throwIfCaught();
    batch->commit();
    InterruptGuard::markWorkDone("the import was written");
  }
  try {
    kept->complete(localTimeNow());
  } catch (const FileServiceFailure& failure) {
    throw FileServiceFailure(std::string(failure.what()) +
                             " (the import was written, and cannot be undone)");
  }
  file.close();
}

std::string takenCounts(const Tally& tally) {
  return countOf(tally.minor, "with minor errors", "with minor errors") + ", " +
         countOf(tally.warned, "with warnings", "with warnings");
}

}  // namespace

int checkT4s(const CsvRun& run) {
  DriveT4s drive(run);
  InputFile input(run);
  Report report(run, input.name());
  const Tally tally = checkEveryRow(run, input, report, drive, nullptr);
  drive.close();
  if (tally.malformed) return exit_status::Rejected;
  std::string closing = "checked " + countOf(tally.rows, "T4", "T4s") + ": " +
                        std::to_string(tally.rejected) + " rejected, " + takenCounts(tally);
  if (run.replace)
    closing +=
        "; an import adds " + std::to_string(tally.added()) +
        (tally.unchanged == 0 ? " and changes " : ", changes ") + std::to_string(tally.changed) +
        (tally.unchanged == 0 ? ""
                              : " and leaves " + std::to_string(tally.unchanged) + " unchanged");
  report.closing(closing);
  return tally.rejected == 0 ? exit_status::Done : exit_status::Rejected;
}

// The CSV file is opened first: one that cannot be read leaves the drive as it was.
int importT4s(const CsvRun& run) {
  InputFile input(run);
  Spool spool;
  DriveT4s drive(run);
  Report report(run, input.name());
  const Tally tally = checkEveryRow(run, input, report, drive, &spool);
  drive.close();
  if (tally.malformed) {
    report.closing("nothing imported");
    return exit_status::Rejected;
  }
  if (tally.rejected != 0) {
    report.closing("nothing imported: " + std::to_string(tally.rejected) + " of " +
                   countOf(tally.rows, "row", "rows") + " rejected");
    return exit_status::Rejected;
  }
  report.flush();
  if (!tally.writesNothing()) writeSpooled(run, spool);
  const std::string unchanged =
      tally.unchanged == 0 ? "" : ", " + std::to_string(tally.unchanged) + " unchanged";
  try {
    report.closing("imported " + countOf(tally.rows, "T4", "T4s") + " to drive " + run.drive +
                   ": " + std::to_string(tally.added()) + " added, " +
                   std::to_string(tally.changed) + " changed" + unchanged + " (" +
                   takenCounts(tally) + ")");
  } catch (const FileServiceFailure& failure) {
    throw FileServiceFailure(std::string(failure.what()) + " (the import was written)");
  }
  return exit_status::Done;
}

}  // namespace t4::csv
