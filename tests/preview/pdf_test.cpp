// The PDF pages, read back with poppler-utils, and the printer target "pdf:FILE".
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <sstream>
#include <tuple>

#include "pdf_tools.h"
#include "platform/failures.h"
#include "platform/pdf/pdf_document.h"
#include "platform/preview/pdf_pages.h"
#include "platform/preview/text_pages.h"
#include "platform/printer/pdf_printer.h"
#include "platform/printer/printer_device.h"
#include "platform/signals/run_signals.h"
#include "printing/slip_captions.h"
#include "streams.h"
#include "support/files.h"
#include "support/temp_dir.h"
#include "text/utf8.h"

namespace t4::preview {
namespace {

using namespace testing;
using t4::testing::TempDir;

// The bytes drawn as a PDF file, as the printer target draws them.
void writePdf(std::string_view bytes, const std::filesystem::path& file,
              PreviewOptions options = {}) {
  files::OutputFile out(file, std::string(PreviewWhat));
  PdfRendering pdf(out, options);
  pdf.feed(bytes);
  out.commit(pdf.finish());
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
    writePdf(bytes, pdf, options);
    std::string text = textPages(forms);
    EXPECT_EQ(printedWords(placedWords(pdf)), placedWords(text));
    if (options.slipCaptions.empty()) {
      std::string layout = pdfText(pdf, "-layout");
      EXPECT_EQ(squeezedPages(layout), squeezedPages(text));
    }
  }
};

TEST_F(PdfPages, SlipRunPagesMatchTheTextPages) {
  expectSamePagesAsText(slipRunBytes());
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 288", "612 x 288", "612 x 792"}));
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"PREVIEW.PDF"}));
}

TEST_F(PdfPages, ReportPagesMatchTheTextPages) {
  expectSamePagesAsText(reportBytes());
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 792", "612 x 792"}));
}

TEST_F(PdfPages, OverprintedLayersAllReachThePdf) {
  writePdf(printed(' ', "ABC") + printed('*', "XYZ"), pdf);
  std::vector<PlacedWord> words = placedWords(pdf);
  EXPECT_EQ(words, (std::vector<PlacedWord>{{1, 2, 1, "ABC", false}, {1, 2, 1, "XYZ", false}}));
}

// Each slip field's caption stands beside its field, only on the slip form that carries print:
// below it where the next line is free, above it where the line below is printed, after it on
// its line where neither has room (the exemption flags, the stacked address lines).
TEST_F(PdfPages, CaptionsNameTheSlipFieldsBesideThem) {
  expectSamePagesAsText(slipRunBytes(), PreviewOptions{SlipCaptions});
  std::vector<PlacedWord> captions;
  for (const PlacedWord& word : placedWords(pdf))
    if (word.small) captions.push_back(word);
  // The first word of every caption, in the table's order: page 2, line, column.
  const std::vector<std::tuple<int, int, std::string>> expected = {
      {2, 1, "Gross"},     {2, 11, "CPP"},        {2, 18, "QPP"},           {2, 25, "UIC"},
      {2, 32, "RPP"},      {2, 41, "Tax"},        {2, 51, "UIC"},           {2, 60, "Reserved"},
      {2, 69, "CPP"},      {1, 74, "UIC"},        {5, 12, "Board+Housing"}, {5, 21, "Travel"},
      {5, 30, "Auto"},     {5, 38, "Loan"},       {5, 56, "Other"},         {5, 65, "Commissions"},
      {8, 1, "Union"},     {8, 10, "Charitable"}, {8, 27, "RPP"},           {8, 38, "DPSP"},
      {8, 47, "Province"}, {8, 53, "SIN"},        {10, 2, "Surname"},       {10, 21, "First"},
      {10, 37, "Initial"}, {12, 27, "Address"},   {11, 43, "Company"},      {13, 27, "Address"},
      {14, 27, "Address"}, {13, 43, "Account"},   {13, 59, "Key"},          {16, 2, "Post"},
  };
  ASSERT_EQ(expected.size(), SlipCaptions.size());
  for (const auto& [line, column, text] : expected)
    EXPECT_TRUE(std::find(captions.begin(), captions.end(),
                          PlacedWord{2, line, column, text, true}) != captions.end())
        << text << " at line " << line << ", column " << column;
  for (const PlacedWord& word : captions) EXPECT_EQ(word.page, 2u) << word;
}

