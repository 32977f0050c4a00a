// The printer targets "pdf:FILE" and "pdf+captions:FILE" end to end: the real program in tmux
// prints an error check report and then a slip run; each is one whole PDF in a file of its own,
// and the run's last lines say which is where.
#include <gtest/gtest.h>

#include <csignal>

#include "pdf_tools.h"
#include "platform/sqlite/sqlite_indexed_file.h"
#include "support/files.h"
#include "support/tmux_session.h"

namespace t4::preview {
namespace {

using e2e::TmuxSession;
using e2e::TmuxTest;
using testing::namesIn;
using testing::pageSizes;
using testing::PlacedWord;
using testing::placedWords;

// A stored T4 record: its key, a surname and a gross pay of 25000.00; other amounts zero.
std::string storedT4(std::string_view key) {
  std::string record(355, ' ');
  auto put = [&](std::size_t offset, std::string_view text) {
    record.replace(offset, text.size(), text);
  };
  put(0, key);
  put(5, "TREMBLAY");     // Surname
  put(137, "002500000");  // GrossPay
  for (std::size_t offset : {146, 162, 203, 212, 221, 230, 239, 248, 257, 266, 275, 284, 293, 302})
    put(offset, std::string(9, '0'));                                 // the 7.2 amounts
  for (std::size_t offset : {155, 171, 187}) put(offset, "0000000");  // the 5.2 amounts
  return record;
}

bool hasWord(const std::vector<PlacedWord>& words, PlacedWord expected) {
  return std::find(words.begin(), words.end(), expected) != words.end();
}

class PdfTargetEndToEnd : public TmuxTest {
 protected:
  PdfTargetEndToEnd() : TmuxTest(T4SLIPS_BINARY) {}

  void SetUp() override {
    if (!testing::popplerInstalled()) GTEST_SKIP() << "poppler-utils not installed";
  }
  std::filesystem::path pdf = session.currentFolder() / "out" / "T4.PDF";

