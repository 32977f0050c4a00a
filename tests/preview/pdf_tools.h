// Reading rendered PDF files back with poppler-utils (pdfinfo, pdftotext), and small helpers.
#pragma once

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/preview/lst_pages.h"
#include "support/files.h"
#include "support/pdf_check.h"
#include "support/shell_command.h"

namespace t4::preview::testing {

using t4::testing::Command;
using t4::testing::expectSoundPdf;
using t4::testing::fileBytes;
using t4::testing::namesIn;
using t4::testing::pdfInfo;
using t4::testing::pdfText;
using t4::testing::quoted;
using t4::testing::run;
using t4::testing::writeFile;

inline bool popplerInstalled() {
  return run("command -v pdftotext >/dev/null && command -v pdfinfo >/dev/null").status == 0;
}

// Page sizes in points, as pdfinfo reports them ("612 x 288").
inline std::vector<std::string> pageSizes(const std::filesystem::path& pdf) {
  expectSoundPdf(pdf);
  Command info = run("pdfinfo -f 1 -l 9999 " + quoted(pdf.string()) + " 2>&1");
  std::vector<std::string> sizes;
  std::regex size(R"(Page +\d+ size: +([0-9.]+ x [0-9.]+) pts)");
  for (std::sregex_iterator it(info.output.begin(), info.output.end(), size), end; it != end; ++it)
    sizes.push_back((*it)[1]);
  return sizes;
}

// For each page, the form lines (12 points each) that hold red in the left margin (the
// 18 points left of column 1), as pdftoppm paints the page at 72 dots per inch.
inline std::vector<std::vector<int>> redMarginLines(const std::filesystem::path& pdf,
                                                    const std::filesystem::path& folder) {
  const std::string prefix = (folder / "page").string();
  expectSoundPdf(pdf);
  run("pdftoppm -r 72 " + quoted(pdf.string()) + " " + quoted(prefix));
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".ppm") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  std::vector<std::vector<int>> pages;
  for (const std::filesystem::path& file : files) {
    std::istringstream in(fileBytes(file));
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    std::string pixels(std::size_t(width) * height * 3, '\0');
    in.read(pixels.data(), static_cast<std::streamsize>(pixels.size()));
    std::vector<int> lines;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 18; ++x) {
        const unsigned char* rgb =
            reinterpret_cast<const unsigned char*>(&pixels[(std::size_t(y) * width + x) * 3]);
        int line = y / 12 + 1;
        if (rgb[0] > 150 && rgb[1] < 100 && rgb[2] < 100 && (lines.empty() || lines.back() != line))
          lines.push_back(line);
      }
    pages.push_back(lines);
  }
  return pages;
}

// One word of the PDF's text, placed on the printer's grid; ordered by page, line, column.
struct PlacedWord {
  std::size_t page;
  int line;
  int column;
  std::string text;
  bool small;  // caption-sized, not printed text
  auto operator<=>(const PlacedWord&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const PlacedWord& w) {
  return out << "p" << w.page << " l" << w.line << " c" << w.column << (w.small ? " small " : " ")
             << w.text;
}

inline std::string unescaped(std::string text) {
  const std::pair<std::string, std::string> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities)
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;)
      text.replace(at, entity.size(), plain);
  return text;
}

// One word of the PDF with its text box (the font's ascent and descent), in points from the
// page's top left, as pdftotext reports it.
struct WordBox {
  std::size_t page;
  double left, top, right, bottom;
  std::string text;
  // Captions are set smaller than the print (about 8 points high against 14).
  bool small() const { return bottom - top < 11; }
  bool overlaps(const WordBox& other) const {
    return page == other.page && left < other.right && other.left < right && top < other.bottom &&
           other.top < bottom;
  }
};

inline std::vector<WordBox> wordBoxes(const std::filesystem::path& pdf) {
  std::string html = pdfText(pdf, "-bbox");
  std::regex item(
      R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  std::vector<WordBox> words;
  std::size_t page = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), item), end; it != end; ++it) {
    const std::smatch& m = *it;
    if (!m[1].matched) {
      ++page;
      continue;
    }
    words.push_back(WordBox{page, std::stod(m[1]), std::stod(m[2]), std::stod(m[3]),
                            std::stod(m[4]), unescaped(m[5])});
  }
  return words;
}

