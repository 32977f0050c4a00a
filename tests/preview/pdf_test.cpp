// The PDF pages, read back with poppler-utils, and the printer target "pdf:FILE".
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "pdf_tools.h"
#include "platform/failures.h"
#include "platform/preview/pdf_pages.h"
#include "platform/preview/text_pages.h"
#include "platform/printer/pdf_printer.h"
#include "printing/slip_captions.h"
#include "streams.h"
#include "support/fake_platform.h"

namespace t4::preview {
namespace {

using namespace testing;
using t4::testing::TempDir;

std::vector<std::string> folderListing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<PlacedWord> printedWords(const std::vector<PlacedWord>& words) {
  std::vector<PlacedWord> printed;
  for (const PlacedWord& word : words)
    if (!word.small) printed.push_back(word);
  return printed;
}

class PdfPages : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
  }
  TempDir dir;
  std::filesystem::path pdf = dir.path() / "PREVIEW.PDF";

  // Renders the bytes to the PDF and checks it shows the same pages as the text output.
  void expectSamePagesAsText(const std::string& bytes, PreviewOptions options = {}) {
    PrintedForms forms = layOutPrinterBytes(bytes);
    writePdfPages(forms, pdf, options);
    std::string text = textPages(forms);
    EXPECT_EQ(printedWords(placedWords(pdf)), placedWords(text));
    if (options.slipCaptions.empty()) {
      std::string layout = run("pdftotext -layout " + quoted(pdf.string()) + " -").output;
      EXPECT_EQ(squeezedPages(layout), squeezedPages(text));
    }
  }
};

TEST_F(PdfPages, SlipRunPagesMatchTheTextPages) {
  expectSamePagesAsText(slipRunBytes());
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 288", "612 x 288", "612 x 792"}));
  EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"PREVIEW.PDF"}));
}

TEST_F(PdfPages, ReportPagesMatchTheTextPages) {
  expectSamePagesAsText(reportBytes());
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 792", "612 x 792"}));
}

TEST_F(PdfPages, OverprintedLayersAllReachThePdf) {
  PrintedForms forms = layOutPrinterBytes(printed(' ', "ABC") + printed('*', "XYZ"));
  writePdfPages(forms, pdf);
  std::vector<PlacedWord> words = placedWords(pdf);
  EXPECT_EQ(words, (std::vector<PlacedWord>{{1, 2, 1, "ABC", false}, {1, 2, 1, "XYZ", false}}));
}

// Each slip field's caption stands at its field: above it, below it on the form's first line, or
// left of it where the line above is printed; only on the slip form that carries print.
TEST_F(PdfPages, CaptionsNameTheSlipFields) {
  expectSamePagesAsText(slipRunBytes(), PreviewOptions{SlipCaptions});
  std::vector<PlacedWord> captions;
  for (const PlacedWord& word : placedWords(pdf))
    if (word.small) captions.push_back(word);
  for (const FieldCaption& c : SlipCaptions) {
    std::string first(c.caption.substr(0, c.caption.find(' ')));
    CaptionPlace place = captionPlace(SlipCaptions, c);
    int line = c.formLine + (place == CaptionPlace::Above ? -1 : place == CaptionPlace::Below);
    auto found = std::find_if(captions.begin(), captions.end(), [&](const PlacedWord& word) {
      bool column = place == CaptionPlace::Left ? word.column < c.column : word.column == c.column;
      return word.page == 2 && word.line == line && column && word.text == first;
    });
    EXPECT_NE(found, captions.end()) << c.caption;
  }
  EXPECT_EQ(captionPlace(SlipCaptions, SlipCaptions[0]),
            CaptionPlace::Below);  // Gross pay, form line 1
  EXPECT_EQ(captionPlace(SlipCaptions, SlipCaptions[10]),
            CaptionPlace::Above);  // Board+Housing, form line 4
  EXPECT_EQ(captionPlace(SlipCaptions, SlipCaptions[25]),
            CaptionPlace::Left);  // Address, under the surname
  EXPECT_EQ(captionPlace(SlipCaptions, SlipCaptions[26]),
            CaptionPlace::Above);  // Company, clear above
  for (const PlacedWord& word : captions) EXPECT_EQ(word.page, 2u) << word;
}

