#include "return/return_commands.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "checks/entry_checks.h"
#include "common/records.h"
#include "options/program_names.h"
#include "platform/failures.h"
#include "platform/files/output_file.h"
#include "platform/preview/employee_copy.h"
#include "platform/printer/printer_device.h"
#include "platform/signals/run_signals.h"
#include "platform/t4_files.h"
#include "return/copy_folder.h"
#include "return/copy_page.h"
#include "return/summary_page.h"
#include "return/t4_verdict.h"
#include "return/xml_return.h"
#include "text/shown.h"
#include "text/spaces.h"
#include "text/utf8.h"
#include "tools/command_table.h"
#include "tools/counts.h"
#include "tools/progress_line.h"

namespace t4::employer_return {
namespace {

namespace fs = std::filesystem;

// What the summary and the copies need of the employer.
inline constexpr Detail NeededDetails[] = {Detail::Name, Detail::Address1, Detail::Account};

inline constexpr std::string_view InUseCause = "is in use by another run";
inline constexpr long SignalCheckEvery = 1024;  // records read between looks at the signals
inline constexpr std::string_view Program = program_names::Return;
inline constexpr long ProgressEvery = 25;       // copies between updates of the progress line
inline constexpr int ProgressWidth = 60;
// Copies open at a time in a batch: enough for the disk to write many at once, well within
// the descriptors a process may hold.
inline constexpr std::size_t CopiesInBatch = 64;

// The DOS name of a file on the run's drive.
std::string onDrive(const ReturnRun& run, std::string_view name) {
  return std::string(1, run.drive) + ":" + std::string(name);
}

// The T4 information file of the run's drive: the name both stages start from, with its drive.
std::string t4FileName(const ReturnRun& run) {
  std::string name(t4_file_name::Initial);
  name[t4_file_name::DriveLetter.offset] = run.drive;
  return name;
}

fs::path detailsPath(const ReturnRun& run) {
  return run.t4Files->pathFor(onDrive(run, DetailsFileName));
}

// Flushes after every line, so that it appears while the run goes on and a failing flush ends the
// run with its cause.
void say(const ReturnRun& run, const std::string& line) {
  std::fprintf(run.report, "%s\n", line.c_str());
  if (std::fflush(run.report) != 0)
    throw FileServiceFailure(std::string("cannot write standard output: ") + std::strerror(errno));
}

// "a", "a and b", "a, b and c".
std::string listed(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t k = 0; k < items.size(); ++k)
    text += (k == 0 ? "" : (k + 1 == items.size() ? " and " : ", ")) + items[k];
  return text;
}

using tools::countOf;

// A message on standard error while the command runs.
void tell(const std::string& what) {
  tools::tell(Program, what);
}

// The details kept for the drive, with those given on the command line in their place.
EmployerDetails detailsOf(const ReturnRun& run) {
  EmployerDetails details = readDetailsFile(detailsPath(run)).value_or(EmployerDetails{});
  for (const DetailDef& def : DetailDefs) {
    // The three address lines share one option and are replaced together. A new address of one
    // line sets the other two to "", which clears them; otherwise old lines would remain under the
    // new address. For the other details an empty value is the same as none given, and the kept
    // one stays.
    const bool addressLine = def.option == "--address";
    if (addressLine ? run.addressGiven : run.given.has(def.detail))
      details.set(def.detail, run.given.get(def.detail));
  }
  return details;
}

std::string missingMessage(const ReturnRun& run, std::string_view what,
                           const std::vector<Detail>& missing) {
  std::vector<std::string> words, options, forms;
  for (Detail detail : missing) {
    const DetailDef& def = defOf(detail);
    words.push_back(std::string(detail == Detail::Address1 ? "the employer's address" : def.words));
    options.push_back(std::string(def.option));
    forms.push_back(std::string(def.option) + " TEXT");
  }
  std::string command = std::string(Program) + " employer --drive " + std::string(1, run.drive);
  for (const std::string& form : forms) command += " " + form;
  return std::string(what) + " " + listed(words) + ", which the employer's details of drive " +
         run.drive + " do not hold: give " + listed(options) + ", or keep " +
         (missing.size() == 1 ? "it" : "them") + " with `" + command + "`";
}

// Details given on the command line serve this run alone here; keepEmployerDetails is what writes
// them to the file.
EmployerDetails neededDetails(const ReturnRun& run, std::string_view what) {
  EmployerDetails details = detailsOf(run);
  const std::vector<Detail> missing = missingDetails(details, NeededDetails);
  if (!missing.empty()) throw DetailsMissing(missingMessage(run, what, missing));
  return details;
}

// Opens the drive's T4 file for input, or for update when `update` (never making one), saying
// what to do when a stage-1 run holds it.
void openT4File(T4File& file, const ReturnRun& run, bool update = false) {
  try {
    if (update && file.isOnDrive(t4FileName(run)))
      file.openForUpdate(t4FileName(run));
    else
      file.openForInput(t4FileName(run));  // or says why it cannot be
  } catch (const FileServiceFailure& failure) {
    if (!std::string_view(failure.what()).ends_with(InUseCause)) throw;
    throw FileServiceFailure(std::string(failure.what()) +
                             ": a stage-1 run of t4slips holds drive " + run.drive +
                             " open for changes; leave stage 1 (Q at its menu) and "
                             "run this again");
  }
}

void showDetails(const ReturnRun& run, const EmployerDetails& details, const fs::path& path) {
  say(run, std::string("The employer's details of drive ") + run.drive + ", kept in " +
               path.string() + ":");
  for (const DetailDef& def : DetailDefs) {
    std::string value = details.has(def.detail) ? shownText(details.get(def.detail)) : "";
    if (def.detail == Detail::UicRate && value.empty())
      value = rateText(DefaultUicRate) + " (the full rate: none given)";
    if (value.empty()) continue;
    constexpr std::size_t ValueColumn = 13;  // after the longer names, one blank
    std::string line = "  " + std::string(def.key);
    line.resize(std::max(ValueColumn, line.size() + 1), ' ');
    say(run, line + value);
  }
  std::vector<std::string> options;
  for (Detail detail : missingDetails(details, NeededDetails))
    options.push_back(std::string(defOf(detail).option));
  if (!options.empty()) say(run, "The summary and the copies still need " + listed(options) + ".");
}

// The KEY as the menu takes one (at most 5 characters): left-justified, padded to 5.
std::string storedKey(const std::string& typed) {
  std::string stored(checks::leftJustified(utf8ToCp437(typed)));
  stored.resize(T4KeyLength, ' ');
  return stored;
}

std::string shownKey(std::string_view key) {
  return shownCp437(trimmedRight(key));
}

// A T4 that a run of the copies was asked for, after its checks: its copy, or none when the
// checks found serious errors.
struct PlannedCopy {
  std::string key;   // stored, 5 characters
  std::string name;  // its file name
  T4Verdict verdict;
  std::string surname;         // shown
  T4InformationRecord record;  // what its copy shows
  CopyMark mark;
};

// The copies of a run, planned before any is written: every T4 asked for, in KEY order, with
// its name and its verdict, and the record of each copy to make, so that they are then written
// without reading the T4 file again.
struct CopyPlan {
  std::vector<PlannedCopy> copies;   // to make
  std::vector<PlannedCopy> refused;  // serious errors: no copy
  std::size_t asked = 0;             // the T4s asked for that the drive holds

