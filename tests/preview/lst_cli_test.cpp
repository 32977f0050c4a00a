// t4slips-lst, the real binary: usage, exit statuses, text and PDF output.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "pdf_tools.h"
#include "streams.h"
#include "support/fake_platform.h"
#include "support/spawned_program.h"

namespace t4::preview {
namespace {

using namespace testing;
using t4::testing::TempDir;

struct LstRun {
  int status;
  std::string out;
  std::string err;
};

class Lst : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path capture = dir.path() / "LST.PRN";

  // Runs t4slips-lst with `args` (shell words), standard input from `input` when given.
  LstRun lst(const std::string& args, const std::filesystem::path& input = "/dev/null") {
    std::filesystem::path err = dir.path() / "stderr";
    Command command = run(std::string(T4SLIPS_LST) + " " + args + " <" + quoted(input.string()) +
                          " 2>" + quoted(err.string()));
    return LstRun{command.status, command.output, readFile(err)};
  }
};

TEST_F(Lst, HelpShowsUsage) {
  LstRun result = lst("--help");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out.substr(0, result.out.find('\n')),
            "Usage: t4slips-lst [--captions] [-o FILE.pdf] [CAPTURE]");
  EXPECT_EQ(result.err, "");
}

TEST_F(Lst, BadUsageExits64WithAClearMessage) {
  const std::pair<std::string, std::string> cases[] = {
      {"--page", "unknown option --page"},
      {"-o", "option -o needs a value"},
      {"--output=", "option --output needs a value"},
      {"--captions=yes -o x.pdf", "option --captions takes no value"},
      {"a.prn b.prn", "only one capture can be rendered at a time"},
      {"--captions a.prn", "--captions needs -o FILE.pdf"},
  };
  for (const auto& [args, message] : cases) {
    LstRun result = lst(args);
    EXPECT_EQ(result.status, 64) << args;
    EXPECT_EQ(result.err,
              "t4slips-lst: " + message + "\nTry 't4slips-lst --help' for more information.\n")
        << args;
    EXPECT_EQ(result.out, "") << args;
  }
}

TEST_F(Lst, UnreadableCaptureExits2) {
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {dir.path() / "NONE.PRN", "No such file or directory"},
      {dir.path(), "Is a directory"},
  };
  for (const auto& [file, cause] : cases) {
    LstRun result = lst(quoted(file.string()));
    EXPECT_EQ(result.status, 2) << file;
    EXPECT_EQ(result.err, "t4slips-lst: cannot read " + file.string() + ": " + cause + "\n");
  }
}

TEST_F(Lst, TextPagesOfACaptureFileOrStandardInput) {
  writeFile(capture, slipRunBytes());
  for (const LstRun& result :
       {lst(quoted(capture.string())), lst("", capture), lst("-", capture)}) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, textOf(slipRunPages()));
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(Lst, UninterpretedBytesAreListedOnStandardError) {
  writeFile(capture, printed(' ', "TOTAL") + std::string{Esc, 'q'} + "\n" + std::string{Esc, 'C'});
  LstRun result = lst(quoted(capture.string()));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, textOf({{66, {{2, "←qTAL"}, {3, "←C"}}}}));
  EXPECT_EQ(result.err,
            "t4slips-lst: 2 place(s) not printed as sent:\n"
            "  page 1, line 2, column 1: 1B 71 unknown ESC command\n"
            "  page 1, line 3, column 1: 1B 43 ESC command cut off at the end\n");
}

TEST_F(Lst, PdfOutput) {
  if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
  writeFile(capture, slipRunBytes());
  std::filesystem::path pdf = dir.path() / "SLIPS.PDF";
  LstRun plain = lst("-o " + quoted(pdf.string()) + " " + quoted(capture.string()));
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.out + plain.err, "");
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 288", "612 x 288", "612 x 792"}));
  EXPECT_EQ(placedWords(pdf), placedWords(textOf(slipRunPages())));

  LstRun captioned = lst("--captions -o " + quoted(pdf.string()), capture);
  EXPECT_EQ(captioned.status, 0);
  std::vector<std::string> captions;
  for (const PlacedWord& word : placedWords(pdf))
    if (word.small && (word.line == 10 || word.line == 16)) captions.push_back(word.text);
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Surname", "First", "name", "Initial", "Post", "code"}));
}

TEST_F(Lst, UnwritablePdfExits2) {
  writeFile(capture, slipRunBytes());
  writeFile(dir.path() / "OUT", "a file, not a folder");
  std::filesystem::path pdf = dir.path() / "OUT" / "SLIPS.PDF";
  LstRun result = lst("-o " + quoted(pdf.string()) + " " + quoted(capture.string()));
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err, "t4slips-lst: cannot write the printer preview " + pdf.string() +
                            ": Not a directory\n");
}

// A PDF that the output service refuses is a bad option, found before the capture is read.
TEST_F(Lst, APdfThatMustNotBeWrittenIsABadOption) {
  writeFile(capture, slipRunBytes());
  const std::filesystem::path drives = dir.path() / "drives";
  std::filesystem::create_directories(drives / "A");
  const std::filesystem::path database = dir.path() / "other.db";
  run("sqlite3 " + quoted(database.string()) + " 'CREATE TABLE t(x)'");
  writeFile(dir.path() / "journal-wal", "\x37\x7f\x06\x82 of a WAL");
  const std::pair<std::filesystem::path, std::string> cases[] = {
      {drives / "A" / "T4.PDF",
       "it is in the drives folder " + drives.string() + ", which holds the T4 information files"},
      {dir.path(), "it is a folder"},
      {dir.path() / "journal-wal", "it is an SQLite journal"},
  };
  for (const auto& [pdf, reason] : cases) {
    const LstRun result = lst("--drives " + quoted(drives.string()) + " -o " +
                              quoted(pdf.string()) + " " + quoted(capture.string()));
    EXPECT_EQ(result.status, 64) << pdf;
    EXPECT_EQ(result.err, "t4slips-lst: will not write the printer preview " + pdf.string() + ": " +
                              reason + "\n");
  }
  if (std::filesystem::exists(database)) {
    const LstRun result = lst("-o " + quoted(database.string()) + " " + quoted(capture.string()));
    EXPECT_EQ(result.status, 64);
    EXPECT_EQ(result.err, "t4slips-lst: will not write the printer preview " + database.string() +
                              ": it is an SQLite database\n");
  }
  EXPECT_TRUE(std::filesystem::is_empty(drives / "A"));
}

// An interrupt while the capture is still coming ends the run with status 130 and its message;
// the PDF is as it was and nothing is left beside it.
TEST_F(Lst, AnInterruptLeavesThePdfAsItWas) {
  const std::filesystem::path pdf = dir.path() / "SLIPS.PDF";
  writeFile(pdf, "earlier");
  t4::testing::SpawnedProgram rendering({T4SLIPS_LST, "-o", pdf.string()}, dir.path(),
                                        dir.path() / "stdout", dir.path() / "stderr");
  ASSERT_TRUE(rendering.feed(slipRunBytes()));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  rendering.signal(SIGTERM);
  const auto signalled = std::chrono::steady_clock::now();
  EXPECT_EQ(rendering.waitForExit(), 130);
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(1));
  EXPECT_EQ(readFile(dir.path() / "stderr"), "t4slips-lst: interrupted (SIGTERM)\n");
  EXPECT_EQ(readFile(pdf), "earlier");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"SLIPS.PDF", "stderr", "stdout"}));
}

}  // namespace
}  // namespace t4::preview