// Readable at 100%: every caption in type of at least 7 points, none of its text box over the
// text box of any printed word, nor over another caption.
TEST_F(PdfPages, CaptionsAreReadableAndClearOfThePrint) {
  writePdf(slipRunBytes(), pdf, PreviewOptions{SlipCaptions});
  const std::vector<WordBox> words = wordBoxes(pdf);
  std::size_t captions = 0;
  for (const WordBox& caption : words) {
    if (!caption.small()) continue;
    ++captions;
    EXPECT_GE(caption.bottom - caption.top, 8.0) << caption.text;  // 7-point DejaVu Sans
    EXPECT_GE(caption.left, 0.0) << caption.text;
    EXPECT_LE(caption.right, 612.0) << caption.text;
    for (const WordBox& other : words) {
      if (&other == &caption) continue;
      EXPECT_FALSE(caption.overlaps(other)) << caption.text << " over " << other.text;
    }
  }
  EXPECT_GT(captions, SlipCaptions.size());  // several captions are two words
}

// No slip caption is squeezed to fit: each is drawn at full size or narrowed by a tenth at most.
TEST(SlipCaptionLayout, EveryCaptionAtLeastNineTenthsOfItsSize) {
  const std::vector<PlacedCaption> places = slipCaptionLayout(SlipCaptions);
  ASSERT_EQ(places.size(), SlipCaptions.size());
  for (std::size_t k = 0; k < places.size(); ++k)
    EXPECT_GE(places[k].scale, 0.9) << SlipCaptions[k].caption;
}

// On the captioned slip form every amount's box has a thin line before its last two positions,
// the cents, as the form has it; a text field's box has none, and plain pages have no boxes.
TEST_F(PdfPages, AmountBoxesHaveTheirCentsDivider) {
  struct Field {
    int line, column, width;  // form line, first position, positions
  };
  const Field amounts[] = {
      {1, 1, 9},  {1, 11, 7}, {1, 18, 6}, {1, 25, 7}, {1, 32, 8}, {1, 41, 9},
      {1, 51, 8}, {1, 60, 8}, {4, 12, 8}, {4, 21, 8}, {4, 30, 8}, {4, 38, 9},
      {4, 56, 9}, {4, 65, 9}, {7, 1, 8},  {7, 10, 8}, {7, 38, 8},
  };
  const Field texts[] = {{7, 27, 11}, {7, 47, 4}, {7, 53, 11}, {10, 2, 18}, {11, 43, 31}};
  auto columnX = [](int column) { return 18 + (column - 1) * 7.2; };
  // Below the baseline of the print, where digits leave their positions empty.
  auto lowInLine = [](int line) { return (line - 1) * 12 + 10.5; };
  std::filesystem::path images = dir.path() / "images";
  std::filesystem::create_directory(images);

  writePdf(slipRunBytes(), pdf, PreviewOptions{SlipCaptions});
  const GreyPage captioned(pdf, 2, images);
  for (const Field& f : amounts) {
    const double y = lowInLine(f.line);
    EXPECT_LT(captioned.darkest(columnX(f.column + f.width - 2), y), 215)
        << "line " << f.line << ", column " << f.column;
    EXPECT_GT(captioned.darkest(columnX(f.column) + 3.6, y), 225)  // the box alone
        << "line " << f.line << ", column " << f.column;
  }
  for (const Field& f : texts)
    EXPECT_GT(captioned.darkest(columnX(f.column + f.width - 2), lowInLine(f.line)), 225)
        << "line " << f.line << ", column " << f.column;

  writePdf(slipRunBytes(), pdf);
  const GreyPage plain(pdf, 2, images);
  for (const Field& f : amounts)
    EXPECT_GT(plain.darkest(columnX(f.column + f.width - 2), lowInLine(f.line)), 245)
        << "line " << f.line << ", column " << f.column;
}

