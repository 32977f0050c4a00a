#include "printing/printt4s.h"

#include <cctype>

namespace t4 {

namespace {

// Holds the printer open for one run; a failure or a signal further on abandons the printing
// on the way out, so the device keeps what it can without taking it for a finished run.
class OpenPrinter {
 public:
  explicit OpenPrinter(LineDevice& printer) : printer_(printer) { printer_.open(); }
  ~OpenPrinter() {
    if (open_) printer_.abandon();
  }
  OpenPrinter(const OpenPrinter&) = delete;
  OpenPrinter& operator=(const OpenPrinter&) = delete;
  void close() {
    open_ = false;
    printer_.close();
  }

 private:
  LineDevice& printer_;
  bool open_ = true;
};

// Holds the T4 information file open for input during the print loop.
class OpenForInput {
 public:
  OpenForInput(IndexedFile& file, std::string_view name) : file_(file) { file_.openForInput(name); }
  ~OpenForInput() {
    if (open_) try {
        file_.close();
      } catch (...) {  // the failure that ended the run is the one reported
      }
  }
  OpenForInput(const OpenForInput&) = delete;
  OpenForInput& operator=(const OpenForInput&) = delete;
  void close() {
    open_ = false;
    file_.close();
  }

 private:
  IndexedFile& file_;
  bool open_ = true;
};

char upperReply(char reply) {
  return reply == 'y' ? 'Y' : reply == 'q' ? 'Q' : reply;
}

}  // namespace

PRINTT4S::PRINTT4S(Platform& platform, SCREENER& screener)
    : platform_(platform), screener_(screener), writer_(platform.printer, RunTotalsLine) {}

void PRINTT4S::call() {
  startRun();
  screen("CS");
  settingsScreen();
  OpenPrinter printer(platform_.printer);
  printerPreparation();
  platform_.printer.name(reply_ == 'Q' ? PrintingKind::Lineup : PrintingKind::SlipRun);
  if (reply_ != 'Q') printFile();
  closingSummary();
  printer.close();
}

void PRINTT4S::startRun() {
  PreviousKey.fillAll(' ');
  CurrentKey.fillAll(' ');
  loopEnded_ = false;
  RunTotalsLine.assign(InitialRunTotalsLine);
  totals_ = RunTotalAmounts{};
  reply_ = ' ';
}

void PRINTT4S::settingsScreen() {
  screen_.fillAll(' ');
  placeTexts(screen_, SettingsScreen);
  screen_.set(DriveLetterField, T4FileName.get(t4_file_name::DriveLetter));
  screen_.fill(CompanyNameField, ' ');
  screen_.fill(AccountNumberField, ' ');
  screen("DS");
  putMessage(print_message::Settings);
  screen("DM");
  screen("AS");
  takeSettings();
  screen_.fill(SettingsArea, ' ');
}

// The settings as typed; a drive letter other than a space replaces the file's drive.
void PRINTT4S::takeSettings() {
  settings_.set(settings::CompanyName, screen_.get(CompanyNameField));
  settings_.set(settings::AccountNumber, screen_.get(AccountNumberField));
  settings_.set(settings::Province, screen_.get(ProvinceField));
  const std::string_view drive = screen_.get(DriveLetterField);
  if (drive != " ") T4FileName.set(t4_file_name::DriveLetter, drive);
}

void PRINTT4S::printerPreparation() {
  writer_.writeSetupLine();
  putMessage(print_message::LoadForms);
  replyDialogue();
  workingCopy_.fillAll(' ');
  workingCopy_.put(0, std::string_view(LineupPattern.data(), LineupPattern.size()));
  reply_ = ' ';
  putMessage(print_message::AfterLineup);
  while (reply_ != 'Y' && reply_ != 'Q') {
    writer_.printSlip(workingCopy_, settings_);
    replyDialogue();
  }
}

void PRINTT4S::printFile() {
  OpenForInput file(platform_.t4File, T4FileName.view());
  printLoop();
  file.close();
}

// One slip per record in key order, until the end of the file or a key out of sequence.
void PRINTT4S::printLoop() {
  while (!loopEnded_) {
    readStep();
    if (loopEnded_) break;
    writer_.printSlip(workingCopy_, settings_);
    addToTotals();
  }
}

void PRINTT4S::readStep() {
  PreviousKey = CurrentKey;
  const FileStatus status = platform_.t4File.readNext(fileRecord_.all());
  if (status.ok()) workingCopy_.put(0, fileRecord_.get(t4_record::WorkingCopy));
  if (status.endOfFile()) {
    endLoop();
    return;
  }
  raiseCount(RunTotalsLine, run_totals::RecordsReadCount);
  CurrentKey.assign(workingCopy_.get(t4_record::Key));
  // Character-code order: string_view compares its characters as unsigned.
  if (CurrentKey.view() < PreviousKey.view()) {
    sequenceError();
    endLoop();
  }
}

// The end marker goes into CurrentKey; the loop ends on the flag, so a record whose key
// happens to be five characters of code 127 still prints.
void PRINTT4S::endLoop() {
  CurrentKey.assign(EndMarker);
  loopEnded_ = true;
}

void PRINTT4S::sequenceError() {
  putMessage(print_message::OutOfSequence, print_message::OutOfSequenceIndent);
  screen_.set(PreviousKeyRow, std::string(PreviousKeyLabel) + std::string(PreviousKey.view()));
  screen_.set(CurrentKeyRow, std::string(CurrentKeyLabel) + std::string(CurrentKey.view()));
  screen_.set(RunTotalsRow, FileNameMark);
  screen_.set(RunTotalsRow, RunTotalsLine.view());
  screen("DS");
  screen("AM");
}

void PRINTT4S::addToTotals() {
  totals_.add(workingCopy_);
}

void PRINTT4S::closingSummary() {
  writer_.writeResetLine(totals_.uicInsurableTotal());
  totals_.editInto(RunTotalsLine);
  writer_.writeSummaryLine();
}

// The reply is emptied in the image first, so the message line never shows the last one.
void PRINTT4S::replyDialogue() {
  reply_ = ' ';
  screen_.fill(ReplyField, ' ');
  screen("DM");
  screen("AM");
  reply_ = upperReply(screen_[ReplyField.offset]);
}

void PRINTT4S::putMessage(std::string_view text, std::size_t indent) {
  screen_.fill(MessageRow, ' ');
  screen_.put(MessageRow.offset + indent, text);
}

void PRINTT4S::screen(std::string_view operation) {
  screener_.call(makeRequest(operation, PrintScreenName), screen_);
}

}  // namespace t4