  void add(PlannedCopy t4) {
    ++asked;
    (t4.verdict.serious ? refused : copies).push_back(std::move(t4));
  }
  std::vector<std::string> names() const {
    std::vector<std::string> made;
    for (const PlannedCopy& t4 : copies) made.push_back(t4.name);
    return made;
  }
};

class Progress {
 public:
  Progress(const ReturnRun& run, std::size_t total)
      : line_(run.progress, Program, ProgressWidth), total_(total) {}

  void made(std::size_t count) {
    if (count % ProgressEvery == 0)
      line_.show(std::to_string(count) + " of " + std::to_string(total_) + " copies made");
  }
  void clear() { line_.clear(); }

 private:
  tools::ProgressLine line_;
  std::size_t total_;
};

// What is said of a T4 without a surname, after its KEY.
inline constexpr char NoSurname[] = "no surname (a total or a note?)";
inline constexpr char GiveASurname[] = "give it a surname or delete it in stage 1";

void reportSerious(const PlannedCopy& t4) {
  if (t4.verdict.noSurname) {
    tell(shownKey(t4.key) + ": " + NoSurname + ": no copy made; " + GiveASurname);
    return;
  }
  std::vector<std::string> fields;
  for (const Field& field : t4.verdict.seriousFields)
    fields.push_back(std::string(copyLabel(field)));
  tell(shownKey(t4.key) + " " + t4.surname + ": serious errors (" +
       (fields.empty() ? "see the error check report" : listed(fields)) +
       "): no copy made; correct the T4 in stage 1");
}

// The copies are flushed in batches rather than one after another: each copy is written under
// its temporary name and its writeback started at once; then each is flushed and renamed, and
// counts as made only then; after the last, the folder is flushed once. A kill at any moment
// leaves only whole copies under their names, and temporary files that the next run removes.
class CopyBatch {
 public:
  CopyBatch(const ReturnRun& run, const fs::path& folder, Progress& progress)
      : run_(run), folder_(folder), progress_(progress) {}

  void make(const fs::path& file, const preview::EmployeeCopyPage& page) {
    auto out = std::make_unique<files::OutputFile>(
        file, "the employee copy", files::OutputRules{run_.drives}, files::OnSignal::Stop,
        files::LeftTemporaries::Swept);  // the folder removed them as it was opened
    out->deferCommit();
    preview::writeEmployeeCopy(page, *out);
    waiting_.push_back(std::move(out));
    if (waiting_.size() == CopiesInBatch) completeWaiting();
  }
  // The copies made so far in place and the folder flushed: what a finished run has made.
  void finish() {
    completeWaiting();
    files::flushFolder(folder_, "the folder of the copies");
  }

 private:
  void completeWaiting() {
    for (const std::unique_ptr<files::OutputFile>& copy : waiting_) {
      copy->completeDeferred();
      progress_.made(++made_);
    }
    waiting_.clear();
  }

