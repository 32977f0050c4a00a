// undo: the T4 file of a drive put back as it was before the last import.
//
// The import kept the T4 file as it was in X:T4INFMTN.BAK, with a digest of the T4s it left
// (t4_file_copier.h). Undo opens the T4 file for update, as stage 1 does, so that no other run has it
// while it is compared and put back; it puts the kept T4s back only while the file holds what
// the import left. A change since (a T4 typed on stage 1, another import not kept, any run that
// wrote the file) is found by the digest, and the undo refused, for it would lose that change.
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <string>

#include "csv/csv_commands.h"
#include "platform/failures.h"
#include "platform/t4_files.h"
#include "tools/counts.h"

namespace t4::csv {
namespace {

constexpr std::string_view KeptExtension = "BAK";

std::string countOf(long count) {
  return tools::countOf(count, "T4", "T4s");
}

void say(const CsvRun& run, const std::string& line) {
  std::fprintf(run.report, "%s\n", line.c_str());
  if (std::fflush(run.report) != 0) throw FileServiceFailure("cannot write the report");
}

}  // namespace

std::string keptCopyName(char drive) {
  std::string name = t4FileName(drive);
  return name.replace(name.size() - KeptExtension.size(), KeptExtension.size(), KeptExtension);
}

std::string localTimeNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
  return text;
}

int undoImport(const CsvRun& run) {
  T4Files& files = *run.t4Files;
  const std::string name = t4FileName(run.drive);
  const std::filesystem::path copy = files.pathFor(keptCopyName(run.drive));
  const std::string drive(1, run.drive);
  const std::unique_ptr<T4File> t4File = files.t4File();
  T4File& file = *t4File;
  if (!file.isOnDrive(name))
    throw FileServiceFailure("There is no T4 information file " + files.pathFor(name).string() +
                             " on drive " + drive);
  file.openForUpdate(name);
  const std::unique_ptr<T4FileCopier> copier = file.copier();
  const std::optional<KeptCopyNote> note = copier->keptCopyNote(copy);
  if (!note) {
    say(run, "nothing undone: drive " + drive + " has no import to undo (no " +
                 keptCopyName(run.drive) + ")");
    return exit_status::Rejected;
  }
  const std::string import = "the import of " + note->importedAt;
  const std::string now = copier->contentDigest();
  if (now == note->digestBefore) {
    say(run, "nothing to undo: drive " + drive + " holds the " + countOf(note->t4s) +
                 " it held before " + import);
    return exit_status::Done;
  }
  if (now != note->digestAfter) {
    say(run, "nothing undone: the T4 file of drive " + drive + " was changed after " + import +
                 " (on the entry screen or by another run), and undoing it would lose that "
                 "change");
    return exit_status::Rejected;
  }
  say(run, "undo " + import + ": drive " + drive + " goes back to the " + countOf(note->t4s) +
               " it held before it");
  copier->restoreKeptCopy(copy);
  file.close();
  say(run, "undone: drive " + drive + " holds the " + countOf(note->t4s) + " it held before " +
               import);
  return exit_status::Done;
}

}  // namespace t4::csv
