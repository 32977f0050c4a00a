// The printed-line writer: paper advance, all 80 characters, a carriage return.
#include "common/print_line.h"

#include <gtest/gtest.h>

#include <string>

#include "support/recording_printer.h"

namespace t4 {
namespace {

using testing::RecordingPrinter;

// Checks the bytes sent for a printed line: the paper movement of its advance code, then 80
// characters, then a carriage return. The movement comes first and nothing follows the return, so
// consecutive lines are spaced by the code of the later one. The tests compare expected bytes with
// those the recording printer collected, or with the bytes returned directly.
struct AdvanceCase {
  char advanceCode;
  std::string_view movement;
};

// Besides the space, '+' and 'A' also give a single line feed; '*' gives no movement.
const AdvanceCase Advances[] = {
    {'1', "\f"}, {'-', "\n\n\n"}, {'0', "\n\n"}, {'*', ""}, {' ', "\n"}, {'+', "\n"}, {'A', "\n"},
};

TEST(PrintedLine, AdvanceThenEightyCharactersThenReturn) {
  PrintLine line;
  line.put(0, "T4 SUPPLEMENTARY");
  line[79] = '|';
  // 16 characters of title, 63 spaces and the bar in the last position make 80.
  const std::string text = "T4 SUPPLEMENTARY" + std::string(63, ' ') + "|";
  for (const auto& c : Advances) {
    RecordingPrinter printer;
    printer.open();
    writePrintedLine(printer, c.advanceCode, line);
    EXPECT_EQ(printer.bytes, std::string(c.movement) + text + "\r") << c.advanceCode;
    EXPECT_EQ(advanceBytes(c.advanceCode), c.movement);
  }
}

TEST(PrintedLine, ShortTextPaddedLongTextCut) {
  EXPECT_EQ(printedLineBytes(' ', "AB"), "\nAB" + std::string(78, ' ') + "\r");
  EXPECT_EQ(printedLineBytes('*', std::string(90, 'x')), std::string(80, 'x') + "\r");
  EXPECT_EQ(printedLineBytes('0', ""), "\n\n" + std::string(80, ' ') + "\r");
}

TEST(PrintedLine, LinesFollowEachOtherWithoutSeparators) {
  RecordingPrinter printer;
  printer.open();
  writePrintedLine(printer, '1', PrintLine("ONE"));
  writePrintedLine(printer, '-', PrintLine("TWO"));
  const std::string pad(77, ' ');
  EXPECT_EQ(printer.bytes, "\fONE" + pad + "\r\n\n\nTWO" + pad + "\r");
}

}  // namespace
}  // namespace t4
