// The printed forms as plain text pages.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/preview/lst_pages.h"

namespace t4::preview {

// UTF-8 text, one line of text for every form line (each ended by a line feed), so every page
// has exactly its form length in lines. Each column shows the last non-space character struck
// there; trailing spaces are trimmed.
std::string textPage(const Page& page);

// The text pages of a printing, handed to `write` one page at a time as the layout finishes
// them, a form feed before every page after the first.
class TextPages : public FormSink {
 public:
  explicit TextPages(std::function<void(std::string_view)> write) : write_(std::move(write)) {}
  void form(const Page& page, std::span<const PrinterNote> notes) override;

 private:
  std::function<void(std::string_view)> write_;
  bool first_ = true;
};

// All the pages at once, as TextPages writes them.
std::string textPages(const PrintedForms& forms);

}  // namespace t4::preview
