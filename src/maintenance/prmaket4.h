// PRMAKET4: stage 1, T4 data maintenance.
//
// The unit shows its start screen, opens the T4 information file on the chosen drive and runs
// its action menu: add, change, delete, list and the error check report. It is made once per
// run, so its state (the drive letter above all) lasts from one call to the next.
#pragma once

#include <array>
#include <string_view>

#include "abort/abortprg.h"
#include "checks/entry_checks.h"
#include "checks/entry_tables.h"
#include "common/records.h"
#include "common/screen_image.h"
#include "common/stage_unit.h"
#include "maintenance/dialogue_tables.h"
#include "maintenance/report_lines.h"
#include "platform/platform.h"
#include "screens/screener.h"

namespace t4 {

class PRMAKET4 : public StageUnit {
 public:
  using EntryImageBlock = checks::EntryImageBlock;

  PRMAKET4(Platform& platform, SCREENER& screener, ABORTPRG& abortHandler);
  PRMAKET4(const PRMAKET4&) = delete;
  PRMAKET4& operator=(const PRMAKET4&) = delete;
  // One stage-1 call: start screen, menu until Q, file closed.
  void call() override;

  // --- the frame (dialogue.cpp) ---
  void StartUp();
  void MenuCycle();
  void AddT4();
  void ResetMenuMessage();
  void ShowAndAcceptReply();
  void ReadT4ByKey();
  void ShowMissingKey();
  void ShowKeyExists();
  void ShowKeyNotFound();
  void LeftJustifyKey();
  void CloseFiles();

  // --- data entry (entry.cpp); the check pass is the unit's EntryChecks ---
  void RecordToEntryImage();
  void EntryCycle();
  void EntryImageToRecord();
  void NormaliseAmount();

  // --- cross-checks and error status ---
  void CrossChecks();
  void SetEntryStatus();

  // --- change and delete (records.cpp) ---
  void ChangeT4();
  void DeleteT4();
  [[noreturn]] void GiveUp(std::string_view message);

  // --- listing (listing.cpp) ---
  void ListT4s();
  void ListPage();
  void ListNextEntry();
  void ShowOneT4();

  // --- error check report (report.cpp) ---
  void ErrorReport();

  // --- the unit's state, for the report and for tests ---
  T4InformationRecord& workingCopy() { return workingCopy_; }
  EntryImageBlock& entryImage() { return EntryImage; }
  ScreenImage& screenImage() { return screen_; }
  std::string_view entryStatus() const { return EntryStatus; }
  std::string_view minorStatus() const { return checks_.minorStatus(); }
  const T4FileNameBlock& t4FileName() const { return T4FileName; }

 private:
  // Writes a message of row 25 in its width.
  void writeMessage(const checks::RowMessage& message);
  // Calls SCREENER with `operation` and the screen name currently in the request.
  void screen(std::string_view operation);
  void setScreenName(std::string_view name);
  // Screen rows 5 to 22 := EntryImage; row 23 := spaces.
  void showEntryImage();
  char reply() const;
  std::string_view keyField() const;
  bool workingKeyIsSpaces() const;
  void fillSlot();

  Platform& platform_;
  SCREENER& screener_;
  ABORTPRG& abort_;

  ScreenImage screen_;
  ScreenRequest requestBlock_;
  T4FileNameBlock T4FileName{t4_file_name::Initial};
  char menuLetter_ = ' ';
  // The check pass and its state: the working copy, EntryImage and EntryStatus, which the
  // unit's steps reach under their own names.
  checks::EntryChecks checks_;
  T4InformationRecord& workingCopy_ = checks_.workingCopy();
  EntryImageBlock& EntryImage = checks_.entryImage();
  std::string_view& EntryStatus = checks_.entryStatus();
  AbortBlock giveUpBlock_;
  std::string_view ListEnd = No;
  int SlotNumber = 1;

  // ===========================================================================================
  // Error check report (report.cpp): its steps and its own state, all set afresh by each report.
 public:
  void ReportOneT4();
  void PageHeading();
  void PrintReportLine();

 private:
  // The empty-file screen of the report; nothing is printed.
  void showNoT4sToReport();
  // ReportLine := `line`, copied to PrintLine and printed with the current AdvanceCode.
  void printClosingLine(const t4::PrintLine& line);

  maintenance::ReportTotals reportTotal_;  // ReportGrossTotal ... ReportSlipCount
  int LineCount = maintenance::FreshPageLineCount;
  int PageNumber = 0;
  char AdvanceCode = ' ';
  Block<maintenance::ScreenDateField.width>
      reportDate_;  // row 1, columns 67 to 74 of the screen when the report starts
  t4::PrintLine ReportLine;
  t4::PrintLine PrintLine;
};

}  // namespace t4
