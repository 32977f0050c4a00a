// The printed forms as plain text pages.
#pragma once

#include <string>

#include "platform/preview/lst_pages.h"

namespace t4::preview {

// UTF-8 text, one line of text for every form line (each ended by a line feed), so every page
// has exactly its form length in lines. A form feed starts every page after the first. Each
// column shows the last non-space character struck there; trailing spaces are trimmed.
std::string textPages(const PrintedForms& forms);

}  // namespace t4::preview
