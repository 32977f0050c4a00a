// The start-up's screens as the operator must see them, written out here as blocks of 25 UTF-8
// rows (see screen_block.h), independently of the program's own tables, for the start-up, menu
// and end-to-end tests. The stamp in row 1, columns 67 to 80, is the one of the fixed clock of
// the tests (92/12/31 09:05).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/screen_block.h"

namespace t4::testing {

inline const std::string ContinuePrompt = "  Press the Enter (or Return) key to continue....";
inline const std::string MenuPrompt = "                  Enter 1 or 2 or Q.......";
inline const std::string MenuRetry = "Only 1, 2, or Q - please try again -";

inline constexpr std::string_view NoticeScreen = R"(
▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄92/12/31-09:05
█                     BIRCHWOOD DATA SYSTEMS LTD.  -  T4 SLIPS                 █
█           Suite 204, 1187 Kettle Lake Road, Sudbury, Ontario  P3A 5Z9        █
█                 Telephone (705) 555-0142      Fax (705) 555-0187             █
▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
╔══════════════════════════════════════════════════════════════════════════════╗
║ This copy is licensed to one business for preparing its own T4 slips.        ║
║ You may copy it for safekeeping and use it on that business's computers.     ║
║ It is supplied as it is: check every slip and the totals before you file     ║
║ them, since the distributor cannot answer for errors in what is filed.       ║
║ Our liability is limited to the licence fee that was paid for this copy.     ║
║ This release knows the 1992 tax year only; ask us for later releases.        ║
║ Copyright 1992 Birchwood Data Systems Ltd.  All rights reserved.             ║
╚══════════════════════════════════════════════════════════════════════════════╝
╔══════════════════════════════════════════════════════════════════════════════╗
║This program processes full screens;  i.e.  you fill in the screen, then press║
║the Enter (or Return) key.   Usually,  you get a  second chance  if you make a║
║mistake.  The little flashing  _  shows where you are on the screen.  When you║
║fill a "field",   it will move to the next one.   To skip one,  press Tab;  to║
║back up one, press Shift & Tab. To move one space at a time, use the arrow key║
╚══════════════════════════════════════════════════════════════════════════════╝
   *IMPORTANT* Error checking in this program uses 1992 Revenue Canada rates.


  Press the Enter (or Return) key to continue....
)";

// The main menu, its reply fields empty.
inline constexpr std::string_view MenuScreen = R"(
                              T4 SLIP PRINT PROGRAM               92/12/31-09:05

This program has 2 stages:

     The first stage lets you enter the employee and earnings information
     for the T4 slips, and does some checks on it (makes sure the numbers
     are actually numbers etc). It saves all this information on disk (it
     asks you which one to use).

     The second stage prints ALL the T4 slips youve given it.
     You can go back & forth between stages, or you can quit & come back
     to this later; the information you entered will be saved.

       For Stage 1, press the 1 key
       For Stage 2, press the 2 key
       To quit,     press the Q key
             then press the Enter key (marked "Return" on some keyboards)







                  Enter 1 or 2 or Q.......
)";

// The closing lines written to the console after the menu's last clear, as a UTF-8 terminal
// shows them (code page 437 in the program: cp437Of).
inline const std::vector<std::string> ClosingLines = {
    "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄",
    "▌        Birchwood payroll, T4 and ledger programs  -  call (705) 555-0142     ▐",
    "▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀",
};

}  // namespace t4::testing