TEST_F(PdfPages, UninterpretedBytesAreListedOnALastPage) {
  std::string bytes =
      printed(' ', "TOTAL") + "\n" + std::string{Esc, 'q'} + "\a" + std::string{Esc};
  PrintedForms forms = layOutPrinterBytes(bytes);
  ASSERT_EQ(forms.notes.size(), 3u);
  writePdf(bytes, pdf);
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 792", "612 x 792"}));
  std::string last = pdfText(pdf, "-layout -f 2 -l 2");
  std::string expected = "Printer bytes not printed as sent (3):\n";
  for (const PrinterNote& note : forms.notes) expected += describe(note) + "\n";
  EXPECT_EQ(squeezedPages(last), (std::vector<std::string>{expected}));
  std::string first = pdfText(pdf, "-layout -f 1 -l 1");
  EXPECT_EQ(squeezedPages(first), (std::vector<std::string>{"TOTAL\n←q•←\n"}));
}

// Each page marks in its margin the lines of its own notes, and only those.
TEST_F(PdfPages, MarginMarksStandOnTheLinesOfTheirOwnPage) {
  std::string bytes = "\n\n\a\fB\f\a\n\n\n\n\a";
  PrintedForms forms = layOutPrinterBytes(bytes);
  ASSERT_EQ(forms.pages.size(), 3u);
  writePdf(bytes, pdf);
  std::filesystem::path images = dir.path() / "images";
  std::filesystem::create_directory(images);
  EXPECT_EQ(redMarginLines(pdf, images), (std::vector<std::vector<int>>{{3}, {}, {1, 5}, {}}));
}

// Every character that the entry screen can type (code page 437 from 32 on, but 127) is drawn
// as its own glyph and read back from the page as itself: a line of each sixteen codes, the
// space left out (nothing is struck for it). pdftotext gives the no-break space (255) as a space,
// which stands amid its line, where pdftotext keeps it.
TEST_F(PdfPages, EveryCharacterTheScreenCanTypeReadsBackAsItself) {
  const auto asRead = [](std::string text) {
    for (std::size_t at; (at = text.find("\u00A0")) != std::string::npos;) text.replace(at, 2, " ");
    return text;
  };
  std::string bytes, expected;
  for (int row = 2; row < 16; ++row) {
    std::string line;
    for (int code = row * 16; code < row * 16 + 16; ++code)
      if (code != ' ' && code != 127 && code != 255) line += static_cast<char>(code);
    if (row == 15) line.insert(8, 1, '\xFF');
    bytes += line + "\r\n";
    expected += asRead(cp437ToUtf8(line)) + "\n";
  }
  writePdf(bytes, pdf);
  const std::string text = pdfText(pdf, "-layout");
  EXPECT_EQ(text.substr(0, expected.size()), expected);
  EXPECT_EQ(squeezedPages(text), (std::vector<std::string>{expected}));
  EXPECT_EQ(printedWords(placedWords(pdf)),
            placedWords(asRead(textPages(layOutPrinterBytes(bytes)))));
}

// The writer's page tree keeps every page in the order drawn, however the object numbers of
// the pages run: pages one after another, a form drawn between two pages, a font taken between
// two others.
TEST_F(PdfPages, TheWriterKeepsEveryPageInTheOrderDrawn) {
  {
    files::OutputFile out(pdf, "the test's PDF");
    pdf::Document document(out, {"pages", "t4slips tests"});
    pdf::Content content;
    const auto page = [&](double height) { document.page(612, height, content); };
    for (double height : {100, 200, 300}) page(height);
    pdf::Content sheet;
    sheet.rectangle(0, 0, 10, 10);
    sheet.fill();
    content.form(document.form(612, 100, sheet));
    page(400);
    const pdf::FontId font = document.font(pdf::Font::sansMono());
    page(500);
    content.text(font, 12, 18, 30, pdf::Font::sansMono().glyphs("LAST"));
    for (double height : {600, 700}) page(height);
    EXPECT_EQ(document.pages(), 7u);
    out.commit(document.finish());
  }
  EXPECT_EQ(pageSizes(pdf),
            (std::vector<std::string>{"612 x 100", "612 x 200", "612 x 300", "612 x 400",
                                      "612 x 500", "612 x 600", "612 x 700"}));
  EXPECT_EQ(squeezedPages(pdfText(pdf, "-layout -f 6 -l 6")), std::vector<std::string>{"LAST\n"});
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
    earlier = fileBytes(pdf);
    ASSERT_FALSE(earlier.empty());
  }
};

