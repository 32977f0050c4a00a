// The fixed texts of the start-up: the opening line, the notice screen, the closing lines and
// the main menu. Rows are whole 80-character lines; the block and box characters are code
// page 437.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "common/screen_image.h"
#include "common/screen_rows.h"
#include "options/version.h"

namespace t4::startup {

// A row of the screen or a console line, built at compile time.
using Line = ScreenRowText;

// With no text and one character for both edges and the fill, the whole row is an unbroken run of
// `c`.
consteval Line repeated(char c) {
  return framedRow(c, "", c, c);
}

consteval Line blockRow(std::string_view text) {
  return framedRow(cp437::FullBlock, text, ' ', cp437::FullBlock);
}
consteval Line boxRow(std::string_view text) {
  return framedRow(cp437::BoxVertical, text, ' ', cp437::BoxVertical);
}
inline constexpr Line BoxTop = BoxTopRow;
inline constexpr Line BoxBottom = BoxBottomRow;

// --- the distributor's own texts ---
// The opening line: the distributor's name, and the release at the end of its 35 characters.
inline constexpr std::string_view Distributor = "Birchwood Data Systems Ltd.";
inline constexpr std::size_t OpeningLineWidth = 35;
// Strictly less, so at least one space parts the name from the release: the name takes 27
// characters, which leaves room for a release of at most 7.
static_assert(Distributor.size() + options::Version.size() < OpeningLineWidth);
// Spaces go in first, then the name from the left and the release against the right end. A
// five-character release would start at index 30, with three spaces after the name.
inline constexpr std::array<char, OpeningLineWidth> OpeningLineText = [] {
  std::array<char, OpeningLineWidth> line{};
  line.fill(' ');
  std::copy(Distributor.begin(), Distributor.end(), line.begin());
  std::copy(options::Version.begin(), options::Version.end(), line.end() - options::Version.size());
  return line;
}();
// The array has no terminating null, so the view must carry the length. It stays valid for the
// whole run because the array has static storage.
inline constexpr std::string_view OpeningLine{OpeningLineText.data(), OpeningLineText.size()};

inline constexpr Line NoticeRow2 =
    blockRow("                     BIRCHWOOD DATA SYSTEMS LTD.  -  T4 SLIPS");
inline constexpr Line NoticeRow3 =
    blockRow("           Suite 204, 1187 Kettle Lake Road, Sudbury, Ontario  P3A 5Z9");
inline constexpr Line NoticeRow4 =
    blockRow("                 Telephone (705) 555-0142      Fax (705) 555-0187");

inline constexpr Line NoticeTerms[] = {
    boxRow(" This copy is licensed to one business for preparing its own T4 slips."),
    boxRow(" You may copy it for safekeeping and use it on that business's computers."),
    boxRow(" It is supplied as it is: check every slip and the totals before you file"),
    boxRow(" them, since the distributor cannot answer for errors in what is filed."),
    boxRow(" Our liability is limited to the licence fee that was paid for this copy."),
    boxRow(" This release knows the 1992 tax year only; ask us for later releases."),
    boxRow(" Copyright 1992 Birchwood Data Systems Ltd.  All rights reserved."),
};
// NoticeBody names these rows one by one, so a row added or removed here has to change there too;
// a changed count stops the build.
static_assert(std::size(NoticeTerms) == 7);

inline constexpr std::string_view ProductFamilyLine =
    "        Birchwood payroll, T4 and ledger programs  -  call (705) 555-0142";

// --- the fixed texts ---
inline constexpr std::string_view OperatorGuide[] = {
    "This program processes full screens;  i.e.  you fill in the screen, then press",
    "the Enter (or Return) key.   Usually,  you get a  second chance  if you make a",
    "mistake.  The little flashing  _  shows where you are on the screen.  When you",
    "fill a \"field\",   it will move to the next one.   To skip one,  press Tab;  to",
    "back up one, press Shift & Tab. To move one space at a time, use the arrow key",
};
// Each guide line has to fill the 78 columns between the box edges exactly. The doubled spaces
// inside the sentences are part of that width, so rewording a line means spacing it again.
consteval bool guideFits() {
  for (auto row : OperatorGuide)
    if (row.size() != ScreenColumns - 2) return false;
  return true;
}
static_assert(std::size(OperatorGuide) == 5 && guideFits());

// This row has no frame: it supplies all 80 columns itself, its outer spaces included, and goes
// into NoticeBody as it stands.
inline constexpr std::string_view ImportantLine =
    "   *IMPORTANT* Error checking in this program uses 1992 Revenue Canada rates.   ";
static_assert(ImportantLine.size() == ScreenColumns);

inline constexpr std::string_view ContinuePrompt =
    "  Press the Enter (or Return) key to continue....";
static_assert(ContinuePrompt.size() == 49);

// Lower halves on row 1 and upper halves on row 5 lie against rows 2 to 4, so the frame closes
// without a gap.
inline constexpr Line NoticeRow1 = repeated(cp437::LowerHalfBlock);
inline constexpr Line NoticeRow5 = repeated(cp437::UpperHalfBlock);
// The two box edges bring each 78-character guide line to the full 80 columns.
inline constexpr Line GuideRows[] = {
    boxRow(OperatorGuide[0]), boxRow(OperatorGuide[1]), boxRow(OperatorGuide[2]),
    boxRow(OperatorGuide[3]), boxRow(OperatorGuide[4]),
};

// The notice body, rows 1 to 22; rows 23 to 25 are spaces and row 25 then takes the prompt.
inline constexpr std::string_view NoticeBody[] = {
    NoticeRow1.view(),     NoticeRow2.view(),     NoticeRow3.view(),     NoticeRow4.view(),
    NoticeRow5.view(),     BoxTop.view(),         NoticeTerms[0].view(), NoticeTerms[1].view(),
    NoticeTerms[2].view(), NoticeTerms[3].view(), NoticeTerms[4].view(), NoticeTerms[5].view(),
    NoticeTerms[6].view(), BoxBottom.view(),      BoxTop.view(),         GuideRows[0].view(),
    GuideRows[1].view(),   GuideRows[2].view(),   GuideRows[3].view(),   GuideRows[4].view(),
    BoxBottom.view(),      ImportantLine,
};
// CALLER sets these entries on consecutive rows from row 1, so the place in the list is the screen
// row. The count is 5 block rows, 9 for the terms box, 7 for the guide box and 1 for the important
// line; one more would run into the rows kept blank above the prompt.
static_assert(std::size(NoticeBody) == 22);
inline constexpr ScreenText NoticePrompt{25, 1, ContinuePrompt};
static_assert(fitsOnRow(NoticePrompt));

// The closing console lines.
inline constexpr Line ClosingLines[] = {
    repeated(cp437::LowerHalfBlock),
    framedRow(cp437::LeftHalfBlock, ProductFamilyLine, ' ', cp437::RightHalfBlock),
    repeated(cp437::UpperHalfBlock),
};

// --- the main menu ---
inline constexpr ScreenText MenuBody[] = {
    {1, 1, "                              T4 SLIP PRINT PROGRAM"},
    {3, 1, "This program has 2 stages:"},
    {5, 1, "     The first stage lets you enter the employee and earnings information"},
    {6, 1, "     for the T4 slips, and does some checks on it (makes sure the numbers"},
    {7, 1, "     are actually numbers etc). It saves all this information on disk (it"},
    {8, 1, "     asks you which one to use)."},
    {10, 1, "     The second stage prints ALL the T4 slips youve given it."},
    {11, 1, "     You can go back & forth between stages, or you can quit & come back"},
    {12, 1, "     to this later; the information you entered will be saved."},
    {14, 1, "       For Stage 1, press the 1 key"},
    {15, 1, "       For Stage 2, press the 2 key"},
    {16, 1, "       To quit,     press the Q key"},
    {17, 1, "             then press the Enter key (marked \"Return\" on some keyboards)"},
};
// Each text carries its own row, so the blank rows 2, 4, 9 and 13 have no entry. They show as
// spaces because SLIPMENU fills the image with spaces before it places these texts.
static_assert(allFit(MenuBody));
inline constexpr ScreenText MenuPrompt{25, 1, "                  Enter 1 or 2 or Q......."};
// Goes on row 24 after a reply that is no menu letter. Nothing in the retry loop takes it away, so
// it stays through further wrong replies until the next fillMenu blanks the image.
inline constexpr ScreenText MenuRetry{24, 1, "Only 1, 2, or Q - please try again -"};
// The lengths are pinned, so a change of wording that alters one has to be made here as well.
static_assert(MenuPrompt.text.size() == 42 && MenuRetry.text.size() == 36);
static_assert(fitsOnRow(MenuPrompt) && fitsOnRow(MenuRetry));

}  // namespace t4::startup
