#include "platform/preview/text_pages.h"

#include <vector>

#include "text/cp437.h"
#include "text/spaces.h"
#include "text/utf8.h"

namespace t4::preview {
namespace {

using FormLine = std::u32string;

std::vector<FormLine> pageGrid(const Page& page) {
  std::vector<FormLine> grid(page.formLength, FormLine(FormColumns, U' '));
  for (const Stroke& stroke : page.strokes) {
    char32_t glyph = strokeGlyph(stroke);
    if (glyph != U' ') grid[stroke.line - 1][stroke.column - 1] = glyph;
  }
  return grid;
}

void appendLine(std::string& out, const FormLine& line) {
  for (const char32_t c : trimmedRight(std::u32string_view(line))) appendUtf8(out, c);
  out += '\n';
}

}  // namespace

std::string textPages(const PrintedForms& forms) {
  std::string out;
  for (std::size_t p = 0; p < forms.pages.size(); ++p) {
    if (p > 0) out += '\f';
    for (const FormLine& line : pageGrid(forms.pages[p])) appendLine(out, line);
  }
  return out;
}

}  // namespace t4::preview