// Each opening writes one whole PDF at its close, into a file of its own: the first into FILE,
// the next ones into FILE-2, FILE-3, ...; each printing is accounted for with its pages.
TEST_F(PdfPrinterTarget, EachOpeningWritesOneWholeFileOfItsOwnAtClose) {
  auto printer = makePdfPrinter(pdf);
  printer->open();
  printer->name(PrintingKind::SlipRun);
  printer->write(slipRunBytes());
  EXPECT_FALSE(std::filesystem::exists(pdf));
  printer->close();
  EXPECT_EQ(pageSizes(pdf).size(), 3u);
  EXPECT_EQ(printedWords(placedWords(pdf)),
            placedWords(textPages(layOutPrinterBytes(slipRunBytes()))));
  const std::string slipRun = fileBytes(pdf);

  printer->open();
  printer->name(PrintingKind::ErrorCheckReport);
  printer->write(reportBytes());
  printer->close();
  print(*printer, slipRunBytes());  // named by nobody
  const std::filesystem::path second = dir.path() / "PREVIEW-2.PDF";
  const std::filesystem::path third = dir.path() / "PREVIEW-3.PDF";
  EXPECT_EQ(fileBytes(pdf), slipRun);
  EXPECT_EQ(pageSizes(second), (std::vector<std::string>{"612 x 792", "612 x 792"}));
  EXPECT_EQ(pageSizes(third).size(), 3u);
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{"PREVIEW-2.PDF", "PREVIEW-3.PDF", "PREVIEW.PDF"}));
  for (const auto& file : {pdf, second, third})
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  const std::vector<PrintingRecord> printings = printer->printings();
  ASSERT_EQ(printings.size(), 3u);
  const std::tuple<PrintingKind, std::size_t, std::string> expected[] = {
      {PrintingKind::SlipRun, 3, pdf.string()},
      {PrintingKind::ErrorCheckReport, 2, second.string()},
      {PrintingKind::Unnamed, 3, third.string()},
  };
  for (std::size_t i = 0; i < printings.size(); ++i)
    EXPECT_EQ(std::tie(printings[i].kind, printings[i].pages, printings[i].file), expected[i]) << i;
}

TEST_F(PdfPrinterTarget, CaptionsAreAnOptionOffByDefault) {
  print(*makePdfPrinter(pdf), slipRunBytes());
  for (const PlacedWord& word : placedWords(pdf)) EXPECT_FALSE(word.small) << word;
  print(*makePdfPrinter(pdf, PreviewOptions{SlipCaptions}), slipRunBytes());
  std::size_t small = 0;
  for (const PlacedWord& word : placedWords(pdf)) small += word.small;
  EXPECT_GE(small, SlipCaptions.size());
}

// The printer target chooses: "pdf:FILE" draws no captions even when the run offers them,
// "pdf+captions:FILE" draws the ones offered.
TEST_F(PdfPrinterTarget, OnlyThePdfPlusCaptionsTargetDrawsTheCaptions) {
  const std::pair<std::string, bool> cases[] = {{"pdf:", false}, {"pdf+captions:", true}};
  for (const auto& [form, captioned] : cases) {
    print(*makePrinterDevice(form + pdf.string(), PreviewOptions{SlipCaptions}), slipRunBytes());
    std::size_t small = 0;
    for (const PlacedWord& word : placedWords(pdf)) small += word.small;
    EXPECT_EQ(small > 0, captioned) << form;
    EXPECT_EQ(printedWords(placedWords(pdf)),
              placedWords(textPages(layOutPrinterBytes(slipRunBytes()))))
        << form;
  }
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"PREVIEW.PDF"}));
}

// A destination that cannot take the PDF fails when the printer opens, before anything prints.
TEST_F(PdfPrinterTarget, UnusableDestinationFailsAtOpen) {
  writeFile(dir.path() / "LST", "a file, not a folder");
  std::filesystem::create_directory(dir.path() / "FOLDER");
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {dir.path() / "LST" / "RUN.PDF", "cannot write the printer preview %: Not a directory"},
      {dir.path() / "FOLDER", "will not write the printer preview %: it is a folder"},
      {dir.path() / "FOLDER" / "", "will not write the printer preview %: it is a folder"},
      {"", "will not write the printer preview %: no file name given"},
  };
  for (const auto& [target, message] : cases) {
    auto printer = makePdfPrinter(target);
    std::string expected = message;
    expected.replace(expected.find('%'), 1, target.string());
    EXPECT_EQ(t4::testing::failureOf([&] { printer->open(); }), expected);
  }
  EXPECT_EQ(namesIn(dir.path() / "FOLDER"), std::set<std::string>{});
}