  // Stores the T4s on drive A, starts the program with the printer target `target` ("pdf:"
  // or "pdf+captions:") and the PDF's folder made, and passes the opening notice.
  void startWithT4s(const std::vector<std::string>& keys, std::string_view target = "pdf:") {
    SqliteIndexedFile file{DriveMap(session.drives())};
    file.openForUpdate("A:T4INFMTN.IND");
    for (const auto& key : keys) ASSERT_TRUE(file.write(storedT4(key)).ok());
    file.close();
    std::filesystem::create_directory(pdf.parent_path());
    session.start(
        {.arguments = {"--printer", std::string(target) + pdf.string(), "RUN"}, .environment = {}});
    waitFor("Press the Enter (or Return) key to continue");
    enter();
  }
  // From the main menu to the question after the first lineup slip, the settings taken as
  // offered but for the drive letter typed.
  void toLineupQuestion(std::string_view drive = "") {
    waitFor("Enter 1 or 2 or Q");
    enter("2");
    waitFor("PRESS ENTER OR RETURN WHEN FINISHED");
    enter(drive);
    waitFor("PUT T4S IN PRINTER, HIT ENTER TO PRINT LINEUP");
    enter();
    waitFor("ENTER Y TO START T4S");
  }
  std::set<std::string> folderListing() { return namesIn(pdf.parent_path()); }
};

TEST_F(PdfTargetEndToEnd, ReportThenSlipRunEachWriteOneWholeFileOfTheirOwn) {
  startWithT4s({"K0001", "K0002"});
  waitFor("Enter 1 or 2 or Q");
  enter("1");
  waitFor("Type the disk drive");
  enter();
  waitFor("Enter the LETTER, & the KEY if required");
  enter("E");
  waitFor("E    Prints list of T4s");
  session.settled();

  // The report: one 66-line page, its heading at the top, the two T4s after it.
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 792"}));
  std::vector<PlacedWord> report = placedWords(pdf);
  EXPECT_TRUE(hasWord(report, {1, 1, 26, "T4", false}));
  EXPECT_TRUE(hasWord(report, {1, 1, 61, "92/12/31", false}));
  EXPECT_TRUE(hasWord(report, {1, 8, 1, "K0001", false}));
  EXPECT_TRUE(hasWord(report, {1, 9, 1, "K0002", false}));
  EXPECT_EQ(folderListing(), (std::set<std::string>{"T4.PDF"}));
  const std::string reportFile = testing::fileBytes(pdf);

  enter("Q");
  waitFor("Enter 1 or 2 or Q");
  enter("2");
  waitFor("PRESS ENTER OR RETURN WHEN FINISHED");
  session.press("Tab", 2);
  session.type("NORTHERN WIDGETS LTD");
  session.press("Tab");
  enter("123456789");
  waitFor("PUT T4S IN PRINTER, HIT ENTER TO PRINT LINEUP");
  enter();
  waitFor("ENTER Y TO START T4S");
  // While the run prints, the report's file stands as it was.
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 792"}));
  enter("Y");
  waitFor("Enter 1 or 2 or Q");
  session.settled();

  // The slip run, the run's second printing, goes to T4-2.PDF: the blank form the set-up line
  // feeds out, the lineup, one slip for each T4, each on its 24-line form, and the 66-line
  // totals page. The report stays in T4.PDF.
  const std::filesystem::path second = pdf.parent_path() / "T4-2.PDF";
  EXPECT_EQ(pageSizes(second), (std::vector<std::string>{"612 x 288", "612 x 288", "612 x 288",
                                                         "612 x 288", "612 x 792"}));
  EXPECT_TRUE(testing::fileBytes(pdf) == reportFile) << "the report's PDF was changed";
  std::vector<PlacedWord> slips = placedWords(second);
  EXPECT_TRUE(hasWord(slips, {2, 1, 1, "765432100", false}));
  EXPECT_TRUE(hasWord(slips, {2, 7, 47, "Ont.", false}));
  for (std::size_t page : {3, 4}) {
    std::string key = page == 3 ? "K0001" : "K0002";
    EXPECT_TRUE(hasWord(slips, {page, 1, 3, "2500000", false})) << page;
    EXPECT_TRUE(hasWord(slips, {page, 11, 2, "TREMBLAY", false})) << page;
    EXPECT_TRUE(hasWord(slips, {page, 12, 43, "NORTHERN", false})) << page;
    EXPECT_TRUE(hasWord(slips, {page, 14, 43, "123456789", false})) << page;
    EXPECT_TRUE(hasWord(slips, {page, 14, 59, key, false})) << page;
  }
  EXPECT_TRUE(hasWord(slips, {5, 1, 2, "UIC", false}));
  EXPECT_TRUE(hasWord(slips, {5, 2, 1, "RCDS", false}));
  for (const PlacedWord& word : slips) EXPECT_NE(word.page, 1u) << word;
  EXPECT_EQ(folderListing(), (std::set<std::string>{"T4-2.PDF", "T4.PDF"}));

  // After the closing lines, one line for each printing: what, how many pages, where.
  enter("Q");
  EXPECT_EQ(session.waitForExit(), 0);
  const std::vector<std::string> rows = session.screen();
  std::string lastClosingLine;  // 80 upper half blocks
  for (int i = 0; i < 80; ++i) lastClosingLine += "\u2580";
  const auto closing = std::find_if(rows.begin(), rows.end(), [&](const std::string& row) {
    return TmuxSession::trimmed(row) == lastClosingLine;
  });
  ASSERT_NE(closing, rows.end()) << session.screenText();
  ASSERT_GE(rows.end() - closing, 3) << session.screenText();
  EXPECT_EQ(TmuxSession::trimmed(closing[1]),
            "printed: error check report, 1 page, in " + pdf.string());
  EXPECT_EQ(TmuxSession::trimmed(closing[2]), "printed: slip run, 5 pages, in " + second.string());
}

// A second slip run that fails (no T4 file on drive B) leaves the first run's PDF as it was,
// byte for byte, writes none of its own, and keeps what it printed (its blank form and lineup)
// beside it; the printing that was completed is accounted for after the message.
TEST_F(PdfTargetEndToEnd, FailedRunKeepsFileAndPart) {
  startWithT4s({"K0001"});
  auto slipRun = [&](std::string_view drive) {
    toLineupQuestion(drive);
    enter("Y");
  };
  slipRun("");
  waitFor("Enter 1 or 2 or Q");
  session.settled();
  // The first run: its blank form, the lineup, one slip and the totals.
  EXPECT_EQ(pageSizes(pdf),
            (std::vector<std::string>{"612 x 288", "612 x 288", "612 x 288", "612 x 792"}));
  const std::string earlier = testing::fileBytes(pdf);

  slipRun("B");
  ASSERT_EQ(session.waitForExit(), 2) << session.screenText();
  EXPECT_TRUE(testing::fileBytes(pdf) == earlier) << "the earlier PDF was changed";
  const std::filesystem::path second = pdf.parent_path() / "T4-2.PDF";
  const std::filesystem::path partial = pdf.parent_path() / "T4-2.partial.PDF";
  EXPECT_EQ(folderListing(), (std::set<std::string>{"T4-2.partial.PDF", "T4.PDF"}));
  EXPECT_EQ(pageSizes(partial), (std::vector<std::string>{"612 x 288", "612 x 288"}));
  EXPECT_TRUE(hasWord(placedWords(partial), {2, 1, 1, "765432100", false}));
  const std::string joined = session.tmux({"capture-pane", "-t", "0", "-p", "-J"}).output;
  const std::string note = "t4slips: the printing did not end normally: " + second.string() +
                           " is as it was, and what was printed is kept in " + partial.string() +
                           "\nprinted: slip run, 4 pages, in " + pdf.string() + "\n";
  EXPECT_NE(joined.find(note), std::string::npos) << joined;
}

// A run interrupted while its printing is open (at the question after the lineup) keeps what
// it printed: the blank form finished, the lineup's form finished when the run ends.
TEST_F(PdfTargetEndToEnd, InterruptedRunKeepsItsPagesInThePartialFile) {
  startWithT4s({"K0001"});
  toLineupQuestion();
  session.signalProgram(SIGTERM);
  ASSERT_EQ(session.waitForExit(), 130) << session.screenText();
  const std::filesystem::path partial = pdf.parent_path() / "T4.partial.PDF";
  EXPECT_EQ(folderListing(), (std::set<std::string>{"T4.partial.PDF"}));
  EXPECT_EQ(pageSizes(partial), (std::vector<std::string>{"612 x 288", "612 x 288"}));
  EXPECT_TRUE(hasWord(placedWords(partial), {2, 1, 1, "765432100", false}));
  EXPECT_TRUE(hasWord(placedWords(partial), {2, 14, 59, "XXXXX", false}));
  const std::string joined = session.tmux({"capture-pane", "-t", "0", "-p", "-J"}).output;
  EXPECT_NE(joined.find("what was printed is kept in " + partial.string()), std::string::npos)
      << joined;
}

// "pdf+captions:FILE": a lineup checked on the screen straight from the run, every field named
// beside its field; Q after the lineup ends the run's printing with the totals.
TEST_F(PdfTargetEndToEnd, ALineupWithCaptionsStraightFromTheRun) {
  startWithT4s({}, "pdf+captions:");
  toLineupQuestion();
  enter("Q");
  waitFor("Enter 1 or 2 or Q");
  session.settled();

  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 288", "612 x 288", "612 x 792"}));
  std::vector<PlacedWord> words = placedWords(pdf);
  EXPECT_TRUE(hasWord(words, {2, 1, 1, "765432100", false}));
  EXPECT_TRUE(hasWord(words, {2, 2, 1, "Gross", true}));
  EXPECT_TRUE(hasWord(words, {2, 10, 2, "Surname", true}));
  EXPECT_TRUE(hasWord(words, {2, 11, 43, "Company", true}));
  for (const PlacedWord& word : words) {
    if (!word.small) continue;
    EXPECT_EQ(word.page, 2u) << word;  // the lineup's form alone
  }
  enter("Q");
  EXPECT_EQ(session.waitForExit(), 0);
}

}  // namespace
}  // namespace t4::preview
