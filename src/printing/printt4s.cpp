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
    : platform_(platform),
      screener_(screener),
      T4FileName_(InitialT4FileName),
      slipWriter_(platform.printer, runTotals_) {}

void PRINTT4S::call() {
  startRun();
  screen("CS");
  settingsScreen();
  OpenPrinter printer(platform_.printer);
  printerPreparation();
  if (reply_ != 'Q') printFile();
  closingSummary();
  printer.close();
}

void PRINTT4S::startRun() {
  PreviousKey_.fillAll(' ');
  CurrentKey_.fillAll(' ');
  loopEnded_ = false;
  runTotals_.assign(InitialRunTotalsLine);
  totals_ = RunTotalAmounts{};
  reply_ = ' ';
}

void PRINTT4S::settingsScreen() {
  image_.fillAll(' ');
  placeTexts(image_, kSettingsScreen);
  image_.set(DriveLetterField, T4FileName_.get(DriveLetter));
  image_.fill(CompanyNameField, ' ');
  image_.fill(AccountNumberField, ' ');
  screen("DS");
  putMessage(PrintMessage::Settings);
  screen("DM");
  screen("AS");
  takeSettings();
  image_.fill(SettingsArea, ' ');
}

// The settings as typed; a drive letter other than a space replaces the file's drive.
void PRINTT4S::takeSettings() {
  settings_.set(Settings::CompanyName, image_.get(CompanyNameField));
  settings_.set(Settings::AccountNumber, image_.get(AccountNumberField));
  settings_.set(Settings::Province, image_.get(ProvinceField));
  const std::string_view drive = image_.get(DriveLetterField);
  if (drive != " ") T4FileName_.set(DriveLetter, drive);
}

void PRINTT4S::printerPreparation() {
  slipWriter_.writeSetupLine();
  putMessage(PrintMessage::LoadForms);
  replyDialogue();
  workingCopy_.fillAll(' ');
  workingCopy_.put(0, std::string_view(LineupPattern.data(), LineupPattern.size()));
  reply_ = ' ';
  putMessage(PrintMessage::AfterLineup);
  while (reply_ != 'Y' && reply_ != 'Q') {
    slipWriter_.printSlip(workingCopy_, settings_);
    replyDialogue();
  }
}

void PRINTT4S::printFile() {
  OpenForInput file(platform_.t4File, T4FileName_.view());
  printLoop();
  file.close();
}

// One slip per record in key order, until the end of the file or a key out of sequence.
void PRINTT4S::printLoop() {
  while (!loopEnded_) {
    readStep();
    if (loopEnded_) break;
    slipWriter_.printSlip(workingCopy_, settings_);
    addToTotals();
  }
}

void PRINTT4S::readStep() {
  PreviousKey_ = CurrentKey_;
  const FileStatus status = platform_.t4File.readNext(fileRecord_.all());
  if (status.ok()) workingCopy_.put(0, fileRecord_.get(T4::WorkingCopy));
  if (status.endOfFile()) {
    endLoop();
    return;
  }
  raiseCount(runTotals_, RunTotals::RecordsReadCount);
  CurrentKey_.assign(workingCopy_.get(T4::Key));
  // Character-code order: string_view compares its characters as unsigned.
  if (CurrentKey_.view() < PreviousKey_.view()) {
    sequenceError();
    endLoop();
  }
}

// The end marker goes into CurrentKey; the loop ends on the flag, so a record whose key
// happens to be five characters of code 127 still prints.
void PRINTT4S::endLoop() {
  CurrentKey_.assign(EndMarker);
  loopEnded_ = true;
}

void PRINTT4S::sequenceError() {
  putMessage(PrintMessage::OutOfSequence, PrintMessage::OutOfSequenceIndent);
  image_.set(PreviousKeyRow, std::string(PreviousKeyLabel) + std::string(PreviousKey_.view()));
  image_.set(CurrentKeyRow, std::string(CurrentKeyLabel) + std::string(CurrentKey_.view()));
  image_.set(RunTotalsRow, FileNameMark);
  image_.set(RunTotalsRow, runTotals_.view());
  screen("DS");
  screen("AM");
}

void PRINTT4S::addToTotals() {
  totals_.add(workingCopy_);
}

void PRINTT4S::closingSummary() {
  slipWriter_.writeResetLine(totals_.uicInsurableTotal());
  totals_.editInto(runTotals_);
  slipWriter_.writeSummaryLine();
}

// The reply is emptied in the image first, so the message line never shows the last one.
void PRINTT4S::replyDialogue() {
  reply_ = ' ';
  image_.fill(ReplyField, ' ');
  screen("DM");
  screen("AM");
  reply_ = upperReply(image_[ReplyField.offset]);
}

void PRINTT4S::putMessage(std::string_view text, std::size_t indent) {
  image_.fill(MessageRow, ' ');
  image_.put(MessageRow.offset + indent, text);
}

void PRINTT4S::screen(std::string_view operation) {
  screener_.call(makeRequest(operation, PrintScreenName), image_);
}

}  // namespace t4