  const ReturnRun& run_;
  fs::path folder_;
  Progress& progress_;
  std::vector<std::unique_ptr<files::OutputFile>> waiting_;  // written, not yet flushed
  std::size_t made_ = 0;
};

// Every T4 of the open `file` checked as the error check report checks it and counted on the
// summary's figures, in KEY order; `each` is given every T4 with its verdict.
template <class Each>
SummaryFigures checkedFigures(IndexedFile& file, Each each) {
  SummaryFigures figures;
  T4Checker checker;
  T4InformationRecord record;
  for (long n = 1; file.readNext(record.all()).ok(); ++n) {
    const T4Verdict verdict = checker.check(record);
    figures.add(checker, verdict);
    each(record, verdict);
    if (n % SignalCheckEvery == 0) InterruptGuard::throwIfCaught();
  }
  return figures;
}

// A file of copies, with their SINs, goes only into a folder that is the user's and that no one
// else may write to, as the copies' folder; a FIFO or a device is written straight through.
// Answers where it goes.
files::OutputPlace placeOneFile(const ReturnRun& run) {
  const files::OutputPlace place =
      files::placeOutput(*run.oneFile, "the file of the copies", files::OutputRules{run.drives});
  if (place.way == files::OutputWay::Replaced)
    refuseUnlessPrivate(place.path.parent_path().empty() ? fs::path(".")
                                                         : place.path.parent_path());
  return place;
}

// The copies a run makes: the originals, or those of a return of the changes since filing.
inline constexpr CopyMark AmendedCopies[] = {CopyMark::Amended, CopyMark::Cancelled};
inline constexpr CopyMark AdditionalCopies[] = {CopyMark::Additional};

std::span<const CopyMark> marksOf(const ReturnRun& run) {
  if (run.additional) return AdditionalCopies;
  return run.amended ? std::span<const CopyMark>(AmendedCopies) : OriginalCopies;
}

// What the title of a file of copies says of their marks: "", ", amended and cancelled".
std::string documentMarks(const ReturnRun& run) {
  if (run.additional) return ", additional";
  return run.amended ? ", amended and cancelled" : "";
}

// The copies of `plan` as the pages of one file, in KEY order; answers how many were made.
std::size_t makeOneFile(const ReturnRun& run, const CopyPlan& plan,
                        const EmployerDetails& employer) {
  if (plan.copies.empty()) return 0;
  files::OutputFile out(*run.oneFile, "the file of the copies", files::OutputRules{run.drives});
  Progress progress(run, plan.copies.size());
  std::size_t done = 0;
  preview::writeEmployeeCopies(
      [&](preview::EmployeeCopyPage& page) {
        if (done != 0) {
          progress.made(done);
          InterruptGuard::throwIfCaught();
        }
        if (done == plan.copies.size()) return false;
        const PlannedCopy& t4 = plan.copies[done];
        page = copyPage(t4.record, employer, t4.mark);
        page.documentTitle = "T4 1992 employee copies" + documentMarks(run) + ": " +
                             employer.get(Detail::Name);
        ++done;
        return true;
      },
      out);
  return done;
}

// The copies of `plan` as files of the folder of --out, each named as planned; answers how many
// earlier copies were removed, which a run asked for every copy does for the T4s that got none
// (of the copies of its marks only: the originals' stay beside those made after filing).
std::size_t makeInFolder(const ReturnRun& run, const CopyPlan& plan,
                         const EmployerDetails& employer, bool everyCopy) {
  // A folder the output service would not write into (one in the drives folder) is refused
  // before it is made.
  files::placeOutput(*run.out / CopyListName, "the list of the copies",
                     files::OutputRules{run.drives});
  CopyFolder folder(*run.out, run.replace, files::OutputRules{run.drives});
  const std::vector<std::string> made = plan.names();
  folder.listAlso(made);
  {
    Progress progress(run, plan.copies.size());
    CopyBatch batch(run, folder.path(), progress);
    for (const PlannedCopy& t4 : plan.copies) {
      batch.make(folder.fileFor(t4.name), copyPage(t4.record, employer, t4.mark));
      InterruptGuard::throwIfCaught();
    }
    batch.finish();
  }
  return everyCopy ? folder.keepOnly(made, marksOf(run)) : 0;
}

// After the closing line: each copy made for a T4 with minor errors, by its file name (or its
// page of the one file), with what the checks found.
void tellMinorFindings(const ReturnRun& run, const CopyPlan& plan) {
  std::vector<std::string> lines;
  std::size_t page = 0;
  for (const PlannedCopy& t4 : plan.copies) {
    ++page;
    if (!t4.verdict.minor) continue;
    std::vector<std::string> findings(t4.verdict.minorFindings.begin(),
                                      t4.verdict.minorFindings.end());
    const std::string copy = run.oneFile ? "page " + std::to_string(page) + ", " +
                                               shownKey(t4.key) + " " + t4.surname
                                         : t4.name;
    lines.push_back("  " + copy + ": " + listed(findings));
  }
  if (lines.empty()) return;
  say(run, lines.size() == 1 ? "1 of the copies is of a T4 with minor errors:"
                             : std::to_string(lines.size()) +
                                   " of the copies are of T4s with minor errors:");
  for (const std::string& line : lines) say(run, line);
}

// Every T4 of the open `file` that the run asks for (the one of `wanted`, or all), checked and
// named in one walk in KEY order: each name is the one it has among all the T4s of the drive,
// so that a copy's name does not depend on which copies are made.
CopyPlan planCopies(IndexedFile& file, const std::optional<std::string>& wanted) {
  CopyPlan plan;
  T4Checker checker;
  CopyNames names;
  T4InformationRecord record;
  for (long n = 1; file.readNext(record.all()).ok(); ++n) {
    const std::string key(record.get(t4_record::Key));
    const std::string_view surname = record.get(t4_record::Surname);
    std::string name = names.next(key, surname);
    if (!wanted || key == *wanted)
      plan.add({key, std::move(name), checker.check(record), shownCp437(trimmedRight(surname)),
                record, CopyMark::None});
    if (n % SignalCheckEvery == 0) InterruptGuard::throwIfCaught();
  }
  return plan;
}

// The note's items beside the totals, which are "total " and the field's name.
inline constexpr std::string_view FiledOnItem = "filed on";
inline constexpr std::string_view ReferenceItem = "reference";
inline constexpr std::string_view ReturnItem = "return";
inline constexpr std::string_view T4sItem = "t4s";
inline constexpr std::string_view TotalItem = "total ";

// The name of field `field` of the T4 record, as the record layout table gives it.
std::string_view fieldName(Field field) {
  std::size_t offset = 0;
  for (const FieldDef& def : T4InformationFields) {
    if (offset == field.offset) return def.name;
    offset += def.width;
  }
  return "?";
}

std::string itemOf(const FiledNote& note, std::string_view item) {
  for (const auto& [name, value] : note)
    if (name == item) return value;
  return "";
}

fs::path filedPath(const ReturnRun& run) {
  return run.t4Files->pathFor(onDrive(run, T4File::FiledCopyName));
}

// An item of the note as `filed` writes it: the date YYYY-MM-DD, a reference of the
// submission, the kind of return, the count of T4s in digits and each total as an amount
// (its figures, a point and two decimals), whose values the messages then show as they are.
bool isNoteValue(std::string_view item, std::string_view value) {
  const auto digits = [](std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
  };
  if (item == FiledOnItem)
    return value.size() == 10 && value[4] == '-' && value[7] == '-' &&
           digits(value.substr(0, 4)) && digits(value.substr(5, 2)) && digits(value.substr(8));
  if (item == ReferenceItem) return referenceProblem(value).empty();
  if (item == ReturnItem) return value == "original" || value == "amended";
  if (item == T4sItem) return digits(value);
  const std::size_t point = value.find('.');
  return point != std::string_view::npos && digits(value.substr(0, point)) &&
         value.size() == point + 3 && digits(value.substr(point + 1));
}

// The most of a damaged note's text that a message shows.
inline constexpr std::size_t NoteShown = 40;

// The record of the filed return of the run's drive is damaged: `what` says how.
[[noreturn]] void failFiled(const ReturnRun& run, const std::string& what) {
  throw FileServiceFailure("the record of the filed return " +
                           shownUtf8(filedPath(run).native()) + " is damaged (" + what + ")");
}

// The filed copy of the run's drive open for input in `filed`, and its note, checked as the T4
// file is; none when the drive has no record of a filed return. A record is put in place only
// whole, so an empty one is damaged, not missing; its note holds the items that `filed` writes,
// each once, and no other.
std::optional<FiledNote> openFiled(T4File& filed, const ReturnRun& run) {
  const std::string name = onDrive(run, T4File::FiledCopyName);
  if (!filed.isOnDrive(name)) {
    std::error_code error;
    if (fs::exists(filedPath(run), error)) failFiled(run, "it is empty");
    return std::nullopt;
  }
  filed.openForInput(name);
  FiledNote note = filed.filedNote();
  std::vector<std::string> items(
      {std::string(FiledOnItem), std::string(ReferenceItem), std::string(ReturnItem),
       std::string(T4sItem)});
  for (const Field field : SummedFields)
    items.push_back(std::string(TotalItem) + std::string(fieldName(field)));
  for (const std::string& item : items)
    if (itemOf(note, item).empty()) failFiled(run, "its note of the filing has no " + item);
  for (const auto& [item, value] : note) {
    if (std::find(items.begin(), items.end(), item) == items.end())
      failFiled(run, "its note of the filing holds \"" + shownUtf8(item, NoteShown) +
                         "\", which no filing records");
    if (!isNoteValue(item, value))
      failFiled(run, "its note of the filing has \"" + shownUtf8(value, NoteShown) + "\" for " +
                         item);
  }
  // Its T4s are those its note counts; the walk then starts again from the first.
  T4InformationRecord record;
  std::uint64_t count = 0;
  for (; filed.readNext(record.all()).ok(); ++count)
    if (count % SignalCheckEvery == 0) InterruptGuard::throwIfCaught();
  if (std::to_string(count) != itemOf(note, T4sItem))
    failFiled(run, "it holds " + countOf(count, "T4", "T4s") + ", its note of the filing says \"" +
                       shownUtf8(itemOf(note, T4sItem)) + "\"");
  filed.start(std::string(T4KeyLength, ' '));
  return note;
}

// "the return filed on 1993-02-20 (reference R)", or "the amended return ...".
std::string filedReturn(const FiledNote& note) {
  return std::string(itemOf(note, ReturnItem) == "amended" ? "the amended return" : "the return") +
         " filed on " + itemOf(note, FiledOnItem) + " (reference " + itemOf(note, ReferenceItem) +
         ")";
}

std::string noRecordOfFiling(const ReturnRun& run) {
  return std::string("drive ") + run.drive + " has no record of a filed return (" +
         onDrive(run, T4File::FiledCopyName) +
         "): once the return is filed, record it with `" + std::string(Program) + " filed --drive " +
         run.drive + "`";
}

// How a T4 stands against the record of the filed return.
enum class Standing { Unchanged, Changed, Deleted, Added };

// Walks the filed copy open in `filed` and the T4 file open in `file` together in KEY order:
// `each` is given each KEY's standing, its filed record and its current one (the one it lacks
// is left as it was). A slip is the employee's whose SIN it carries: a T4 under a KEY filed
// whose SIN is not the one filed (one deleted and another added under its KEY) is another
// employee's, so the slip filed is deleted, to be cancelled, and this one added, an original.
template <class Each>
void walkChanges(IndexedFile& filed, IndexedFile& file, Each each) {
  T4InformationRecord was;
  T4InformationRecord now;
  bool wasThere = filed.readNext(was.all()).ok();
  bool nowThere = file.readNext(now.all()).ok();
  for (long n = 1; wasThere || nowThere; ++n) {
    const auto wasKey = was.get(t4_record::Key);
    const auto nowKey = now.get(t4_record::Key);
    const bool stepFiled = wasThere && (!nowThere || wasKey <= nowKey);
    const bool stepNow = nowThere && (!wasThere || nowKey <= wasKey);
    if (stepFiled && stepNow && was.get(t4_record::Sin) == now.get(t4_record::Sin)) {
      each(was == now ? Standing::Unchanged : Standing::Changed, was, now);
    } else {
      if (stepFiled) each(Standing::Deleted, was, now);
      if (stepNow) each(Standing::Added, was, now);
    }
    if (stepFiled) wasThere = filed.readNext(was.all()).ok();
    if (stepNow) nowThere = file.readNext(now.all()).ok();
    if (n % SignalCheckEvery == 0) InterruptGuard::throwIfCaught();
  }
}

// The counts of each standing.
struct ChangeCounts {
  std::size_t added = 0, deleted = 0, changed = 0;
  std::uint64_t filed = 0;
  void count(Standing standing) {
    added += standing == Standing::Added;
    deleted += standing == Standing::Deleted;
    changed += standing == Standing::Changed;
    filed += standing != Standing::Added;
  }
  std::size_t any() const { return added + deleted + changed; }
  // "1 added, 1 deleted, 1 changed, of 25 T4s filed"
  std::string text() const {
    return std::to_string(added) + " added, " + std::to_string(deleted) + " deleted, " +
           std::to_string(changed) + " changed, of " + countOf(filed, "T4", "T4s") + " filed";
  }
};

// Where a T4 of `standing` goes in a return of the changes, the amended one or, `additional`,
// the additional one: the slip it gets there, if any, and whether that return's summary counts
// it. The amended return carries an amended slip of each T4 changed and a cancelled slip, of
// the data filed, of each T4 deleted, and its summary counts the return as it now stands, the
// added T4s left out; the additional return is the added T4s alone, originals.
struct InReturn {
  std::optional<ReportType> slip;
  bool counted = false;
};

InReturn inReturn(Standing standing, bool additional) {
  if (additional)
    return standing == Standing::Added ? InReturn{ReportType::Original, true} : InReturn{};
  switch (standing) {
    case Standing::Changed:
      return {ReportType::Amended, true};
    case Standing::Deleted:
      return {ReportType::Cancelled, false};
    case Standing::Unchanged:
      return {std::nullopt, true};
    case Standing::Added:
      break;
  }
  return {};
}

// The T4s that a return of the changes carries.
std::size_t carried(const ChangeCounts& counts, bool additional) {
  return additional ? counts.added : counts.changed + counts.deleted;
}

// The filed copy and the T4 file of the run's drive open for input, and the note of the
// filing; none when the drive has no record of a filed return, which is said as `what` refused.
std::optional<FiledNote> openChanges(T4File& filed, T4File& file,
                                     const ReturnRun& run, const char* what) {
  std::optional<FiledNote> note = openFiled(filed, run);
  if (!note) {
    tell(std::string(what) + ": " + noRecordOfFiling(run));
    return std::nullopt;
  }
  openT4File(file, run);
  return note;
}

// A return of the changes that carries no T4 (none of `key` when it is given) is not made: said
// as `what` refused, with what `changes` shows and what was not done.
int refuseNoChanges(const char* what, bool additional, const FiledNote& note,
                    const ChangeCounts& counts, const std::string& key, const char* notDone) {
  tell(std::string(what) + ": no T4 " + (key.empty() ? "" : "with KEY " + key + " ") +
       (additional ? "added" : "changed or deleted") + " since " + filedReturn(note) + " (`" +
       std::string(Program) + " changes` shows " + counts.text() + "): " + notDone);
  return exit_status::Rejected;
}

// The counts of the changes, and the figures of the summary of a return of them over the T4s
// it counts, each checked as the error check report checks it.
struct ChangesFigures {
  ChangeCounts counts;
  SummaryFigures figures;
  std::uint64_t slips = 0;  // those of the T4s counted
};

// The figures of the return of the changes, from one walk of the filed copy and the T4 file:
// `each` is given every KEY's standing, its records and, for a T4 the summary counts, its
// verdict (nullptr for the others).
template <class Each>
ChangesFigures figuresOfChanges(IndexedFile& filed, IndexedFile& file,
                                bool additional, Each each) {
  ChangesFigures changes;
  T4Checker checker;
  walkChanges(filed, file, [&](Standing standing, const auto& was, const auto& now) {
    changes.counts.count(standing);
    if (!inReturn(standing, additional).counted) return each(standing, was, now, nullptr);
    const T4Verdict verdict = checker.check(now);
    changes.figures.add(checker, verdict);
    changes.slips += slipsOf(now);
    each(standing, was, now, &verdict);
  });
  InterruptGuard::throwIfCaught();
  return changes;
}

// The copies of the T4s that a return of the changes carries, planned from one walk of the
// filed copy and the T4 file: for the amended return, the copy of each changed T4 marked
// AMENDED, of its data now, and of each deleted one CANCELLED, of its data as filed; for the
// additional one, of each added T4, marked ADDITIONAL. Each is named as its original copy would
// be now (or, cancelled, as it was when filed), with its mark.
CopyPlan planMarkedCopies(IndexedFile& filed, IndexedFile& file, bool additional,
                          const std::optional<std::string>& wanted, ChangeCounts& counts) {
  CopyPlan plan;
  T4Checker checker;
  CopyNames names;
  CopyNames filedNames;
  walkChanges(filed, file, [&](Standing standing, const auto& was, const auto& now) {
    counts.count(standing);
    const bool deleted = standing == Standing::Deleted;
    std::string name;
    if (!deleted) name = names.next(now.get(t4_record::Key), now.get(t4_record::Surname));
    if (standing != Standing::Added) {
      std::string filedName = filedNames.next(was.get(t4_record::Key), was.get(t4_record::Surname));
      if (deleted) name = std::move(filedName);
    }
    const T4InformationRecord& record = deleted ? was : now;
    const std::string key(record.get(t4_record::Key));
    if (!inReturn(standing, additional).slip || (wanted && key != *wanted)) return;
    const CopyMark mark =
        additional ? CopyMark::Additional : (deleted ? CopyMark::Cancelled : CopyMark::Amended);
    plan.add({key, markedName(name, mark), checker.check(record),
              shownCp437(trimmedRight(record.get(t4_record::Surname))), record, mark});
  });
  InterruptGuard::throwIfCaught();
  return plan;
}

// What the closing line says of the copies of a return of the changes: ", 1 marked AMENDED and
// 1 CANCELLED, of the T4s changed or deleted since the return filed on ...".
std::string markedCopies(const CopyPlan& plan, bool additional, const FiledNote& note) {
  std::vector<std::string> marks;
  for (const CopyMark mark : {CopyMark::Amended, CopyMark::Cancelled, CopyMark::Additional}) {
    const auto count = std::count_if(plan.copies.begin(), plan.copies.end(),
                                     [&](const PlannedCopy& t4) { return t4.mark == mark; });
    if (count != 0)
      marks.push_back(std::to_string(count) + (marks.empty() ? " marked " : " ") +
                      std::string(markText(mark)));
  }
  if (marks.empty()) return "";
  return ", " + listed(marks) + ", of the T4s " + (additional ? "added" : "changed or deleted") +
         " since " + filedReturn(note);
}

}  // namespace

