#include "abort/abortprg.h"

#include <array>
#include <string>

#include "common/accept.h"
#include "common/amount.h"
#include "common/date_stamp.h"
#include "platform/failures.h"

namespace t4 {
namespace {

constexpr std::string_view kAsterisks =
    "*********************************************************************";
static_assert(kAsterisks.size() == 69);

// The fixed text of the notice. It names ABORTOUT.DTA, the file the record really goes to.
constexpr ScreenText kNoticeTexts[] = {
    {1, 28, "SYSTEM ABNORMAL TERMINATION"},
    {3, 6, kAsterisks},
    {4, 6, "* The system has encountered an unrecoverable error which is further*"},
    {5, 6, "* identified below. A record is being made of the situation, in a"},
    {5, 74, "*"},
    {6, 6, "* disk file called ABORTOUT.DTA"},
    {6, 74, "*"},
    {7, 6, kAsterisks},
    {9, 1, "Name of program terminating:"},
    {9, 60, "Routine:"},
    {11, 7, "-------------- MESSAGE PASSED FROM TERMINATING PROGRAM --------------"},
    {22, 1, "To continue the termination, Press ENTER"},
    {23, 1, "(You can try to continue by entering ** before pressing ENTER. This may produce"},
    {24, 2, "unpredictabe results, including lost information. Usually not advisable)"},
};
static_assert(allFit(kNoticeTexts));

// Where the block's contents go on the notice.
constexpr ScreenFieldPos kProgramName{9, 30, 30};  // the name and 22 spaces
constexpr ScreenFieldPos kRoutine{9, 69, 12};      // the code and 9 spaces
constexpr ScreenFieldPos kFirstMessageRow{12, 1, AbortMessageLineWidth};
constexpr ScreenFieldPos kAnswer{25, 76, 2};
constexpr std::array<ScreenFieldPos, 1> kAnswerMap{kAnswer};
static_assert(fitsOnRow(kProgramName) && fitsOnRow(kRoutine) && fitsOnRow(kAnswer));
static_assert(kRoutine.column + static_cast<int>(kRoutine.length) - 1 == ScreenColumns);
static_assert(kFirstMessageRow.row + static_cast<int>(AbortMessageLineCount) - 1 == 21);

constexpr std::string_view kProceedAnswer = "**";
constexpr std::string_view kProceed = "*PROCEED*";
constexpr std::string_view kTerminate = "TERMINATE";

Field messageRow(std::size_t k) {
  return screenField(kFirstMessageRow.row + static_cast<int>(k) - 1, kFirstMessageRow.column,
                     kFirstMessageRow.length);
}

std::string two(int value) {
  return zeroPadded(static_cast<std::uint64_t>(value), 2);
}

}  // namespace

ABORTPRG::ABORTPRG(Terminal& terminal, Clock& clock, AppendFile& abortFile)
    : terminal_(terminal), clock_(clock), abortFile_(abortFile) {}

void ABORTPRG::call(const AbortBlock& block) {
  AbortRecord record;
  fillRecord(record, block, clock_.now());
  ScreenImage notice;
  fillNotice(notice, block);
  stampDateTime(notice, clock_.now());
  terminal_.writeImage(notice.view());

  terminal_.bell();
  acceptFields(terminal_, notice, kAnswerMap);
  const bool proceed = notice.get(kAnswer.field()) == kProceedAnswer;
  record.set(AbortRec::AbortOutcome, proceed ? kProceed : kTerminate);
  abortFile_.append(record.view());
  if (!proceed) throw RunEnd(ExitStatus::Aborted);
}

void ABORTPRG::fillNotice(ScreenImage& notice, const AbortBlock& block) {
  placeTexts(notice, kNoticeTexts);
  notice.set(kProgramName.field(), block.get(Abort::AbortProgramName));
  notice.set(kRoutine.field(), block.get(Abort::AbortRoutine));
  for (std::size_t k = 1; k <= AbortMessageLineCount; ++k)
    notice.set(messageRow(k), block.get(Abort::AbortMessageLine(k)));
}

void ABORTPRG::fillRecord(AbortRecord& record, const AbortBlock& block, const DateTime& when) {
  record.set(AbortRec::AbortDate, two(when.year % 100) + two(when.month) + two(when.day));
  record.set(AbortRec::AbortTime,
             two(when.hour) + two(when.minute) + two(when.second) + two(when.hundredths));
  record.set(AbortRec::AbortProgramName, block.get(Abort::AbortProgramName));
  record.set(AbortRec::AbortRoutine, block.get(Abort::AbortRoutine));
  record.set(AbortRec::AbortMessageLines, block.get(Abort::AbortMessageLines));
}

}  // namespace t4
