// The start-up's fixed texts as the operator must see them, written out here independently of
// the program's own tables, for the start-up, menu and end-to-end tests.
#pragma once

#include <string>
#include <vector>

namespace t4::testing {

inline const std::string ContinuePrompt = "  Press the Enter (or Return) key to continue....";
inline const std::string MenuPrompt = "                  Enter 1 or 2 or Q.......";
inline const std::string MenuRetry = "Only 1, 2, or Q - please try again -";

// Rows 1 to 17 of the main menu, trailing spaces dropped, before the stamp goes into row 1.
inline const std::vector<std::string> MenuBody = {
    "                              T4 SLIP PRINT PROGRAM",
    "",
    "This program has 2 stages:",
    "",
    "     The first stage lets you enter the employee and earnings information",
    "     for the T4 slips, and does some checks on it (makes sure the numbers",
    "     are actually numbers etc). It saves all this information on disk (it",
    "     asks you which one to use).",
    "",
    "     The second stage prints ALL the T4 slips youve given it.",
    "     You can go back & forth between stages, or you can quit & come back",
    "     to this later; the information you entered will be saved.",
    "",
    "       For Stage 1, press the 1 key",
    "       For Stage 2, press the 2 key",
    "       To quit,     press the Q key",
    "             then press the Enter key (marked \"Return\" on some keyboards)",
};

// The operator guide, notice rows 16 to 20, between the box sides.
inline const std::vector<std::string> OperatorGuide = {
    "This program processes full screens;  i.e.  you fill in the screen, then press",
    "the Enter (or Return) key.   Usually,  you get a  second chance  if you make a",
    "mistake.  The little flashing  _  shows where you are on the screen.  When you",
    "fill a \"field\",   it will move to the next one.   To skip one,  press Tab;  to",
    "back up one, press Shift & Tab. To move one space at a time, use the arrow key",
};

}  // namespace t4::testing
