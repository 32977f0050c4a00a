// T4 error check report: every T4 on file in key order, checked as on the entry screen, one
// printed line each, then the totals, the legend and the 1992 reference values.
#include "maintenance/listing_tables.h"
#include "maintenance/prmaket4.h"

namespace t4 {

using namespace maintenance;

void PRMAKET4::ErrorReport() {
  // Tested before the printer is opened, so an empty file never reaches the printer.
  if (platform_.t4File.start(std::string(T4KeyLength, ' ')).invalidKey())
    return showNoT4sToReport();
  platform_.printer.open();
  platform_.printer.name(PrintingKind::ErrorCheckReport);
  ListEnd = No;
  reportDate_.assign(screen_.get(ScreenDateField));
  reportTotal_ = ReportTotals{};
  LineCount = FreshPageLineCount;
  PageNumber = 0;
  while (ListEnd == No) ReportOneT4();
  // Set once for the four lines below, since printClosingLine leaves AdvanceCode alone. These
  // lines are not counted in LineCount, so they follow the last T4 without a new heading even on a
  // full page.
  AdvanceCode = ClosingAdvance;
  printClosingLine(totalsLine(reportTotal_));
  printClosingLine(legendLine());
  printClosingLine(maximumsLine());
  printClosingLine(rateLine());
  platform_.printer.close();
}

void PRMAKET4::ReportOneT4() {
  if (platform_.t4File.readNext(workingCopy_.all()).endOfFile()) {
    ListEnd = Yes;
    return;
  }
  workingCopy_.fill(t4_record::StoredTail, ' ');
  // Passing the record through EntryImage and back runs the entry checks on it. SetEntryStatus has
  // to come after that and before detailLine, which prints both statuses.
  RecordToEntryImage();
  EntryImageToRecord();
  SetEntryStatus();
  // Held in ReportLine because PageHeading overwrites PrintLine.
  ReportLine = detailLine(workingCopy_, EntryStatus, checks_.minorStatus());
  // The starting 99 forces a heading before the first T4. After 50 detail lines the count is 50,
  // so the 51st T4 opens page 2.
  if (LineCount >= LinesPerPage) {
    PageHeading();
    LineCount = 0;
    // PageHeading leaves AdvanceCode at a space, from its last line.
    AdvanceCode = FirstDetailAdvance;
  }
  ++LineCount;
  PrintLine = ReportLine;
  PrintReportLine();
  AdvanceCode = DetailAdvance;
  reportTotal_.add(workingCopy_);
}

void PRMAKET4::PageHeading() {
  PageNumber = nextPageNumber(PageNumber);
  AdvanceCode = HeadingLine1Advance;
  PrintLine = headingLine1(reportDate_.view(), PageNumber);
  PrintReportLine();
  for (const auto& line : LowerHeadingLines) {
    AdvanceCode = line.advance;
    PrintLine = printedTexts(line.texts);
    PrintReportLine();
  }
}

void PRMAKET4::PrintReportLine() {
  writePrintedLine(platform_.printer, AdvanceCode, PrintLine);
}

void PRMAKET4::showNoT4sToReport() {
  EntryImage.fillAll(' ');
  EntryImage.set(EmptyFileField, EmptyFileText);
  showEntryImage();
  writeMessage(messages::PressEnter);
  ShowAndAcceptReply();
}

void PRMAKET4::printClosingLine(const t4::PrintLine& line) {
  ReportLine = line;
  PrintLine = ReportLine;
  PrintReportLine();
}

}  // namespace t4
