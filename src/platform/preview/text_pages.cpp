/*
 * Replays a form's strokes onto a grid of characters and writes the grid out line by line; the
 * page-at-a-time sink and the all-at-once function share this path, so their text is the same.
 */
#include "platform/preview/text_pages.h"

#include <vector>

#include "text/spaces.h"
#include "text/utf8.h"

namespace t4::preview {
namespace {

using FormLine = std::u32string;

std::vector<FormLine> pageGrid(const Page& page) {
  std::vector<FormLine> grid(page.formLength, FormLine(FormColumns, U' '));
  for (const Stroke& stroke : page.strokes) {
    char32_t glyph = strokeGlyph(stroke);
    // Strokes count lines and columns from 1, the grid from 0. A blank never erases: "A" and then
    // a space struck in column 5 leave "A" at index 4.
    if (glyph != U' ') grid[stroke.line - 1][stroke.column - 1] = glyph;
  }
  return grid;
}

void appendLine(std::string& out, const FormLine& line) {
  for (const char32_t c : trimmedRight(std::u32string_view(line))) appendUtf8(out, c);
  out += '\n';
}

}  // namespace

std::string textPage(const Page& page) {
  std::string out;
  for (const FormLine& line : pageGrid(page)) appendLine(out, line);
  return out;
}

void TextPages::form(const Page& page, std::span<const PrinterNote>) {
  std::string text = first_ ? std::string() : std::string("\f");
  first_ = false;
  text += textPage(page);
  write_(text);
}

std::string textPages(const PrintedForms& forms) {
  std::string out;
  TextPages pages([&](std::string_view text) { out += text; });
  for (const Page& page : forms.pages) pages.form(page, {});
  return out;
}

}  // namespace t4::preview
