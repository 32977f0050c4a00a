// The fixed lines of the error check report as the printer gets them, written out in full from
// the report's layout (independently of the code's own tables): the five heading lines with
// their advances, and the legend, maximums and rate lines that close every report.
#pragma once

#include <string>
#include <string_view>

namespace t4::testing {

// The heading of page 1 of a report dated 92/12/31.
inline constexpr std::string_view ReportHeading[] = {
    "                         T4  Error Check Report             92/12/31     Page  1",
    "                                                                      Missing  E",
    "   Employee                 Income                      UIC      CPP   A  P  S r",
    " Key  Name        Gross       Tax     UIC     CPP    Insured  Pensnble d  c  I r",
    "                                                                       d  d  N s",
};
inline constexpr char ReportHeadingAdvances[] = {'1', '0', ' ', ' ', ' '};

// Heading line 1 with another date (columns 61 to 68) and page number (columns 78 to 80).
inline std::string reportHeadingLine1(std::string_view date, std::string_view page) {
  std::string line(ReportHeading[0]);
  line.replace(60, 8, date);
  line.replace(77, 3, page);
  return line;
}

// The legend, maximums and rate lines, each printed after a blank line.
inline constexpr std::string_view ReportClosing[] = {
    " Errs column:   * - serious errors found,    M - minor errors                  ^",
    "  Maximums                         1107.60  696.00                              ",
    "   UIC Rate                          .0300                                      ",
};
inline constexpr char ReportClosingAdvance = '0';

}  // namespace t4::testing
