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
    : platform_(platform), screener_(screener), Writer(platform.printer, RunTotalsLine) {}

void PRINTT4S::call() {
  StartRun();
  screen("CS");
  SettingsScreen();
  OpenPrinter printer(platform_.printer);
  PrinterPreparation();
  platform_.printer.name(Reply == 'Q' ? PrintingKind::Lineup : PrintingKind::SlipRun);
  if (Reply != 'Q') PrintFile();
  ClosingSummary();
  printer.close();
}

void PRINTT4S::StartRun() {
  PreviousKey.fillAll(' ');
  CurrentKey.fillAll(' ');
  LoopEnded = false;
  RunTotalsLine.assign(InitialRunTotalsLine);
  Totals = RunTotalAmounts{};
  Reply = ' ';
}

void PRINTT4S::SettingsScreen() {
  Screen.fillAll(' ');
  placeTexts(Screen, kSettingsScreen);
  Screen.set(DriveLetterField, T4FileName.get(T4Name::DriveLetter));
  Screen.fill(CompanyNameField, ' ');
  Screen.fill(AccountNumberField, ' ');
  screen("DS");
  putMessage(PrintMessage::Settings);
  screen("DM");
  screen("AS");
  TakeSettings();
  Screen.fill(SettingsArea, ' ');
}

// The settings as typed; a drive letter other than a space replaces the file's drive.
void PRINTT4S::TakeSettings() {
  Settings.set(Settings::CompanyName, Screen.get(CompanyNameField));
  Settings.set(Settings::AccountNumber, Screen.get(AccountNumberField));
  Settings.set(Settings::Province, Screen.get(ProvinceField));
  const std::string_view drive = Screen.get(DriveLetterField);
  if (drive != " ") T4FileName.set(T4Name::DriveLetter, drive);
}

void PRINTT4S::PrinterPreparation() {
  Writer.writeSetupLine();
  putMessage(PrintMessage::LoadForms);
  ReplyDialogue();
  WorkingCopy.fillAll(' ');
  WorkingCopy.put(0, std::string_view(LineupPattern.data(), LineupPattern.size()));
  Reply = ' ';
  putMessage(PrintMessage::AfterLineup);
  while (Reply != 'Y' && Reply != 'Q') {
    Writer.printSlip(WorkingCopy, Settings);
    ReplyDialogue();
  }
}

void PRINTT4S::PrintFile() {
  OpenForInput file(platform_.t4File, T4FileName.view());
  PrintLoop();
  file.close();
}

// One slip per record in key order, until the end of the file or a key out of sequence.
void PRINTT4S::PrintLoop() {
  while (!LoopEnded) {
    ReadStep();
    if (LoopEnded) break;
    Writer.printSlip(WorkingCopy, Settings);
    AddToTotals();
  }
}

void PRINTT4S::ReadStep() {
  PreviousKey = CurrentKey;
  const FileStatus status = platform_.t4File.readNext(FileRecord.all());
  if (status.ok()) WorkingCopy.put(0, FileRecord.get(T4::WorkingCopy));
  if (status.endOfFile()) {
    endLoop();
    return;
  }
  raiseCount(RunTotalsLine, RunTotals::RecordsReadCount);
  CurrentKey.assign(WorkingCopy.get(T4::Key));
  // Character-code order: string_view compares its characters as unsigned.
  if (CurrentKey.view() < PreviousKey.view()) {
    SequenceError();
    endLoop();
  }
}

// The end marker goes into CurrentKey; the loop ends on the flag, so a record whose key
// happens to be five characters of code 127 still prints.
void PRINTT4S::endLoop() {
  CurrentKey.assign(EndMarker);
  LoopEnded = true;
}

void PRINTT4S::SequenceError() {
  putMessage(PrintMessage::OutOfSequence, PrintMessage::OutOfSequenceIndent);
  Screen.set(PreviousKeyRow, std::string(PreviousKeyLabel) + std::string(PreviousKey.view()));
  Screen.set(CurrentKeyRow, std::string(CurrentKeyLabel) + std::string(CurrentKey.view()));
  Screen.set(RunTotalsRow, FileNameMark);
  Screen.set(RunTotalsRow, RunTotalsLine.view());
  screen("DS");
  screen("AM");
}

void PRINTT4S::AddToTotals() {
  Totals.add(WorkingCopy);
}

void PRINTT4S::ClosingSummary() {
  Writer.writeResetLine(Totals.uicInsurableTotal());
  Totals.editInto(RunTotalsLine);
  Writer.writeSummaryLine();
}

// The reply is emptied in the image first, so the message line never shows the last one.
void PRINTT4S::ReplyDialogue() {
  Reply = ' ';
  Screen.fill(ReplyField, ' ');
  screen("DM");
  screen("AM");
  Reply = upperReply(Screen[ReplyField.offset]);
}

void PRINTT4S::putMessage(std::string_view text, std::size_t indent) {
  Screen.fill(MessageRow, ' ');
  Screen.put(MessageRow.offset + indent, text);
}

void PRINTT4S::screen(std::string_view operation) {
  screener_.call(makeRequest(operation, PrintScreenName), Screen);
}

}  // namespace t4