TEST_F(PdfPages, UninterpretedBytesAreListedOnALastPage) {
  std::string bytes =
      printed(' ', "TOTAL") + "\n" + std::string{Esc, 'q'} + "\a" + std::string{Esc};
  PrintedForms forms = layOutPrinterBytes(bytes);
  ASSERT_EQ(forms.notes.size(), 3u);
  writePdfPages(forms, pdf);
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 792", "612 x 792"}));
  std::string last = run("pdftotext -layout -f 2 -l 2 " + quoted(pdf.string()) + " -").output;
  std::string expected = "Printer bytes not printed as sent (3):\n";
  for (const PrinterNote& note : forms.notes) expected += describe(note) + "\n";
  EXPECT_EQ(squeezedPages(last), (std::vector<std::string>{expected}));
  std::string first = run("pdftotext -layout -f 1 -l 1 " + quoted(pdf.string()) + " -").output;
  EXPECT_EQ(squeezedPages(first), (std::vector<std::string>{"TOTAL\n←q•←\n"}));
}

// Each page marks in its margin the lines of its own notes, and only those.
TEST_F(PdfPages, MarginMarksStandOnTheLinesOfTheirOwnPage) {
  std::string bytes = "\n\n\a\fB\f\a\n\n\n\n\a";
  PrintedForms forms = layOutPrinterBytes(bytes);
  ASSERT_EQ(forms.pages.size(), 3u);
  writePdfPages(forms, pdf);
  std::filesystem::path images = dir.path() / "images";
  std::filesystem::create_directory(images);
  EXPECT_EQ(redMarginLines(pdf, images), (std::vector<std::vector<int>>{{3}, {}, {1, 5}, {}}));
}

// ---- The printer target ----

class PdfPrinterTarget : public PdfPages {
 protected:
  void print(LineDevice& printer, const std::string& bytes) {
    printer.open();
    for (std::size_t at = 0; at < bytes.size(); at += 81) printer.write(bytes.substr(at, 81));
    printer.close();
  }
  std::string earlier;
  void printEarlierFile() {
    auto printer = makePdfPrinter(pdf);
    print(*printer, reportBytes());
    earlier = readFile(pdf);
    ASSERT_FALSE(earlier.empty());
  }
};

TEST_F(PdfPrinterTarget, EachOpeningWritesOneWholeFileAtClose) {
  auto printer = makePdfPrinter(pdf);
  printer->open();
  printer->write(slipRunBytes());
  EXPECT_FALSE(std::filesystem::exists(pdf));
  printer->close();
  EXPECT_EQ(pageSizes(pdf).size(), 3u);
  EXPECT_EQ(printedWords(placedWords(pdf)),
            placedWords(textPages(layOutPrinterBytes(slipRunBytes()))));

  print(*printer, reportBytes());
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 792", "612 x 792"}));
  EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"PREVIEW.PDF"}));
  EXPECT_EQ(std::filesystem::status(pdf).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(PdfPrinterTarget, CaptionsAreAnOptionOffByDefault) {
  print(*makePdfPrinter(pdf), slipRunBytes());
  for (const PlacedWord& word : placedWords(pdf)) EXPECT_FALSE(word.small) << word;
  print(*makePdfPrinter(pdf, PreviewOptions{SlipCaptions}), slipRunBytes());
  std::size_t small = 0;
  for (const PlacedWord& word : placedWords(pdf)) small += word.small;
  EXPECT_GE(small, SlipCaptions.size());
}

// A destination that cannot take the PDF fails when the printer opens, before anything prints.
TEST_F(PdfPrinterTarget, UnusableDestinationFailsAtOpen) {
  writeFile(dir.path() / "LST", "a file, not a folder");
  std::filesystem::create_directory(dir.path() / "FOLDER");
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {dir.path() / "LST" / "RUN.PDF", "Not a directory"},
      {dir.path() / "FOLDER", "Is a directory"},
      {dir.path() / "FOLDER" / "", "no file name given"},
      {"", "no file name given"},
  };
  for (const auto& [target, cause] : cases) {
    auto printer = makePdfPrinter(target);
    try {
      printer->open();
      FAIL() << "open did not fail: " << target;
    } catch (const FileServiceFailure& failure) {
      EXPECT_EQ(std::string(failure.what()),
                "cannot write the printer preview " + target.string() + ": " + cause);
    }
  }
  EXPECT_EQ(folderListing(dir.path() / "FOLDER"), std::vector<std::string>{});
}

