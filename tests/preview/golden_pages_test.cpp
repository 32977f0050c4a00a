// The pages of real printings of the sample drive (examples/employees-1992.csv): an error check
// report, a lineup that the operator stopped after the first slip, and a whole slip run. The
// captures in golden/ are what the program sent to the printer file; beside each are its pages
// as the renderer that laid out a whole capture at close drew them: the text pages, the text of
// every PDF page through pdftotext -layout, and every word of the PDF with its box, which the
// pages must hold within half a point. The
// printer target and t4slips-lst must draw the same pages however the bytes arrive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <tuple>

#include "pdf_tools.h"
#include "platform/printer/pdf_printer.h"
#include "printing/slip_captions.h"
#include "support/temp_dir.h"

namespace t4::preview {
namespace {

using namespace testing;
using t4::testing::TempDir;

const std::filesystem::path Golden = T4_GOLDEN_DIR;

struct Printing {
  const char* name;
  bool captions;
};
const Printing Printings[] = {
    {"report", false}, {"lineup", false}, {"lineup", true}, {"slip-run", false}, {"slip-run", true},
};

std::string goldenName(const Printing& p, std::string_view what) {
  return std::string(p.name) + (p.captions ? ".captions" : "") + std::string(what);
}

// "page W H" for every page, each followed by its words, "LEFT TOP RIGHT BOTTOM TEXT", in the
// order of the page (by line, then from the left), not in pdftotext's reading order.
std::string wordList(const std::filesystem::path& pdf) {
  std::ostringstream out;
  const std::vector<std::string> sizes = pageSizes(pdf);
  std::vector<WordBox> words = wordBoxes(pdf);
  std::stable_sort(words.begin(), words.end(), [](const WordBox& a, const WordBox& b) {
    return std::tuple(a.page, std::lround(a.top), a.left) <
           std::tuple(b.page, std::lround(b.top), b.left);
  });
  auto word = words.begin();
  for (std::size_t page = 1; page <= sizes.size(); ++page) {
    std::string size = sizes[page - 1];
    size.replace(size.find(" x "), 3, " ");
    out << "page " << size << "\n";
    for (; word != words.end() && word->page == page; ++word) {
      char box[128];
      std::snprintf(box, sizeof box, "%.3f %.3f %.3f %.3f ", word->left, word->top, word->right,
                    word->bottom);
      out << box << word->text << "\n";
    }
  }
  return out.str();
}

// The word lists agree line by line: the same pages and words, the boxes within half a point.
void expectSameWords(const std::string& actual, const std::string& expected) {
  std::istringstream a(actual), e(expected);
  std::string lineA, lineE;
  int line = 0;
  while (std::getline(e, lineE)) {
    ++line;
    ASSERT_TRUE(std::getline(a, lineA)) << "missing from line " << line << ": " << lineE;
    if (lineE.starts_with("page")) {
      ASSERT_EQ(lineA, lineE) << "line " << line;
      continue;
    }
    std::istringstream wa(lineA), we(lineE);
    double boxA[4], boxE[4];
    for (int k = 0; k < 4; ++k) wa >> boxA[k], we >> boxE[k];
    std::string textA, textE;
    std::getline(wa, textA);
    std::getline(we, textE);
    ASSERT_EQ(textA, textE) << "line " << line;
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(boxA[k], boxE[k], 0.5) << "line " << line << textE;
  }
  EXPECT_FALSE(std::getline(a, lineA)) << "more words than before: " << lineA;
}

class GoldenPages : public ::testing::TestWithParam<Printing> {
 protected:
  void SetUp() override {
    if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
  }
  TempDir dir;
  std::filesystem::path pdf = dir.path() / "PAGES.PDF";
  std::string capture() const { return fileBytes(Golden / (std::string(GetParam().name) + ".prn")); }
  PreviewOptions options() const {
    return GetParam().captions ? PreviewOptions{SlipCaptions} : PreviewOptions{};
  }

