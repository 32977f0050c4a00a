// The manual page of a program, made from its option table: the same table that makes its
// parser and its --help text writes the OPTIONS and ENVIRONMENT sections of the page, so the
// page cannot tell of an option the program does not take, or leave one out.
//
// The rest of a page is hand-written roff, a template in which placeholders stand for what the
// table makes. A block placeholder stands alone on its line:
//   @SYNOPSIS@     the program's name in bold and its synopsis, as the help's usage line has it
//   @OPTIONS@      one tagged paragraph per option (its form, what it does, variable, default),
//                  then `--`
//   @ENVIRONMENT@  one tagged paragraph per variable: one that stands in for an option, or
//                  one that stands alone (OptionKind::Variable)
// and @VERSION@ may stand anywhere in a line ("92.1").
#pragma once

#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "options/option_table.h"

namespace t4::options {

// A template that cannot make a page: an unknown or misplaced placeholder, or a section that
// the table needs and the template leaves out.
class BadManualTemplate : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `text` as roff input text: backslashes as \e, hyphens as \- (so that options can be copied
// from the page), each character outside ASCII as \[uXXXX], and a line that would start with
// a control character ('.' or '\'') guarded with \&. Line breaks are kept.
std::string roffText(std::string_view text);

// The body of the SYNOPSIS section.
std::string manSynopsis(const ProgramUsage& usage);
// The body of the OPTIONS section.
std::string manOptions(std::span<const Option> table);
// The body of the ENVIRONMENT section; empty when the table has no variable.
std::string manEnvironment(std::span<const Option> table);

// The page: `pageTemplate` with its placeholders filled. Throws BadManualTemplate when
// @OPTIONS@ is missing, when a table with variables meets a template without @ENVIRONMENT@,
// or at a placeholder it does not know.
std::string manualPage(std::string_view pageTemplate, const ProgramUsage& usage,
                       std::span<const Option> table, std::string_view version);

}  // namespace t4::options