int keepEmployerDetails(const ReturnRun& run) {
  const fs::path path = detailsPath(run);
  bool anyGiven = run.addressGiven;
  for (const DetailDef& def : DetailDefs) anyGiven = anyGiven || run.given.has(def.detail);
  if (!anyGiven) {
    const std::optional<EmployerDetails> kept = readDetailsFile(path);
    if (!kept) {
      say(run, std::string("Drive ") + run.drive + " has no employer's details yet (" +
                   path.string() +
                   " keeps them): give them with `" + std::string(Program) + " employer --drive " +
                   run.drive +
                   " --name TEXT --address TEXT --account TEXT`, and "
                   "--province, --contact, --phone or --uic-rate R as needed.");
      return exit_status::Done;
    }
    showDetails(run, *kept, path);
    return exit_status::Done;
  }
  const EmployerDetails details = detailsOf(run);
  writeDetailsFile(path, details, run.drive);
  showDetails(run, details, path);
  return exit_status::Done;
}

int printSummary(const ReturnRun& run, LineDevice& printer) {
  const EmployerDetails employer = neededDetails(run, "The summary needs");
  if (const std::optional<fs::path> file = printerTargetFile(run.printer))
    files::placeOutput(*file, "the printer output", files::OutputRules{run.drives});
  SummaryFigures figures;
  std::optional<FiledNote> note;  // of the return that the amended summary amends
  {
    const std::unique_ptr<T4File> t4File = run.t4Files->t4File();
    T4File& file = *t4File;
    if (run.amended) {
      // The summary of the amended return: the return as it now stands, the added T4s left out.
      const char* what = "summary --amended";
      const std::unique_ptr<T4File> filedCopy = run.t4Files->t4File();
      T4File& filed = *filedCopy;
      note = openChanges(filed, file, run, what);
      if (!note) return exit_status::BadUsage;
      const ChangesFigures changes =
          figuresOfChanges(filed, file, false, [](Standing, const auto&, const auto&, auto) {});
      if (carried(changes.counts, false) == 0)
        return refuseNoChanges(what, false, *note, changes.counts, "", "no summary printed");
      figures = changes.figures;
      filed.close();
    } else {
      openT4File(file, run);
      figures = checkedFigures(file, [](const auto&, const auto&) {});
    }
    file.close();
  }
  InterruptGuard::throwIfCaught();
  printPage(printer, summaryPage(figures, employer, run.remitted, run.amended));
  const ReturnLines lines = returnLines(figures, employer.uicRate(), run.remitted);
  std::string balance = "difference " + plainAmount(lines.difference, 2);
  say(run, std::string("printed the ") + (note ? "amended " : "") + "T4 Summary of drive " +
               run.drive + " (" + countOf(figures.slips, "T4", "T4s") + ", " + balance + ") to " +
               run.printer +
               (note ? ": the return as it now stands, without the T4s added since " +
                           filedReturn(*note)
                     : ""));
  for (const std::string& key : figures.uncounted)
    tell(shownKey(key) + ": " + NoSurname + ": not counted in the summary; " + GiveASurname);
  if (figures.serious != 0)
    tell(countOf(figures.serious, "T4 has", "T4s have") +
         " serious errors: the summary says that it is not ready to be filed");
  return exit_status::Done;
}