// Every word of the PDF with the line and column it stands at (12 points a line, 7.2 points a
// column from the 18-point left margin); a word's line is where its middle falls.
inline std::vector<PlacedWord> placedWords(const std::filesystem::path& pdf) {
  std::vector<PlacedWord> words;
  for (const WordBox& box : wordBoxes(pdf)) {
    int line = static_cast<int>(std::floor((box.top + box.bottom) / 2 / 12)) + 1;
    int column = static_cast<int>(std::lround((box.left - 18) / 7.2)) + 1;
    words.push_back(PlacedWord{box.page, line, column, box.text, box.small()});
  }
  std::sort(words.begin(), words.end());  // in page order, not pdftotext's reading order
  return words;
}

// The words of text pages (form feed between pages) with their lines and columns.
inline std::vector<PlacedWord> placedWords(const std::string& textPages) {
  std::vector<PlacedWord> words;
  std::size_t page = 1;
  int line = 1;
  int column = 1;
  std::string word;
  int wordColumn = 0;
  auto endWord = [&] {
    if (!word.empty()) words.push_back(PlacedWord{page, line, wordColumn, word, false});
    word.clear();
  };
  for (std::size_t k = 0; k < textPages.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(textPages[k]);
    if (c == '\f') {
      ++page;
      line = 1;
    } else if (c == '\n') {
      endWord();
      ++line;
      column = 1;
    } else if (c == ' ') {
      endWord();
      ++column;
    } else {
      if (word.empty()) wordColumn = column;
      word += static_cast<char>(c);
      if ((c & 0xC0) != 0x80) ++column;  // one column a character, not a UTF-8 byte
    }
  }
  endWord();
  std::sort(words.begin(), words.end());
  return words;
}

// Text with runs of spaces made one and blank lines left out, page by page.
inline std::vector<std::string> squeezedPages(const std::string& text) {
  std::vector<std::string> pages(1);
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    for (std::size_t at; (at = line.find('\f')) != std::string::npos;) {
      std::string before = line.substr(0, at);
      if (before.find_first_not_of(' ') != std::string::npos) pages.back() += before + "\n";
      pages.emplace_back();
      line = line.substr(at + 1);
    }
    std::string squeezed;
    for (char c : line)
      if (c != ' ' || (!squeezed.empty() && squeezed.back() != ' ')) squeezed += c;
    while (!squeezed.empty() && squeezed.back() == ' ') squeezed.pop_back();
    if (!squeezed.empty()) pages.back() += squeezed + "\n";
  }
  while (pages.size() > 1 && pages.back().empty()) pages.pop_back();
  return pages;
}

// Page `page` of the PDF in grey, 2 pixels a point: grey(x, y) at (x, y) in points.
class GreyPage {
 public:
  GreyPage(const std::filesystem::path& pdf, int page, const std::filesystem::path& folder) {
    const std::string prefix = (folder / "grey").string();
    const std::string number = std::to_string(page);
    expectSoundPdf(pdf);
    run("pdftoppm -gray -r 144 -f " + number + " -l " + number + " -singlefile " +
        quoted(pdf.string()) + " " + quoted(prefix));
    std::istringstream in(fileBytes(prefix + ".pgm"));
    std::string magic;
    int maximum = 0;
    in >> magic >> width_ >> height_ >> maximum;
    in.get();
    pixels_.resize(std::size_t(width_) * height_);
    in.read(pixels_.data(), static_cast<std::streamsize>(pixels_.size()));
  }
  // The darkest pixel of the 3 pixels about (x, y).
  int darkest(double x, double y) const {
    int row = static_cast<int>(y * 2), middle = static_cast<int>(x * 2);
    int darkest = 255;
    for (int column = middle - 1; column <= middle + 1; ++column)
      darkest = std::min(
          darkest, int(static_cast<unsigned char>(pixels_[std::size_t(row) * width_ + column])));
    return darkest;
  }

 private:
  int width_ = 0, height_ = 0;
  std::string pixels_;
};

}  // namespace t4::preview::testing
