// t4-manpage PROGRAM TEMPLATE OUTPUT: writes the manual page of PROGRAM, its template with the
// sections that its option table makes. Runs at build time; it is not installed.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "manpages/manual_sources.h"
#include "options/man_page.h"
#include "options/shared_options.h"

namespace {

constexpr std::string_view Tool = "t4-manpage";
constexpr int BadUsage = 64;
constexpr int Failed = 1;

// Returns the exit status so that main can report and leave in one statement.
int fail(const std::string& message) {
  // The view is copied to a string because "%s" needs a terminating null, which a string_view does
  // not promise.
  std::fprintf(stderr, "%s: %s\n", std::string(Tool).c_str(), message.c_str());
  return Failed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s PROGRAM TEMPLATE OUTPUT\n", std::string(Tool).c_str());
    return BadUsage;
  }
  const std::string_view program = argv[1];
  const t4::manpages::ManualSource* source = t4::manpages::manualSource(program);
  if (source == nullptr) return fail("no option table for " + std::string(program));
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) return fail(std::string("cannot read ") + argv[2] + ": " + std::strerror(errno));
  std::ostringstream pageTemplate;
  // An empty template makes this insertion set the fail state of pageTemplate, but str() still
  // gives the empty text.
  pageTemplate << in.rdbuf();
  try {
    // The page is complete before the output is opened and truncated, so a bad template leaves an
    // earlier page as it was.
    const std::string page = t4::options::manualPage(pageTemplate.str(), source->usage,
                                                     source->table, t4::options::Version);
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << page;
    // Closing flushes the buffer, so the test after it also catches late write errors, as well as
    // a failed open.
    out.close();
    if (!out) return fail(std::string("cannot write ") + argv[3]);
  } catch (const t4::options::BadManualTemplate& bad) {
    return fail(std::string(argv[2]) + ": " + bad.what());
  }
  return 0;
}
