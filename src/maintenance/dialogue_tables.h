// Screens and messages of the maintenance unit's frame: the title, the start screen, the
// action menu, the message line and the texts it carries.
#pragma once

#include <array>
#include <string_view>

#include "checks/unit_rows.h"
#include "common/screen_image.h"
#include "common/screen_rows.h"

namespace t4::maintenance {

// Menu letters and one-letter answers are taken in either case.
constexpr char upperLetter(char c) {
  // Only a to z change: 'q' gives 'q' - 'a' + 'A' = 'Q'. Digits, spaces and capitals come back as
  // they are, so a blank reply stays blank.
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

inline constexpr std::string_view UnitName = "PRMAKET4";
inline constexpr std::string_view EntryScreenName = "PRMAKET1";  // the entry screen
inline constexpr std::string_view StartScreenName = "PRMAKET2";  // the start screen

// The 26 characters from column 25 end at column 50 (25 + 26 - 1); the check below stops the build
// if the text alone is moved or changes length.
inline constexpr ScreenText Title{checks::TitleRow, 25, "T4 INFORMATION MAINTENANCE"};
static_assert(Title.column + static_cast<int>(Title.text.size()) - 1 == 50);

// ---------------------------------------------------------------------------------------------
// The message line, row 25: message text, reply field, KEY field.
inline constexpr ScreenFieldPos ReplyField{checks::MessageRow, 71, 1};
// Columns 73 to 77. entry.cpp holds the offsets of this field and of ReplyField equal to those in
// message_line, so moving either one here alone stops the build.
inline constexpr ScreenFieldPos KeyField{checks::MessageRow, 73, 5};
// Columns 71 to 77: one for the reply, one for the gap, five for the KEY. MenuCycle blanks them in
// one fill, so no KEY from the previous action reaches the next one.
inline constexpr ScreenFieldPos AnswerFields{checks::MessageRow, 71, 7};  // reply, gap and KEY
// Both ends are checked: the left edges are both 71, and 73 + 5 = 71 + 7 = 78, the column after
// the last.
static_assert(AnswerFields.column == ReplyField.column &&
              KeyField.column + static_cast<int>(KeyField.length) ==
                  AnswerFields.column + static_cast<int>(AnswerFields.length));

// A KeepsAnswers message is 70 columns wide and ends right before the reply at 71; one column more
// would overwrite the typed letter.
static_assert(static_cast<int>(checks::MessageWidth::KeepsAnswers) == ReplyField.column - 1);

namespace messages {
inline constexpr checks::RowMessage MenuPrompt{"Enter the LETTER, & the KEY if required",
                                               checks::MessageWidth::ClearsAnswers};
// Borrows the text of MenuPrompt and differs only in width, so the prompt is worded in one place.
inline constexpr checks::RowMessage MenuPromptAfterAccept{MenuPrompt.text,
                                                          checks::MessageWidth::KeepsAnswers};
inline constexpr checks::RowMessage UnknownLetter{"Dont know what this letter means- try another",
                                                  checks::MessageWidth::KeepsAnswers};
inline constexpr checks::RowMessage MissingKey{"You must enter a KEY with this LETTER -",
                                               checks::MessageWidth::KeepsAnswers};
inline constexpr checks::RowMessage KeyExists{"We already have that KEY - try another",
                                              checks::MessageWidth::KeepsAnswers};
inline constexpr checks::RowMessage KeyNotFound{"We dont have that employee KEY - try another",
                                                checks::MessageWidth::KeepsAnswers};
// AddT4 writes this after it has used the KEY, so clearing the answer fields loses nothing.
inline constexpr checks::RowMessage CompleteTheScreen{
    "Please complete the information on the screen -", checks::MessageWidth::ClearsAnswers};
inline constexpr checks::RowMessage Working{"  - - Please wait - Working on it now - -",
                                            checks::MessageWidth::Working};
inline constexpr checks::RowMessage PressEnter{"Press enter to continue -",
                                               checks::MessageWidth::ClearsAnswers};
}  // namespace messages
// MenuPromptAfterAccept needs no line because it shares the text of MenuPrompt. A new message is
// checked only once it is added here by hand.
static_assert(messages::MenuPrompt.text.size() <= checks::MessageTextLimit &&
              messages::UnknownLetter.text.size() <= checks::MessageTextLimit &&
              messages::MissingKey.text.size() <= checks::MessageTextLimit &&
              messages::KeyExists.text.size() <= checks::MessageTextLimit &&
              messages::KeyNotFound.text.size() <= checks::MessageTextLimit &&
              messages::CompleteTheScreen.text.size() <= checks::MessageTextLimit &&
              messages::Working.text.size() <= checks::MessageTextLimit &&
              messages::PressEnter.text.size() <= checks::MessageTextLimit);

// ---------------------------------------------------------------------------------------------
// Start screen ("PRMAKET2"): the drive prompt and the explanation of the error marks.
inline constexpr ScreenFieldPos DriveField{9, 55, 1};

inline constexpr int BoxColumn = 1;
inline constexpr int BoxTextColumn = 2;  // inside the double lines, columns 2 to 79
// Rows 14 to 21 are listed twice, the box side first and then the text that goes inside it from
// column 2; keep that order. On row 9 the prompt has 50 characters from column 3 and ends at 52,
// and the next text starts at 57, which leaves column 55 free for DriveField.
inline constexpr ScreenText StartScreenBody[] = {
    {5, 6, "This program creates (or changes) a disk file of T4 slip information for"},
    {6, 1, "later printing."},
    {9, 3, "Type the disk drive that the T4s are/should be on:"},
    {9, 57, "(or leave as is if o.k.)"},
    {11, 7, "*  Press the ENTER or RETURN key to continue........"},
    {13, BoxColumn, BoxTopRow.view()},
    {14, BoxColumn, BoxSideRow.view()},
    {15, BoxColumn, BoxSideRow.view()},
    {16, BoxColumn, BoxSideRow.view()},
    {17, BoxColumn, BoxSideRow.view()},
    {18, BoxColumn, BoxSideRow.view()},
    {19, BoxColumn, BoxSideRow.view()},
    {20, BoxColumn, BoxSideRow.view()},
    {21, BoxColumn, BoxSideRow.view()},
    {22, BoxColumn, BoxBottomRow.view()},
    {14, BoxTextColumn,
     "In this program, a * or a ! or S will appear beside information we think is in"},
    {15, BoxTextColumn,
     "error. * is serious (amount not numbers, required stuff missing); ! is a minor"},
    {16, BoxTextColumn,
     "error   (amount doesnt  agree with  Revenue Canada limits etc.);   S means the"},
    {17, BoxTextColumn,
     "number is bigger than we have room for.   We check the  UI and  CPP deductions"},
    {18, BoxTextColumn,
     "against the maximums,  and that the UI Insurable earnings are present, and not"},
    {19, BoxTextColumn,
     "over  the  amount  that  the deduction covers.  You get a choice to change the"},
    {20, BoxTextColumn, "information, or accept it with minor errors (to fix later?)."},
    {21, BoxTextColumn, "   Note: to erase (blank out) a field that isnt numbers, fill it with !s"},
};
static_assert(allFit(StartScreenBody));

// ---------------------------------------------------------------------------------------------
// Action menu body, rows 5 to 20.
inline constexpr ScreenText MenuBody[] = {
    {5, 7, "Here are the things you can do - to do one, enter the LETTER for it,"},
    {6, 40, "and the T4 slip  KEY if required."},
    {8, 5, "Letter         What it does                       KEY required"},
    {10, 8, "A    Adds a new T4 slip  to the system              Yes"},
    {12, 8, "C    Lets you change T4 slip  information           Yes"},
    {14, 8, "D    Deletes a  T4 slip  from the system            Yes"},
    {16, 8, "L    Displays: One T4 or List of T4 KEYS & names  Optional"},
    {18, 8, "E    Prints list of T4s, showing which have errors   No"},
    {20, 8, "Q    Stops the T4 slip  Data Maintenance program     No"},
};
// Only the fit is checked. The letters in these texts start nothing by themselves: MenuActions in
// dialogue.cpp maps them to actions, so a new or changed letter must be entered in both. The KEY
// is optional for L because ListT4s shows one T4 when it is filled and the list when it is blank.
static_assert(allFit(MenuBody));

}  // namespace t4::maintenance
