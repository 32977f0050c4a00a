// T4 error check report: every T4 on file in key order, checked as on the entry screen, one
// printed line each, then the totals, the legend and the 1992 reference values.
#include "maintenance/listing_tables.h"
#include "maintenance/prmaket4.h"

namespace t4 {

using namespace maintenance;

void PRMAKET4::ErrorReport() {
  if (platform_.t4File.start(std::string(T4KeyLength, ' ')).invalidKey())
    return ShowNoT4sToReport();
  platform_.printer.open();
  platform_.printer.name(PrintingKind::ErrorCheckReport);
  ListEnd = No;
  ReportDate.assign(Screen.get(ScreenDateField));
  ReportTotal = ReportTotals{};
  LineCount = FreshPageLineCount;
  PageNumber = 0;
  while (ListEnd == No) ReportOneT4();
  AdvanceCode = ClosingAdvance;
  PrintClosingLine(totalsLine(ReportTotal));
  PrintClosingLine(legendLine());
  PrintClosingLine(maximumsLine());
  PrintClosingLine(rateLine());
  platform_.printer.close();
}

void PRMAKET4::ReportOneT4() {
  if (platform_.t4File.readNext(WorkingCopy.all()).endOfFile()) {
    ListEnd = Yes;
    return;
  }
  WorkingCopy.fill(T4::StoredTail, ' ');
  RecordToEntryImage();
  EntryImageToRecord();
  SetEntryStatus();
  ReportLine = detailLine(WorkingCopy, EntryStatus, Checks.minorStatus());
  if (LineCount >= LinesPerPage) {
    PageHeading();
    LineCount = 0;
    AdvanceCode = FirstDetailAdvance;
  }
  ++LineCount;
  PrintLine = ReportLine;
  PrintReportLine();
  AdvanceCode = DetailAdvance;
  ReportTotal.add(WorkingCopy);
}

void PRMAKET4::PageHeading() {
  PageNumber = nextPageNumber(PageNumber);
  AdvanceCode = HeadingLine1Advance;
  PrintLine = headingLine1(ReportDate.view(), PageNumber);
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

void PRMAKET4::ShowNoT4sToReport() {
  EntryImage.fillAll(' ');
  EntryImage.set(EmptyFileField, EmptyFileText);
  showEntryImage();
  writeMessage(Messages::PressEnter);
  ShowAndAcceptReply();
}

void PRMAKET4::PrintClosingLine(const t4::PrintLine& line) {
  ReportLine = line;
  PrintLine = ReportLine;
  PrintReportLine();
}

}  // namespace t4
