/*
 * Checks and quotes single words of a command line; a refused drive letter is quoted through the
 * same cut that shownWord gives other messages.
 */
#include "tools/option_values.h"

#include <cctype>

#include "options/option_table.h"
#include "text/shown.h"

namespace t4::tools {
namespace {

constexpr std::size_t ShownLength = 40;  // characters of a word that a message shows

}  // namespace

std::string shownWord(std::string_view word) {
  return shownUtf8(word, ShownLength);
}

char driveLetter(std::string_view value) {
  // The size is tested first, so an empty word never reaches value[0].
  if (value.size() != 1 || !std::isalpha(static_cast<unsigned char>(value[0])))
    throw options::BadUsage("--drive takes one drive letter, not \"" + shownWord(value) + "\"");
  return static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
}

}  // namespace t4::tools