int makeCopies(const ReturnRun& run) {
  const EmployerDetails employer = neededDetails(run, "The copies need");
  const std::optional<std::string> wanted =
      run.key ? std::optional<std::string>(storedKey(*run.key)) : std::nullopt;
  // With --amended or --additional, the copies of a return of the changes since filing.
  const bool marked = run.amended || run.additional;
  const char* what = run.additional ? "copies --additional" : "copies --amended";
  std::optional<FiledNote> note;
  ChangeCounts counts;
  CopyPlan plan;
  {
    const std::unique_ptr<T4File> t4File = run.t4Files->t4File();
    T4File& file = *t4File;
    if (marked) {
      const std::unique_ptr<T4File> filedCopy = run.t4Files->t4File();
      T4File& filed = *filedCopy;
      note = openChanges(filed, file, run, what);
      if (!note) return exit_status::BadUsage;
      plan = planMarkedCopies(filed, file, run.additional, wanted, counts);
      filed.close();
    } else {
      openT4File(file, run);
      plan = planCopies(file, wanted);
    }
    file.close();
  }

  // What gets no copy is said first; a T4 asked for alone that gets none makes nothing.
  if (note && plan.asked == 0)
    return refuseNoChanges(what, run.additional, *note, counts,
                           wanted ? shownText(*run.key) : "", "no employee copy made");
  if (wanted && plan.asked == 0) {
    tell("there is no T4 with KEY " + shownText(*run.key) + " on drive " + run.drive);
    return exit_status::Rejected;
  }
  for (const PlannedCopy& t4 : plan.refused) reportSerious(t4);
  if (wanted && plan.copies.empty()) return exit_status::Rejected;

  ReturnRun told = run;  // where what was done is said
  std::string closing;
  std::size_t removed = 0;
  if (run.oneFile) {
    // A file of copies written to standard output (a pipe to a printer) leaves it to them: what
    // was done is said on standard error.
    const files::OutputPlace place = placeOneFile(run);
    if (place.way == files::OutputWay::Inherited && place.descriptor == STDOUT_FILENO)
      told.report = stderr;
    const std::size_t pages = makeOneFile(run, plan, employer);
    closing = pages == 0 ? "made no employee copy, so " + run.oneFile->string() + " was not written"
                         : "made " + countOf(pages, "employee copy", "employee copies") + " in " +
                               run.oneFile->string() + ", one page each";
  } else {
    removed = makeInFolder(run, plan, employer, !wanted);
    closing = "made " + countOf(plan.copies.size(), "employee copy", "employee copies") +
              " in " + run.out->string();
  }
  if (note) closing += markedCopies(plan, run.additional, *note);
  if (removed != 0)
    closing += "; removed " + countOf(removed, "earlier copy", "earlier copies") +
               " of T4s that got none this time";
  if (!plan.refused.empty())
    closing += "; " + countOf(plan.refused.size(), "T4 has", "T4s have") +
               " serious errors and no copy";
  say(told, closing);
  tellMinorFindings(told, plan);
  return plan.refused.empty() ? exit_status::Done : exit_status::Rejected;
}

