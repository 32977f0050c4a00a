/*
 * Turns one abort block into two things: a full-screen notice for the operator and a record for
 * the abort file. The record is filled first, but it is appended only after the operator has
 * answered, because the outcome is one of its fields. The answer then decides whether control
 * returns to the caller or a RunEnd exception unwinds the run.
 */
#include "abort/abortprg.h"

#include <array>
#include <string>

#include "common/accept.h"
#include "common/amount.h"
#include "common/date_stamp.h"
#include "platform/failures.h"

namespace t4 {
namespace {

constexpr std::string_view Asterisks =
    "*********************************************************************";
// Starting in column 6, 69 asterisks end in column 74, under the closing asterisks of the text
// rows.
static_assert(Asterisks.size() == 69);

// The fixed text of the notice. It names ABORTOUT.DTA, the file the record really goes to.
constexpr ScreenText NoticeTexts[] = {
    {1, 28, "SYSTEM ABNORMAL TERMINATION"},
    {3, 6, Asterisks},
    {4, 6, "* The system has encountered an unrecoverable error which is further*"},
    {5, 6, "* identified below. A record is being made of the situation, in a"},
    {5, 74, "*"},
    {6, 6, "* disk file called ABORTOUT.DTA"},
    {6, 74, "*"},
    {7, 6, Asterisks},
    {9, 1, "Name of program terminating:"},
    {9, 60, "Routine:"},
    {11, 7, "-------------- MESSAGE PASSED FROM TERMINATING PROGRAM --------------"},
    {22, 1, "To continue the termination, Press ENTER"},
    {23, 1, "(You can try to continue by entering ** before pressing ENTER. This may produce"},
    {24, 2, "unpredictabe results, including lost information. Usually not advisable)"},
};
static_assert(allFit(NoticeTexts));

// Where the block's contents go on the notice.
constexpr ScreenFieldPos ProgramName{9, 30, 30};  // the name and 22 spaces
constexpr ScreenFieldPos Routine{9, 69, 12};      // the code and 9 spaces
// The message lines take rows 12 to 21; the assertion below keeps them clear of the prompt on row
// 22.
constexpr ScreenFieldPos FirstMessageRow{12, 1, AbortMessageLineWidth};
constexpr ScreenFieldPos Answer{25, 76, 2};
// With a single field the cursor wraps inside it: after "**" it is back on the first position, and
// a third character would overtype the first.
constexpr std::array<ScreenFieldPos, 1> AnswerMap{Answer};
static_assert(fitsOnRow(ProgramName) && fitsOnRow(Routine) && fitsOnRow(Answer));
static_assert(Routine.column + static_cast<int>(Routine.length) - 1 == ScreenColumns);
static_assert(FirstMessageRow.row + static_cast<int>(AbortMessageLineCount) - 1 == 21);

constexpr std::string_view ProceedAnswer = "**";
constexpr std::string_view Proceed = "*PROCEED*";
constexpr std::string_view Terminate = "TERMINATE";

Field messageRow(std::size_t k) {
  return screenField(FirstMessageRow.row + static_cast<int>(k) - 1, FirstMessageRow.column,
                     FirstMessageRow.length);
}

// The value must not be negative, since the cast would turn it into a huge number.
std::string two(int value) {
  return zeroPadded(static_cast<std::uint64_t>(value), 2);
}

}  // namespace

ABORTPRG::ABORTPRG(Terminal& terminal, Clock& clock, AppendFile& abortFile)
    : terminal_(terminal), clock_(clock), abortFile_(abortFile) {}

void ABORTPRG::call(const AbortBlock& block) {
  AbortRecord record;
  // The clock is read here, before the wait for the operator, so the record carries the time of
  // the abort and not of the answer.
  fillRecord(record, block, clock_.now());
  ScreenImage notice;
  fillNotice(notice, block);
  stampDateTime(notice, clock_.now());
  terminal_.writeImage(notice.view());

  terminal_.bell();
  acceptFields(terminal_, notice, AnswerMap);
  // acceptFields has stored the typed characters in the image, so the answer is read from there.
  // Anything but two asterisks, a single one included, means terminate.
  const bool proceed = notice.get(Answer.field()) == ProceedAnswer;
  record.set(abort_record::AbortOutcome, proceed ? Proceed : Terminate);
  // Appended before the throw, so both outcomes leave a record.
  abortFile_.append(record.view());
  if (!proceed) throw RunEnd(exit_status::Aborted);
}

void ABORTPRG::fillNotice(ScreenImage& notice, const AbortBlock& block) {
  placeTexts(notice, NoticeTexts);
  notice.set(ProgramName.field(), block.get(abort_block::AbortProgramName));
  notice.set(Routine.field(), block.get(abort_block::AbortRoutine));
  for (std::size_t k = 1; k <= AbortMessageLineCount; ++k)
    notice.set(messageRow(k), block.get(abort_block::AbortMessageLine(k)));
}

void ABORTPRG::fillRecord(AbortRecord& record, const AbortBlock& block, const DateTime& when) {
  // Year, month and day with two digits each: 7 March 1992 becomes "920307". The time below has
  // eight digits, down to hundredths.
  record.set(abort_record::AbortDate, two(when.year % 100) + two(when.month) + two(when.day));
  record.set(abort_record::AbortTime,
             two(when.hour) + two(when.minute) + two(when.second) + two(when.hundredths));
  record.set(abort_record::AbortProgramName, block.get(abort_block::AbortProgramName));
  record.set(abort_record::AbortRoutine, block.get(abort_block::AbortRoutine));
  // Copied as one group, where the notice takes the lines one at a time.
  record.set(abort_record::AbortMessageLines, block.get(abort_block::AbortMessageLines));
}

}  // namespace t4