// A printing that ends otherwise than by its close leaves the earlier file as it was and keeps
// what it received beside it, with ".partial" before the extension; no temporary file stays.
TEST_F(PdfPrinterTarget, NeverClosedKeepsAPartialFile) {
  printEarlierFile();
  {
    auto printer = makePdfPrinter(pdf);
    printer->open();
    printer->write(slipRunBytes());
    EXPECT_EQ(folderListing(dir.path()).size(), 2u);  // the temporary file beside it
  }
  EXPECT_EQ(readFile(pdf), earlier);
  EXPECT_EQ(folderListing(dir.path()),
            (std::vector<std::string>{"PREVIEW.PDF", "PREVIEW.partial.PDF"}));
  EXPECT_EQ(printedWords(placedWords(dir.path() / "PREVIEW.partial.PDF")),
            placedWords(textPages(layOutPrinterBytes(slipRunBytes()))));
}

// An abandoned printing says where what it received is kept; a normal printing after it
// replaces the file and says nothing.
TEST_F(PdfPrinterTarget, AbandonedSaysWhereThePartIs) {
  printEarlierFile();
  auto printer = makePdfPrinter(pdf);
  printer->open();
  printer->write(reportBytes());
  printer->abandon();
  const std::filesystem::path partial = dir.path() / "PREVIEW.partial.PDF";
  EXPECT_EQ(printer->abandonedNote(), "the printing did not end normally: " + pdf.string() +
                                          " is as it was, and what was printed is kept in " +
                                          partial.string());
  EXPECT_EQ(readFile(pdf), earlier);
  EXPECT_EQ(pageSizes(partial), (std::vector<std::string>{"612 x 792", "612 x 792"}));
  printer->abandon();  // not open: nothing more happens
  EXPECT_EQ(folderListing(dir.path()),
            (std::vector<std::string>{"PREVIEW.PDF", "PREVIEW.partial.PDF"}));

  // The next printing that ends normally replaces the file and says nothing.
  print(*printer, slipRunBytes());
  EXPECT_EQ(printer->abandonedNote(), "");
  EXPECT_EQ(pageSizes(pdf).size(), 3u);
}

// An abandoned printing that received nothing keeps nothing and says nothing.
TEST_F(PdfPrinterTarget, AbandonedEmptyKeepsNothing) {
  printEarlierFile();
  auto printer = makePdfPrinter(pdf);
  printer->open();
  printer->abandon();
  EXPECT_EQ(printer->abandonedNote(), "");
  EXPECT_EQ(readFile(pdf), earlier);
  EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"PREVIEW.PDF"}));
}

// The partial file is FILE with ".partial" before its extension.
TEST(PdfPartialFile, MarkGoesBeforeTheExtension) {
  const std::pair<std::filesystem::path, std::filesystem::path> cases[] = {
      {"slips.pdf", "slips.partial.pdf"},
      {"out/T4.PDF", "out/T4.partial.PDF"},
      {"/tmp/run.2.pdf", "/tmp/run.2.partial.pdf"},
      {"slips", "slips.partial"},
      {".slips", ".slips.partial"},
  };
  for (const auto& [file, partial] : cases) EXPECT_EQ(partialFileOf(file), partial) << file;
}

// A write that fails part way (the file size limit stands in for a full disk) leaves the
// earlier file as it was and no temporary file behind.
TEST_F(PdfPrinterTarget, FailedWriteLeavesTheEarlierFileUntouched) {
  printEarlierFile();
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  auto printer = makePdfPrinter(pdf);
  printer->open();
  printer->write(slipRunBytes());
  std::string message;
  try {
    printer->close();
  } catch (const FileServiceFailure& failure) {
    message = failure.what();
  }
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(message, "cannot write the printer preview " + pdf.string() + ": File too large");
  EXPECT_EQ(readFile(pdf), earlier);
  EXPECT_EQ(folderListing(dir.path()), (std::vector<std::string>{"PREVIEW.PDF"}));
}

TEST_F(PdfPrinterTarget, ReadOnlyFolderLeavesTheEarlierFileUntouched) {
  if (geteuid() == 0) GTEST_SKIP() << "running as root: a read-only folder does not stop root";
  printEarlierFile();
  std::filesystem::permissions(
      dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto printer = makePdfPrinter(pdf);
  printer->open();
  printer->write(slipRunBytes());
  EXPECT_THROW(printer->close(), FileServiceFailure);
  EXPECT_EQ(readFile(pdf), earlier);
}

}  // namespace
}  // namespace t4::preview