namespace {

// Today's date in the local time, written by strftime's `format`.
std::string today(const char* format) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

// The reference of a submission made today: its date, YYYYMMDD.
std::string referenceOfToday() { return today("%Y%m%d"); }

// The checks of the electronic return on every T4 of the open `file` and on their totals, each
// finding added to `findings` and the serious ones counted in `serious`.
SummaryFigures returnChecked(IndexedFile& file, const ReturnRun& run, Amount uicRate,
                             std::vector<Finding>& findings, std::size_t& serious) {
  const SummaryFigures figures =
      checkedFigures(file, [&](const T4InformationRecord& record, const T4Verdict& verdict) {
        findingsOfSlip(record, verdict, findings);
      });
  InterruptGuard::throwIfCaught();
  if (figures.slips == 0)
    findings.push_back({true, "drive " + std::string(1, run.drive), "no T4 to file"});
  findingsOfTotals(figures, uicRate, findings);
  serious = static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.serious; }));
  return figures;
}

// Every finding on standard error, a line each: a drive can have a note for each of its T4s.
void listFindings(const std::vector<Finding>& findings) {
  std::vector<std::string> lines;
  lines.reserve(findings.size());
  for (const Finding& finding : findings)
    lines.push_back(std::string(finding.serious ? "serious: " : "note: ") + finding.about + ": " +
                    finding.what);
  tools::tellEach(Program, lines);
}

}  // namespace

