// The locale the terminal needs: ncursesw shows the box and block characters only under UTF-8.
#pragma once

namespace t4 {

// Selects the user's locale and makes sure its character set is UTF-8, falling back to
// C.UTF-8. Without a UTF-8 locale ncursesw shows the box and block characters as blanks, so
// the run must not start: throws std::runtime_error with a message for the operator.
void useUtf8Locale();

}  // namespace t4