  void expectGoldenPdf() {
    const Printing& p = GetParam();
    EXPECT_EQ(pdfText(pdf, "-layout"),
              fileBytes(Golden / goldenName(p, ".layout.txt")));
    expectSameWords(wordList(pdf), fileBytes(Golden / goldenName(p, ".words.txt")));
  }
};

// The printer target, given the capture as the program writes it: one printed line a write.
TEST_P(GoldenPages, ThePrinterTargetDrawsThePagesAsBefore) {
  const std::string bytes = capture();
  auto printer = makePdfPrinter(pdf, options());
  printer->open();
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\r', at);
    end = end == std::string::npos ? bytes.size() : end + 1;
    printer->write(std::string_view(bytes).substr(at, end - at));
    at = end;
  }
  printer->close();
  expectGoldenPdf();
}

TEST_P(GoldenPages, TheCaptureToolDrawsThePagesAsBefore) {
  const std::filesystem::path input = Golden / (std::string(GetParam().name) + ".prn");
  const std::string captions = GetParam().captions ? "--captions " : "";
  Command pdfRun = run(std::string(T4SLIPS_LST) + " " + captions + "-o " + quoted(pdf.string()) +
                       " " + quoted(input.string()) + " 2>&1");
  EXPECT_EQ(pdfRun.status, 0) << pdfRun.output;
  EXPECT_EQ(pdfRun.output, "");
  expectGoldenPdf();
  if (GetParam().captions) return;
  Command textRun = run(std::string(T4SLIPS_LST) + " " + quoted(input.string()));
  EXPECT_EQ(textRun.status, 0);
  EXPECT_EQ(textRun.output, fileBytes(Golden / (std::string(GetParam().name) + ".txt")));
}

// The pages of a PDF's layout text, each ended by its form feed.
std::vector<std::string> layoutPages(const std::string& layout) {
  std::vector<std::string> pages;
  for (std::size_t at = 0; at < layout.size();) {
    std::size_t end = layout.find('\f', at);
    end = end == std::string::npos ? layout.size() : end + 1;
    pages.push_back(layout.substr(at, end - at));
    at = end;
  }
  return pages;
}

// A slip run cut short halfway through its slips: the pages drawn so far, the slip being
// printed among them, are kept in the partial file, each as it stands in the whole run.
TEST(GoldenPartialPages, ASlipRunCutShortKeepsItsPagesInThePartialFile) {
  if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
  TempDir dir;
  const std::filesystem::path pdf = dir.path() / "SLIPS.PDF";
  const std::string bytes = fileBytes(Golden / "slip-run.prn");
  auto printer = makePdfPrinter(pdf, PreviewOptions{SlipCaptions});
  printer->open();
  // Up to the 14th slip line that takes the paper to the next form: the 13th form is printed.
  int formFeeds = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t end = bytes.find('\r', at) + 1;
    if (bytes[at] == '\f' && ++formFeeds == 14) break;
    printer->write(std::string_view(bytes).substr(at, end - at));
    at = end;
  }
  printer->abandon();
  const std::filesystem::path partial = dir.path() / "SLIPS.partial.PDF";
  EXPECT_EQ(printer->abandonedNote(), "the printing did not end normally: " + pdf.string() +
                                          " is as it was, and what was printed is kept in " +
                                          partial.string());
  EXPECT_FALSE(std::filesystem::exists(pdf));
  const std::vector<std::string> kept =
      layoutPages(pdfText(partial, "-layout"));
  const std::vector<std::string> whole =
      layoutPages(fileBytes(Golden / "slip-run.captions.layout.txt"));
  ASSERT_EQ(kept.size(), 13u);
  for (std::size_t page = 0; page < kept.size(); ++page)
    EXPECT_EQ(kept[page], whole[page]) << "page " << page + 1;
}

INSTANTIATE_TEST_SUITE_P(SampleDrive, GoldenPages, ::testing::ValuesIn(Printings),
                         [](const ::testing::TestParamInfo<Printing>& info) {
                           std::string name = info.param.name;
                           name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                           return name + (info.param.captions ? "WithCaptions" : "");
                         });

}  // namespace
}  // namespace t4::preview
