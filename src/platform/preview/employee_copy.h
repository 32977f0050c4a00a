// An employee's copy of a T4 slip as a PDF page of its own, for plain paper: a heading, the
// employer and the employee side by side, then the amounts in labelled boxes, grouped, each
// box read at a glance. The page is drawn from texts made by the caller (UTF-8); what the boxes
// hold and in which order is the caller's, how they are drawn is this file's.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/files/output_file.h"

namespace t4::preview {

// A labelled box: an amount (right-aligned, in figures) or a text (left-aligned).
struct CopyBox {
  std::string label;
  std::string value;
  bool amount = true;
};

// The employer or the employee: a heading, the name, the address lines, then facts such as the
// account number or the social insurance number.
struct CopyParty {
  std::string heading;
  std::string name;
  std::vector<std::string> lines;
  std::vector<CopyBox> facts;
};

// A group of boxes under its heading; a section without boxes is not drawn.
struct CopySection {
  std::string heading;
  std::vector<CopyBox> boxes;
};

struct EmployeeCopyPage {
  std::string mark;      // above the heading when given, in large capitals: "AMENDED"
  std::string title;     // "EMPLOYEE COPY"
  std::string form;      // "T4 1992"
  std::string subtitle;  // under the title
  CopyParty employer;
  CopyParty employee;
  std::vector<CopySection> sections;
  std::vector<std::string> footer;  // small lines at the foot of the page
  std::string documentTitle;        // the PDF's title
  std::string creator;              // the PDF's creator
};

// Draws `page` as a one-page US letter PDF into `out` and commits it. Throws
// FileServiceFailure when the file cannot be written.
void writeEmployeeCopy(const EmployeeCopyPage& page, files::OutputFile& out);

// Draws the pages that `next` fills in, one after the other until it answers false, as one PDF
// of US letter pages into `out`, and commits it; the file takes its title and creator from the
// first page. Writes nothing when `next` gives no page. Throws FileServiceFailure when the file
// cannot be written, and lets through what `next` throws.
void writeEmployeeCopies(const std::function<bool(EmployeeCopyPage&)>& next,
                         files::OutputFile& out);

}  // namespace t4::preview
