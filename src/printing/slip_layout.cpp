/*
 * Turns a record and the run settings into printed slip lines and sends them, with the control
 * lines, to the printer. printSlip fills slipLines_ from the SlipColumns table, then writes its
 * items in SlipLineDefs order. All output passes through writeLine, which raises LinesPrintedCount
 * in the caller's RunTotalsLine, so that block must outlive the writer. The same count decides the
 * paper advance of a slip's first line.
 */
#include "printing/slip_layout.h"

#include <string>

namespace t4 {

namespace {

constexpr int CountLimit = 10000;  // 4 digits: 9999 wraps to 0000

std::string_view sourceText(const SlipColumn& column, const T4InformationRecord& workingCopy,
                            const RunSettings& settings) {
  return column.source == SlipSource::Settings ? settings.get(column.field)
                                               : workingCopy.get(column.field);
}

// The printed form of one slip column.
std::string slipColumnText(const SlipColumn& column, const T4InformationRecord& workingCopy,
                           const RunSettings& settings) {
  if (column.edit == SlipEdit::Text)
    return std::string(sourceText(column, workingCopy, settings).substr(0, column.width));
  Amount value = amountOf(workingCopy, column.field);
  // Board 100.00 with Housing 50.00 as its addend is edited as one amount, 150.00.
  if (column.addend.width != 0) value += amountOf(workingCopy, column.addend);
  return editAmount(value, slipEdit(column.edit, column.width));
}

// The 80-character printed line of a slip item (NoItem: spaces).
PrintLine slipPrintLine(const SlipLines& slipLines, Field item) {
  PrintLine line;
  line.put(0, slipLines.get(item));
  return line;
}

}  // namespace

int countOf(const RunTotalsLineBlock& line, Field count) {
  int value = 0;
  // The count is held as text: "0042" is read digit by digit to 42, so the field must hold digits
  // only.
  for (char c : line.get(count)) value = value * 10 + (c - '0');
  return value;
}

void raiseCount(RunTotalsLineBlock& line, Field count) {
  line.set(count, zeroPadded(static_cast<std::uint64_t>((countOf(line, count) + 1) % CountLimit),
                             CountDigits));
}

PrintLine setupLine() {
  PrintLine line;
  line.put(0, std::string_view(SetupLine, std::size(SetupLine)));
  return line;
}

PrintLine resetLine(Amount uicInsurableTotal) {
  PrintLine line;
  std::string text(ResetControls, std::size(ResetControls));
  text += ResetLabel;
  text +=
      zeroPadded(static_cast<std::uint64_t>(uicInsurableTotal.magnitude().units(PrintedDecimals)),
                 UicInsurableDigits);
  line.put(0, text);
  return line;
}

SlipWriter::SlipWriter(LineDevice& printer, RunTotalsLineBlock& runTotals)
    : printer_(printer), runTotals_(runTotals) {}

void SlipWriter::writeLine(char advanceCode, const PrintLine& line) {
  writePrintedLine(printer_, advanceCode, line);
  raiseCount(runTotals_, run_totals::LinesPrintedCount);
}

void SlipWriter::writeSetupLine() {
  writeLine(SetupAdvance, setupLine());
}

void SlipWriter::placeSlip(const T4InformationRecord& workingCopy, const RunSettings& settings) {
  // Clears the previous slip first, because the columns overwrite only their own positions.
  slipLines_.fillAll(' ');
  for (const auto& column : SlipColumns) {
    const Field item = detail::slipItem(column.line);
    slipLines_.put(item.offset + static_cast<std::size_t>(column.column - 1),
                   slipColumnText(column, workingCopy, settings));
  }
}

void SlipWriter::printSlip(const T4InformationRecord& workingCopy, const RunSettings& settings) {
  placeSlip(workingCopy, settings);
  for (const auto& def : SlipLineDefs) {
    char advance = def.advanceCode;
    if (def.line == 1 && countOf(runTotals_, run_totals::LinesPrintedCount) == 0)
      advance = FirstLineAfterWrap;
    writeLine(advance, slipPrintLine(slipLines_, def.item));
  }
}

void SlipWriter::writeResetLine(Amount uicInsurableTotal) {
  writeLine(ResetAdvance, resetLine(uicInsurableTotal));
}

void SlipWriter::writeSummaryLine() {
  PrintLine line;
  // The text is taken before writeLine raises the count, so the printed LinesPrintedCount leaves
  // out the summary line itself.
  line.put(0, runTotals_.view());
  writeLine(SummaryAdvance, line);
}

}  // namespace t4
