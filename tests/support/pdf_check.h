// Every PDF file a test reads back is first checked whole by qpdf --check (Debian qpdf): its
// syntax, its cross-reference, its streams and its page tree. A file it finds anything wrong
// in, even only a warning, fails the test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/shell_command.h"

namespace t4::testing {

inline void expectSoundPdf(const std::filesystem::path& pdf) {
  const Command check = run("qpdf --check " + quoted(pdf.string()) + " 2>&1");
  EXPECT_EQ(check.status, 0) << "qpdf --check " << pdf.string() << ":\n" << check.output;
}

// The text of a sound PDF by pdftotext, with its `options` ("-layout", "-f 2 -l 2").
inline std::string pdfText(const std::filesystem::path& pdf, const std::string& options = "") {
  expectSoundPdf(pdf);
  return run("pdftotext " + options + (options.empty() ? "" : " ") + quoted(pdf.string()) +
             " - 2>/dev/null")
      .output;
}

// What pdfinfo says of a sound PDF.
inline std::string pdfInfo(const std::filesystem::path& pdf) {
  expectSoundPdf(pdf);
  return run("pdfinfo " + quoted(pdf.string()) + " 2>&1").output;
}

}  // namespace t4::testing
