/*
 * Adopts the locale set in the environment if nl_langinfo then reports UTF-8, else tries C.UTF-8,
 * checking the codeset again because a successful setlocale alone does not prove it.
 */
#include "platform/ncurses/utf8_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>
#include <stdexcept>

namespace t4 {
namespace {

bool codesetIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

void useUtf8Locale() {
  std::setlocale(LC_ALL, "");
  if (codesetIsUtf8()) return;
  if (std::setlocale(LC_ALL, "C.UTF-8") && codesetIsUtf8()) return;
  throw std::runtime_error(
      "t4slips needs a UTF-8 locale to show its screens, and none is available "
      "(set LANG to a UTF-8 locale such as C.UTF-8)");
}

}  // namespace t4