int writeXmlReturn(const ReturnRun& run) {
  const EmployerDetails employer = detailsOf(run);
  const bool madeReference = !run.reference;
  std::vector<Finding> findings;
  const Filer filer = filerOf(employer, run.reference.value_or(referenceOfToday()), findings);
  const files::OutputRules rules{run.drives};
  files::placeOutput(*run.out, "the XML return", rules);
  const std::unique_ptr<T4File> t4File = run.t4Files->t4File();
  T4File& file = *t4File;
  openT4File(file, run);

  // The checks first: nothing is written while one of them is serious.
  std::size_t serious = 0;
  const SummaryFigures figures = returnChecked(file, run, employer.uicRate(), findings, serious);
  const auto refuse = [&](std::size_t count) {
    listFindings(findings);
    tell(countOf(count, "serious finding", "serious findings") + ": no XML return written");
    return exit_status::Rejected;
  };
  if (serious != 0) {
    file.close();
    return refuse(serious);
  }

  std::uint64_t slips = 0;
  {
    files::OutputFile out(*run.out, "the XML return", rules);
    try {
      SubmissionWriter writer(out, filer);
      writer.begin();
      file.start(std::string(T4KeyLength, ' '));
      T4InformationRecord record;
      std::uint64_t read = 0;
      for (; file.readNext(record.all()).ok(); ++read) {
        writer.slip(record);
        if (read % SignalCheckEvery == 0) InterruptGuard::throwIfCaught();
      }
      if (read != figures.slips)
        throw FileServiceFailure("T4 information file " + t4FileName(run) +
                                 " changed while it was open for input");
      writer.finish(figures, employer.uicRate());
      slips = writer.slips();
    } catch (const SubmissionTooLarge& tooLarge) {
      findings.push_back({true, "the submission", tooLarge.what()});
      file.close();
      return refuse(1);
    }
    InterruptGuard::throwIfCaught();
    out.commit();
  }
  file.close();
  listFindings(findings);
  std::string closing = "wrote the T4 return of drive " + std::string(1, run.drive) + " to " +
                        run.out->string() + ": " + countOf(slips, "T4 slip", "T4 slips");
  if (slips != figures.slips) closing += " for " + countOf(figures.slips, "T4", "T4s");
  closing += " and the T4 Summary, submission reference " + filer.reference;
  if (madeReference) closing += " (made from the date; --reference ID gives another)";
  if (!findings.empty()) closing += "; " + countOf(findings.size(), "note", "notes") + " above";
  say(run, closing);
  return exit_status::Done;
}

namespace {

// Today's date, YYYY-MM-DD.
std::string dateOfToday() { return today("%Y-%m-%d"); }

}  // namespace

int recordFiled(const ReturnRun& run) {
  const fs::path copyPath = filedPath(run);
  std::optional<FiledNote> earlier;
  {
    const std::unique_ptr<T4File> filedCopy = run.t4Files->t4File();
  T4File& filed = *filedCopy;
    earlier = openFiled(filed, run);
  }
  if (earlier && !run.amended) {
    tell(std::string("drive ") + run.drive + " has a record of " + filedReturn(*earlier) + " in " +
         copyPath.string() + ": after an amended return, record it with `" +
         std::string(Program) + " filed --amended --drive " + run.drive + "`");
    return exit_status::BadUsage;
  }
  if (!earlier && run.amended) {
    tell("filed --amended: " + noRecordOfFiling(run));
    return exit_status::BadUsage;
  }

  const EmployerDetails employer = detailsOf(run);
  std::vector<Finding> findings;
  const Filer filer = filerOf(employer, run.reference.value_or(referenceOfToday()), findings);
  const std::unique_ptr<T4File> t4File = run.t4Files->t4File();
  T4File& file = *t4File;
  openT4File(file, run, true);  // the copy is made from its connection
  // The checks of the XML return: a return that it would refuse was not filed.
  std::size_t serious = 0;
  const SummaryFigures figures = returnChecked(file, run, employer.uicRate(), findings, serious);
  if (serious != 0) {
    file.close();
    listFindings(findings);
    tell(countOf(serious, "serious finding", "serious findings") +
         ": nothing recorded as filed (`" + std::string(Program) +
         " xml` writes no return of this drive)");
    return exit_status::Rejected;
  }

  FiledNote note = {{std::string(FiledOnItem), dateOfToday()},
                    {std::string(ReferenceItem), filer.reference},
                    {std::string(ReturnItem), run.amended ? "amended" : "original"},
                    {std::string(T4sItem), std::to_string(figures.slips)}};
  std::string totals;
  for (std::size_t k = 0; k < TotalCount; ++k) {
    const std::string name(fieldName(SummedFields[k]));
    const std::string amount = plainAmount(figures.totals[k], 2);
    note.emplace_back(std::string(TotalItem) + name, amount);
    totals += (k == 0 ? "" : ", ") + name + " " + amount;
  }
  InterruptGuard::throwIfCaught();
  file.copier()->makeFiledCopy(copyPath, note);
  file.close();
  say(run, std::string("recorded ") + (run.amended ? "the amended return" : "the return") +
               " of drive " + run.drive + " as filed in " + copyPath.string() + ": filed on " +
               itemOf(note, FiledOnItem) + ", reference " + filer.reference + ", " +
               countOf(figures.slips, "T4", "T4s") + "; totals " + totals +
               (earlier ? "; in place of " + filedReturn(*earlier) : ""));
  return exit_status::Done;
}

