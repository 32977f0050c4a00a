// The commands of t4slips-return over one drive: the employer's details, the T4 Summary, the
// employee copies and the return filed electronically.
#pragma once

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "common/amount.h"
#include "platform/line_device.h"
#include "platform/t4_files.h"
#include "return/employer_details.h"

namespace t4::employer_return {

// Details that a command needs and neither the file nor the command line gives: status 64.
class DetailsMissing : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ReturnRun {
  std::filesystem::path drives;              // the drives folder
  char drive = 'A';                          // upper case
  EmployerDetails given;                     // the details given on the command line, checked
  bool addressGiven = false;                 // --address given: it replaces every address line kept
  std::string printer;                       // summary: the printer target
  std::optional<Amount> remitted;            // summary: --remitted
  std::optional<std::filesystem::path> out;  // copies: the folder; xml: the file
  std::optional<std::string> reference;      // xml: the submission's reference
  std::optional<std::filesystem::path> oneFile;  // copies: one file of them all, instead
  std::optional<std::string> key;            // copies: one T4 only (as typed, UTF-8)
  bool replace = false;                      // copies: beside files it did not make
  // filed: the return recorded is an amended one; xml, copies, summary: the amendment
  bool amended = false;
  bool additional = false;  // xml, copies: the return of the T4s added since filing
  std::string note;         // xml --amended: the amendment's note
  std::FILE* report = stdout;                // what was done
  std::FILE* progress = nullptr;  // a terminal for the progress line, or none
  T4Files* t4Files = nullptr;     // the T4 files of the drives folder, made by main
};

// Each answers the exit status. A failure of the file service or of a file throws
// FileServiceFailure (OutputRefused for an output the output service does not write); a signal
// that ends the run, RunInterrupted; a details file that cannot be taken, DetailsFileRejected;
// missing details, DetailsMissing; a folder that may not be written, FolderRefused.
int keepEmployerDetails(const ReturnRun& run);
// With `amended`, the summary of the amended return (see writeXmlChanges).
int printSummary(const ReturnRun& run, LineDevice& printer);
// With `amended` or `additional`, the copies of the slips of the return of the changes since
// filing that writeXmlChanges writes.
int makeCopies(const ReturnRun& run);
int writeXmlReturn(const ReturnRun& run);
// Records the return of the drive as filed: a copy of its T4 file with the note of the filing.
int recordFiled(const ReturnRun& run);
// Lists each T4 added, deleted or changed since the return recorded as filed: 0 when nothing
// changed, 1 when something did.
int listChanges(const ReturnRun& run);
// The XML return of the changes since filing: with `amended`, an amended slip for each changed
// T4 and a cancelled one for each deleted T4, with the amended summary; with `additional`, an
// original return of the added T4s.
int writeXmlChanges(const ReturnRun& run);

}  // namespace t4::employer_return
