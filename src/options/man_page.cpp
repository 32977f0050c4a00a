/*
 * Fills a roff template line by line with sections made from an option table. manualPage drives
 * the work: a line that is exactly a block marker is replaced by what manSynopsis, manOptions or
 * manEnvironment returns, and ordinary lines are copied with the version put in. Text from the
 * table goes through roffText to be escaped, while the template's own lines are taken as finished
 * roff. The checks for required sections wait until the whole template is read.
 */
#include "options/man_page.h"

#include <array>
#include <cstdio>
#include <utility>

namespace t4::options {
namespace {

constexpr std::string_view SynopsisMarker = "@SYNOPSIS@";
constexpr std::string_view OptionsMarker = "@OPTIONS@";
constexpr std::string_view EnvironmentMarker = "@ENVIRONMENT@";
constexpr std::string_view VersionMarker = "@VERSION@";
constexpr char32_t Replacement = 0xFFFD;

// The code point of the UTF-8 sequence that starts at `at`, and its length in bytes; a byte
// that starts no well-formed sequence is U+FFFD, one byte long.
std::pair<char32_t, std::size_t> decoded(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = lead >= 0xF0 && lead < 0xF5   ? 4
                             : lead >= 0xE0                ? 3
                             : lead >= 0xC2 && lead < 0xE0 ? 2
                                                           : 0;
  if (length == 0 || at + length > text.size()) return {Replacement, 1};
  // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. For C3 A9 that gives 3, and the loop makes 3 << 6 | 0x29 = 0xE9.
  char32_t point = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[at + k]);
    if ((next & 0xC0) != 0x80) return {Replacement, 1};
    point = (point << 6) | (next & 0x3F);
  }
  // Indexed by length: the least code point that needs that many bytes. E0 80 80 decodes to 0,
  // below 0x800, so this overlong form is refused, as are surrogates.
  const std::array<char32_t, 5> smallest{0, 0, 0x80, 0x800, 0x10000};
  if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point < 0xE000))
    return {Replacement, 1};
  return {point, length};
}

std::string codePointEscape(char32_t point) {
  char escape[16];
  // At least four hex digits, more when needed: 0xE9 gives \[u00E9]. The longest form, \[u10FFFF],
  // takes 11 bytes with its terminator.
  std::snprintf(escape, sizeof escape, "\\[u%04X]", static_cast<unsigned>(point));
  return escape;
}

// Ends in \fR, the roman font, not the font that was set before, so bold and italic pieces can
// follow one another but not nest.
std::string bold(std::string_view text) {
  return "\\fB" + roffText(text) + "\\fR";
}

std::string italic(std::string_view text) {
  return "\\fI" + roffText(text) + "\\fR";
}

// How an option is written as the tag of its paragraph: optionForm() with fonts.
std::string taggedForm(const Option& option) {
  std::string form;
  if (option.shortName != '\0') form += bold(std::string("-") + option.shortName) + ", ";
  form += bold(option.name);
  if (option.kind == OptionKind::Value) form += " " + italic(option.valueName);
  return form;
}

bool isPlaceholderCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || c == '_';
}

// The first @NAME@ in `line` other than @VERSION@, or "".
std::string_view placeholderIn(std::string_view line) {
  for (std::size_t at = line.find('@'); at != std::string_view::npos; at = line.find('@', at + 1)) {
    std::size_t end = at + 1;
    while (end < line.size() && isPlaceholderCharacter(line[end])) ++end;
    // An empty or unclosed name is ordinary text. The search resumes just after this '@', so in
    // "@@OPTIONS@" the second one still starts a placeholder.
    if (end == at + 1 || end == line.size() || line[end] != '@') continue;
    const std::string_view name = line.substr(at, end + 1 - at);
    if (name != VersionMarker) return name;
  }
  return {};
}

std::string withVersion(std::string_view line, std::string_view version) {
  std::string out;
  std::size_t at = 0;
  for (std::size_t found = line.find(VersionMarker); found != std::string_view::npos;
       found = line.find(VersionMarker, at)) {
    out += line.substr(at, found - at);
    out += roffText(version);
    at = found + VersionMarker.size();
  }
  out += line.substr(at);
  return out;
}

