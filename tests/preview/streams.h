// Printer byte streams built by hand, as the program sends them to "LST:", and the pages they
// must give. A printed line is its advance, 80 characters, one carriage return.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "support/error_report_lines.h"

namespace t4::preview::testing {

// The paper advance of a printed line.
inline std::string advance(char code) {
  switch (code) {
    case '1':
      return "\f";
    case '-':
      return "\n\n\n";
    case '0':
      return "\n\n";
    case '*':
      return "";
    default:
      return "\n";
  }
}

inline std::string printed(char code, std::string_view text) {
  std::string line(text);
  line.resize(80, ' ');
  return advance(code) + line + "\r";
}

// An 80-character line with texts placed at their columns (from 1).
struct Placed {
  int column;
  std::string_view text;
};
inline std::string lineOf(std::initializer_list<Placed> items) {
  std::string line(80, ' ');
  for (const Placed& item : items) line.replace(item.column - 1, item.text.size(), item.text);
  return line;
}

// One expected page: its form length and its lines (trailing spaces allowed, trimmed on output).
struct ExpectedPage {
  int formLength;
  std::vector<std::pair<int, std::string>> lines;  // (form line, text); other lines empty
};

inline std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The plain text output the pages must give.
inline std::string textOf(const std::vector<ExpectedPage>& pages) {
  std::string out;
  for (std::size_t p = 0; p < pages.size(); ++p) {
    if (p > 0) out += '\f';
    std::vector<std::string> grid(pages[p].formLength);
    for (const auto& [line, text] : pages[p].lines) grid.at(line - 1) = trimmed(text);
    for (const std::string& line : grid) out += line + "\n";
  }
  return out;
}

// ---- The slip run: set-up line, one lineup slip, reset line, summary line ----

inline constexpr char Esc = 27;
inline const std::string SetUpLine = {Esc, 'C', 24, Esc, 'O', '\r', '\f'};
inline const std::string ResetLine =
    std::string{Esc, 'C', 'B', '\r', Esc, 'T', 18, Esc, 'F', 20,  Esc,
                'H', Esc, 'W', 'H',  Esc, '-', 0,  Esc, 'T', '\f'} +
    " UIC INSURABLE 0000000000";

// The ten lines of a lineup slip (the test pattern with province "ONT", company and account).
inline const std::vector<std::string> LineupSlip = {
    lineOf({{1, "765432100"},
            {11, "4321.00"},
            {18, "432100"},
            {25, "4321.00"},
            {32, "65432100"},
            {41, "654321.00"},
            {51, "65432100"},
            {60, "65432100"},
            {69, "XX"},
            {72, "XX"}}),
    lineOf({{12, "65432100"},
            {21, "65432100"},
            {30, "65432100"},
            {38, "765432100"},
            {56, "765432100"},
            {65, "654321.00"}}),
    lineOf({{1, "54321.00"},
            {10, "54321.00"},
            {27, "XXXXXXXXXXX"},
            {38, "54321.00"},
            {47, "ONT"},
            {53, "XXXXXXXXXXX"}}),
    lineOf({}),
    lineOf({{2, "XXXXXXXXXXXXXXXXXX"}, {21, "XXXXXXXXXXXXXXX"}, {37, "X"}}),
    lineOf({{2, "XXXXXXXXXXXXXXXXXXXXXXXXX"}, {43, "NORTHERN WIDGETS LTD"}}),
    lineOf({{2, "XXXXXXXXXXXXXXXXXXXXXXXXX"}}),
    lineOf({{2, "XXXXXXXXXXXXXXXXXXXXXXXXX"}, {43, "123456789"}, {59, "XXXXX"}}),
    lineOf({{2, "XXXXXXX"}}),
    lineOf({}),
};
inline constexpr char SlipAdvances[] = {'1', '-', '-', '-', ' ', ' ', ' ', ' ', ' ', ' '};
inline constexpr int SlipFormLines[] = {1, 4, 7, 10, 11, 12, 13, 14, 15, 16};

inline const std::string SummaryLine =
    "RCDS IN0000 T4LNS0012 GROSS        .00 TAX       .00 UIC     .00 CPP     .00";

inline std::string slipBytes() {
  std::string bytes;
  for (std::size_t k = 0; k < LineupSlip.size(); ++k)
    bytes += printed(SlipAdvances[k], LineupSlip[k]);
  return bytes;
}

inline std::string slipRunBytes() {
  return printed(' ', SetUpLine) + slipBytes() + printed(' ', ResetLine) +
         printed(' ', SummaryLine);
}

// The set-up line's own line feed leaves the first form blank; the set-up line's form feed
// takes the paper to the second form, where the lineup prints (its own form feed finds the
// form untouched). The reset line's form length holds from the next form: the totals page.
inline std::vector<ExpectedPage> slipRunPages() {
  ExpectedPage slip{24, {}};
  for (std::size_t k = 0; k < LineupSlip.size(); ++k)
    slip.lines.emplace_back(SlipFormLines[k], LineupSlip[k]);
  return {
      ExpectedPage{24, {}},
      slip,
      ExpectedPage{66, {{1, " UIC INSURABLE 0000000000"}, {2, SummaryLine}}},
  };
}

// ---- The error check report: two 66-line pages ----

using t4::testing::ReportHeading;  // page 1 of 92/12/31
using t4::testing::ReportHeadingAdvances;
inline constexpr int HeadingFormLines[] = {1, 3, 4, 5, 6};
inline constexpr int DetailsPerPage = 50;
inline constexpr int FirstDetailLine = 8;  // after the heading and a blank line

inline std::string detailLine(int record) {
  std::string key = std::to_string(10000 + record);
  return lineOf({{1, key}, {7, "SURNAME"}, {15, "   1000.00"}, {25, "    100.00"}});
}

inline std::string headingLine(std::size_t k, int page) {
  if (k == 0) return t4::testing::reportHeadingLine1("92/12/31", "  " + std::to_string(page));
  return std::string(ReportHeading[k]);
}

inline const std::vector<std::string> ReportClosing = {
    lineOf({{1, "TOTAL"}, {7, "  51"}, {12, "T4s"}, {15, "  51000.00"}, {25, "   5100.00"}}),
    std::string(t4::testing::ReportClosing[0]),
    std::string(t4::testing::ReportClosing[1]),
    std::string(t4::testing::ReportClosing[2]),
};

// 51 records: 50 fill page 1, the 51st starts page 2; the closing lines follow it.
inline std::string reportBytes() {
  std::string bytes;
  for (int record = 1; record <= DetailsPerPage + 1; ++record) {
    if (record % DetailsPerPage == 1) {
      int page = record / DetailsPerPage + 1;
      for (std::size_t k = 0; k < std::size(ReportHeading); ++k)
        bytes += printed(ReportHeadingAdvances[k], headingLine(k, page));
    }
    bytes += printed(record % DetailsPerPage == 1 ? '0' : ' ', detailLine(record));
  }
  for (const std::string& line : ReportClosing) bytes += printed('0', line);
  return bytes;
}

inline std::vector<ExpectedPage> reportPages() {
  std::vector<ExpectedPage> pages(2, ExpectedPage{66, {}});
  for (int page = 1; page <= 2; ++page)
    for (std::size_t k = 0; k < std::size(ReportHeading); ++k)
      pages[page - 1].lines.emplace_back(HeadingFormLines[k], headingLine(k, page));
  for (int record = 1; record <= DetailsPerPage; ++record)
    pages[0].lines.emplace_back(FirstDetailLine + record - 1, detailLine(record));
  pages[1].lines.emplace_back(FirstDetailLine, detailLine(DetailsPerPage + 1));
  int line = FirstDetailLine;
  for (const std::string& closing : ReportClosing) pages[1].lines.emplace_back(line += 2, closing);
  return pages;
}

}  // namespace t4::preview::testing