// A printing that ends otherwise than by its close leaves the earlier file as it was and keeps
// what it received beside it, with ".partial" before the extension; no temporary file stays.
TEST_F(PdfPrinterTarget, NeverClosedKeepsAPartialFile) {
  printEarlierFile();
  {
    auto printer = makePdfPrinter(pdf);
    printer->open();
    printer->write(slipRunBytes());
    EXPECT_EQ(namesIn(dir.path()).size(), 2u);  // the temporary file beside it
  }
  EXPECT_EQ(fileBytes(pdf), earlier);
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{"PREVIEW.PDF", "PREVIEW.partial.PDF"}));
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
  EXPECT_EQ(fileBytes(pdf), earlier);
  EXPECT_EQ(pageSizes(partial), (std::vector<std::string>{"612 x 792", "612 x 792"}));
  printer->abandon();  // not open: nothing more happens
  EXPECT_EQ(namesIn(dir.path()),
            (std::set<std::string>{"PREVIEW.PDF", "PREVIEW.partial.PDF"}));

  // The next printing, which ends normally, goes to a file of its own and says nothing.
  print(*printer, slipRunBytes());
  EXPECT_EQ(printer->abandonedNote(), "");
  EXPECT_EQ(fileBytes(pdf), earlier);
  EXPECT_EQ(pageSizes(dir.path() / "PREVIEW-2.PDF").size(), 3u);
}

// A printing that a signal cuts short still keeps what it received: the signal stops the
// printing, not the keeping.
TEST_F(PdfPrinterTarget, AbandonedAfterASignalStillKeepsThePart) {
  const InterruptGuard signals("t4slips-test");
  auto printer = makePdfPrinter(pdf);
  printer->open();
  printer->write(reportBytes());
  std::raise(SIGINT);
  printer->abandon();
  const std::filesystem::path partial = dir.path() / "PREVIEW.partial.PDF";
  EXPECT_EQ(printer->abandonedNote(), "the printing did not end normally: " + pdf.string() +
                                          " is as it was, and what was printed is kept in " +
                                          partial.string());
  EXPECT_EQ(pageSizes(partial), (std::vector<std::string>{"612 x 792", "612 x 792"}));
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"PREVIEW.partial.PDF"}));
}

// An abandoned printing that received nothing keeps nothing and says nothing.
TEST_F(PdfPrinterTarget, AbandonedEmptyKeepsNothing) {
  printEarlierFile();
  auto printer = makePdfPrinter(pdf);
  printer->open();
  printer->abandon();
  EXPECT_EQ(printer->abandonedNote(), "");
  EXPECT_EQ(fileBytes(pdf), earlier);
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"PREVIEW.PDF"}));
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

// The N-th printing of a run goes to FILE with "-N" before its extension; the first to FILE.
TEST(PdfNumberedFile, NumberGoesBeforeTheExtension) {
  const std::tuple<std::filesystem::path, std::size_t, std::filesystem::path> cases[] = {
      {"slips.pdf", 1, "slips.pdf"},
      {"slips.pdf", 2, "slips-2.pdf"},
      {"out/T4.PDF", 12, "out/T4-12.PDF"},
      {"/tmp/run.2.pdf", 3, "/tmp/run.2-3.pdf"},
      {"slips", 2, "slips-2"},
      {".slips", 2, ".slips-2"},
  };
  for (const auto& [file, printing, numbered] : cases)
    EXPECT_EQ(numberedFileOf(file, printing), numbered) << file << " " << printing;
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
  EXPECT_EQ(fileBytes(pdf), earlier);
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"PREVIEW.PDF"}));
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
  EXPECT_EQ(fileBytes(pdf), earlier);
}

}  // namespace
}  // namespace t4::preview