// Uses the same test as manEnvironment, so a template may omit @ENVIRONMENT@ exactly when that
// section would be empty.
bool hasVariables(std::span<const Option> table) {
  for (const Option& option : table)
    if (!option.environment.empty()) return true;
  return false;
}

}  // namespace

std::string roffText(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (std::size_t at = 0; at < text.size();) {
    const char c = text[at];
    // The start of `text` counts as a line start even when the caller puts it mid-line; \& prints
    // nothing there.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    lineStart = c == '\n';
    if (static_cast<unsigned char>(c) >= 0x80) {
      const auto [point, length] = decoded(text, at);
      out += codePointEscape(point);
      at += length;
      continue;
    }
    if (c == '\\')
      out += "\\e";
    else if (c == '-')
      out += "\\-";
    else
      out += c;
    ++at;
  }
  return out;
}

std::string manSynopsis(const ProgramUsage& usage) {
  std::string line = bold(usage.program);
  if (!usage.synopsis.empty()) line += " " + roffText(usage.synopsis);
  return line + "\n";
}

std::string manOptions(std::span<const Option> table) {
  std::string out;
  for (const Option& option : table) {
    if (option.kind == OptionKind::Variable) continue;
    // .TP takes the next line as the tag, so the form must stay on one line and the help must
    // start on the following one.
    out += ".TP\n" + taggedForm(option) + "\n" + roffText(option.help) + "\n";
    if (!option.environment.empty()) out += ".br\nEnvironment: " + bold(option.environment) + "\n";
    if (!option.defaultText.empty()) out += ".br\nDefault: " + roffText(option.defaultText) + "\n";
  }
  // parseOptions handles `--` before it looks at the table, so the entry is added here and not by
  // a row.
  out += ".TP\n" + bold(EndOfOptions) + "\n" + roffText(EndOfOptionsHelp) + "\n";
  return out;
}

std::string manEnvironment(std::span<const Option> table) {
  std::string out;
  for (const Option& option : table) {
    if (option.environment.empty()) continue;
    out += ".TP\n" + bold(option.environment) + "\n";
    if (option.kind == OptionKind::Variable) {
      out += roffText(option.help) + "\n";
      continue;
    }
    // These sentences restate rules of the parser: flag() reads "0" as off, a variable counts only
    // when the option was not given, and nonEmpty drops an empty value. They must change together.
    if (option.kind == OptionKind::Flag)
      out += "Turns " + bold(option.name) + " on when set to anything but 0";
    else
      out += "The value of " + bold(option.name) + " when that option is not given";
    out += "; an empty value counts as not set.\n";
  }
  return out;
}

std::string manualPage(std::string_view pageTemplate, const ProgramUsage& usage,
                       std::span<const Option> table, std::string_view version) {
  std::string page;
  bool options = false;
  bool environment = false;
  for (std::size_t at = 0; at < pageTemplate.size();) {
    std::size_t end = pageTemplate.find('\n', at);
    if (end == std::string_view::npos) end = pageTemplate.size();
    const std::string_view line = pageTemplate.substr(at, end - at);
    at = end + 1;
    if (line == SynopsisMarker) {
      page += manSynopsis(usage);
    } else if (line == OptionsMarker) {
      page += manOptions(table);
      options = true;
    } else if (line == EnvironmentMarker) {
      page += manEnvironment(table);
      environment = true;
    } else if (const std::string_view name = placeholderIn(line); !name.empty()) {
      // A block marker gets here only when something shares its line, even one trailing space, so
      // it has its own message.
      const bool block =
          name == SynopsisMarker || name == OptionsMarker || name == EnvironmentMarker;
      throw BadManualTemplate(block ? std::string(name) + " must stand alone on its line"
                                    : "unknown placeholder " + std::string(name));
    } else {
      page += withVersion(line, version) + "\n";
    }
  }
  if (!options) throw BadManualTemplate("the template has no " + std::string(OptionsMarker));
  if (!environment && hasVariables(table))
    throw BadManualTemplate("the options have variables and the template has no " +
                            std::string(EnvironmentMarker));
  return page;
}

}  // namespace t4::options