namespace {

// A field of the T4 record as `changes` shows it: an amount as its figure, a text trimmed, both
// quoted, with control characters escaped.
std::string shownField(const T4InformationRecord& record, const FieldDef& def, Field field) {
  const std::string_view bytes = record.get(field);
  if (def.kind == Kind::Amount && !allSpaces(bytes))
    return "\"" + plainAmount(readZoned(bytes, def.decimals), def.decimals) + "\"";
  return "\"" + shownCp437(trimmedRight(bytes)) + "\"";
}

std::string whoIs(const T4InformationRecord& record) {
  return shownCp437(trimmedRight(record.get(t4_record::Key))) + " " +
         shownCp437(trimmedRight(record.get(t4_record::Surname)));
}

// One line for each field that differs, "  GrossPay: filed "38450.00", now "39000.00"".
std::string changedFields(const T4InformationRecord& was, const T4InformationRecord& now) {
  std::string lines;
  std::size_t offset = 0;
  for (const FieldDef& def : T4InformationFields) {
    const Field field{offset, def.width, def.kind, def.decimals};
    offset += def.width;
    if (was.get(field) == now.get(field)) continue;
    lines += "  " + std::string(def.name) + ": filed " + shownField(was, def, field) + ", now " +
             shownField(now, def, field) + "\n";
  }
  return lines;
}

}  // namespace

int listChanges(const ReturnRun& run) {
  const std::unique_ptr<T4File> filedCopy = run.t4Files->t4File();
  T4File& filed = *filedCopy;
  const std::unique_ptr<T4File> t4File = run.t4Files->t4File();
  T4File& file = *t4File;
  const std::optional<FiledNote> note = openChanges(filed, file, run, "changes");
  if (!note) return exit_status::BadUsage;
  ChangeCounts counts;
  std::string lines;
  walkChanges(filed, file, [&](Standing standing, const auto& was, const auto& now) {
    counts.count(standing);
    if (standing == Standing::Deleted) lines += "deleted " + whoIs(was) + "\n";
    if (standing == Standing::Added) lines += "added " + whoIs(now) + "\n";
    if (standing == Standing::Changed)
      lines += "changed " + whoIs(now) + "\n" + changedFields(was, now);
    if (lines.size() >= 64 * 1024) {
      std::fputs(lines.c_str(), run.report);
      lines.clear();
    }
  });
  file.close();
  filed.close();
  InterruptGuard::throwIfCaught();
  std::fputs(lines.c_str(), run.report);
  say(run, counts.any() == 0 ? "nothing changed on drive " + std::string(1, run.drive) +
                                   " since " + filedReturn(*note)
                             : "since " + filedReturn(*note) + ": " + counts.text());
  return counts.any() == 0 ? exit_status::Done : exit_status::Changed;
}

int writeXmlChanges(const ReturnRun& run) {
  const bool additional = run.additional;
  const char* what = additional ? "xml --additional" : "xml --amended";
  const EmployerDetails employer = detailsOf(run);
  std::vector<Finding> findings;
  const Filer filer = filerOf(employer, run.reference.value_or(referenceOfToday()), findings);
  const files::OutputRules rules{run.drives};
  files::placeOutput(*run.out, "the XML return", rules);
  const std::unique_ptr<T4File> filedCopy = run.t4Files->t4File();
  T4File& filed = *filedCopy;
  const std::unique_ptr<T4File> t4File = run.t4Files->t4File();
  T4File& file = *t4File;
  const std::optional<FiledNote> note = openChanges(filed, file, run, what);
  if (!note) return exit_status::BadUsage;

  // The checks first, of the T4s the return is to carry, and the summary's figures over those
  // it counts.
  const ChangesFigures changes = figuresOfChanges(
      filed, file, additional,
      [&](Standing standing, const auto&, const auto& now, const T4Verdict* verdict) {
        if (verdict && standing != Standing::Unchanged) findingsOfSlip(now, *verdict, findings);
      });
  const ChangeCounts& counts = changes.counts;
  const SummaryFigures& figures = changes.figures;
  if (carried(counts, additional) == 0) {
    file.close();
    return refuseNoChanges(what, additional, *note, counts, "", "no XML return written");
  }
  findingsOfTotals(figures, employer.uicRate(), findings);
  const auto serious = static_cast<std::size_t>(
      std::count_if(findings.begin(), findings.end(), [](const Finding& f) { return f.serious; }));
  if (serious != 0) {
    file.close();
    listFindings(findings);
    tell(countOf(serious, "serious finding", "serious findings") + ": no XML return written");
    return exit_status::Rejected;
  }

  std::uint64_t slipsWritten = 0;
  {
    files::OutputFile out(*run.out, "the XML return", rules);
    SubmissionWriter writer(out, filer);
    writer.begin();
    filed.start(std::string(T4KeyLength, ' '));
    file.start(std::string(T4KeyLength, ' '));
    walkChanges(filed, file, [&](Standing standing, const auto& was, const auto& now) {
      if (const std::optional<ReportType> slip = inReturn(standing, additional).slip)
        writer.slip(*slip == ReportType::Cancelled ? was : now, *slip);
    });
    InterruptGuard::throwIfCaught();
    SummaryReport report;
    if (!additional) report = {ReportType::Amended, run.note, changes.slips};
    writer.finish(figures, employer.uicRate(), report);
    slipsWritten = writer.slips();
    out.commit();
  }
  file.close();
  filed.close();
  listFindings(findings);
  std::string closing = std::string("wrote the ") +
                        (additional ? "additional T4 return" : "amended T4 return") +
                        " of drive " + run.drive + " to " + run.out->string() + ": " +
                        countOf(slipsWritten, "T4 slip", "T4 slips");
  if (additional)
    closing += " of the " + countOf(counts.added, "T4", "T4s") + " added";
  else
    closing += " (" + std::to_string(counts.changed) + " amended, " +
               std::to_string(counts.deleted) + " cancelled)";
  closing += " since " + filedReturn(*note) + ", and the " +
             std::string(additional ? "" : "amended ") + "T4 Summary, submission reference " +
             filer.reference;
  if (!findings.empty()) closing += "; " + countOf(findings.size(), "note", "notes") + " above";
  say(run, closing);
  return exit_status::Done;
}

}  // namespace t4::employer_return
