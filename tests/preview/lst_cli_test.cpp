// t4slips-lst, the real binary: usage, exit statuses, text and PDF output.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "pdf_tools.h"
#include "streams.h"
#include "support/files.h"
#include "support/spawned_program.h"
#include "support/temp_dir.h"

namespace t4::preview {
namespace {

using namespace testing;
using t4::testing::TempDir;

// What a run through the shell gave, with the two output streams kept apart so that a test can
// require one of them to be empty.
struct LstRun {
  int status;
  std::string out;
  std::string err;
};

// A run of t4slips-lst in a child process of its own, with its maximum resident size. A child
// starts as a copy of the test, whose size counts for it until it runs the program: the test
// keeps nothing large in memory while it measures.
struct MeasuredRun {
  int status = -1;  // -1: it did not exit (the time limit ended it)
  std::string out;  // standard output, when under a megabyte
  // The size and the form feed count cover the whole output, even when it is too large for `out`,
  // which then stays empty.
  std::uintmax_t outBytes = 0;
  std::size_t outFormFeeds = 0;
  std::string err;
  long maxRssKib = 0;
};

// Runs t4slips-lst with `args`, standard input /dev/null, for at most `seconds`.
MeasuredRun measuredLst(const std::vector<std::string>& args, const std::filesystem::path& folder,
                        unsigned seconds = 30) {
  const std::filesystem::path out = folder / "stdout", err = folder / "stderr";
  const pid_t child = fork();
  if (child == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(126);
    dup2(in, 0), dup2(o, 1), dup2(e, 2);
    std::vector<char*> argv{const_cast<char*>(T4SLIPS_LST)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    alarm(seconds);  // the time limit outlives exec
    execv(T4SLIPS_LST, argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  MeasuredRun result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.outBytes = std::filesystem::file_size(out);
  if (result.outBytes < (1u << 20)) result.out = fileBytes(out);
  std::ifstream text(out, std::ios::binary);
  result.outFormFeeds = static_cast<std::size_t>(
      std::count(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>(), '\f'));
  result.err = fileBytes(err);
  result.maxRssKib = usage.ru_maxrss;
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return result;
}

// Far below the gigabytes that reading a whole bad capture took, far above what a page needs.
constexpr long BoundedRssKib = 32 * 1024;

class Lst : public ::testing::Test {
 protected:
  TempDir dir;
  std::filesystem::path capture = dir.path() / "LST.PRN";

  // Runs t4slips-lst with `args` (shell words), standard input from `input` when given.
  LstRun lst(const std::string& args, const std::filesystem::path& input = "/dev/null") {
    std::filesystem::path err = dir.path() / "stderr";
    Command command = run(std::string(T4SLIPS_LST) + " " + args + " <" + quoted(input.string()) +
                          " 2>" + quoted(err.string()));
    return LstRun{command.status, command.output, fileBytes(err)};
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
  // The test creates none of the captures named here. Status 64 instead of 2 thus shows that the
  // options are judged before a capture is opened.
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
  const std::tuple<std::filesystem::path, std::string, std::string> cases[] = {
      {dir.path() / "NONE.PRN", (dir.path() / "NONE.PRN").string(), "No such file or directory"},
      {dir.path(), dir.path().string(), "Is a directory"},
      // A name that would retitle the terminal and clear it is shown with escapes.
      {dir.path() / "\x1B]0;owned\x07\x1B[2J.PRN",
       (dir.path() / "\\x1B]0;owned\\x07\\x1B[2J.PRN").string(), "No such file or directory"},
  };
  for (const auto& [file, shown, cause] : cases) {
    LstRun result = lst(quoted(file.string()));
    EXPECT_EQ(result.status, 2) << file;
    EXPECT_EQ(result.err, "t4slips-lst: cannot read " + shown + ": " + cause + "\n");
  }
}

TEST_F(Lst, TextPagesOfACaptureFileOrStandardInput) {
  // The same bytes arrive in three ways, as a named file, as standard input without an operand,
  // and as standard input named by \"-\", and must give the same pages.
  writeFile(capture, slipRunBytes());
  for (const LstRun& result :
       {lst(quoted(capture.string())), lst("", capture), lst("-", capture)}) {
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, textOf(slipRunPages()));
    EXPECT_EQ(result.err, "");
  }
}

TEST_F(Lst, UninterpretedBytesAreListedOnStandardError) {
  // The unknown command is drawn from column 1 of the line that already holds TOTAL, so its two
  // characters replace T and O and leave \"←qTAL\". The second command ends with the input, before
  // its parameter.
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
  // At 72 points to the inch, the first two pages are 8.5 by 4 inches and the last is 8.5 by 11.
  EXPECT_EQ(pageSizes(pdf), (std::vector<std::string>{"612 x 288", "612 x 288", "612 x 792"}));
  EXPECT_EQ(placedWords(pdf), placedWords(textOf(slipRunPages())));

  // This run writes over the PDF of the first one and takes the capture from standard input, so it
  // also covers -o without an operand.
  LstRun captioned = lst("--captions -o " + quoted(pdf.string()), capture);
  EXPECT_EQ(captioned.status, 0);
  std::vector<std::string> captions;
  // Captions are told from printed text by their smaller type. Words are compared one by one, so a
  // caption such as \"First name\" counts as two.
  for (const PlacedWord& word : placedWords(pdf))
    if (word.small && (word.line == 10 || word.line == 16)) captions.push_back(word.text);
  EXPECT_EQ(captions,
            (std::vector<std::string>{"Surname", "First", "name", "Initial", "Post", "code"}));
}

TEST_F(Lst, UnwritablePdfExits2) {
  writeFile(capture, slipRunBytes());
  // A plain file stands where the path needs a folder, so creating the PDF fails with ENOTDIR
  // whatever the user's permissions are.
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

  // The capture itself, by its name, through a symbolic link, or a hard link: refused, and the
  // capture left as it was, with nothing beside it.
  const std::filesystem::path symbolic = dir.path() / "symbolic.prn";
  const std::filesystem::path hard = dir.path() / "hard.prn";
  std::filesystem::create_symlink(capture, symbolic);
  std::filesystem::create_hard_link(capture, hard);
  std::set<std::string> before = namesIn(dir.path());
  before.erase("stderr");
  for (const std::filesystem::path& pdf : {capture, symbolic, hard}) {
    const LstRun result = lst("-o " + quoted(pdf.string()) + " " + quoted(capture.string()));
    EXPECT_EQ(result.status, 64) << pdf;
    EXPECT_EQ(result.err, "t4slips-lst: will not write the printer preview " + pdf.string() +
                              ": it is the capture " + capture.string() +
                              " that it is made from\n");
    EXPECT_EQ(fileBytes(capture), slipRunBytes()) << pdf;
  }
  std::set<std::string> after = namesIn(dir.path());
  after.erase("stderr");
  EXPECT_EQ(after, before);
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
  EXPECT_EQ(fileBytes(dir.path() / "stderr"), "t4slips-lst: interrupted (SIGTERM)\n");
  EXPECT_EQ(fileBytes(pdf), "earlier");
  EXPECT_EQ(namesIn(dir.path()), (std::set<std::string>{"SLIPS.PDF", "stderr", "stdout"}));
}

// Input that is not printer output ends the run at once, with one message that says where and
// why: status 65, nothing on standard output, no PDF file, in bounded memory however long the
// input.
TEST_F(Lst, InputThatIsNotPrinterOutputIsRefusedWhereItGoesWrong) {
  const std::string slipRun = slipRunBytes();
  const std::string slipRunLines =
      std::to_string(std::count(slipRun.begin(), slipRun.end(), '\n') + 1);
  std::string controls;
  for (int k = 0; k < 20; ++k) controls += "\x01\x02\x03\x04\x05\x06\x07\x08";
  std::string overprinted;
  for (int k = 0; k < 100000; ++k) overprinted += "X\r";
  struct Case {
    const char* name;
    std::string bytes;  // of the capture; none: /dev/zero
    std::string where;
  };
  // clang-format off
  const Case cases[] = {
      {"NUL bytes", std::string(1 << 20, '\0'), "at byte 0 (line 1), a NUL byte, which no printer command sends alone"},
      {"a NUL after a slip run", slipRun + std::string(100, '\0'), "at byte " + std::to_string(slipRun.size()) + " (line " + slipRunLines + "), a NUL byte, which no printer command sends alone"},
      {"a 1 MB line", printed(' ', "TOTAL") + "\n" + std::string(1 << 20, 'A'), "at byte 83 (line 3), a line of more than 1024 bytes"},
      {"control codes", "TOTAL\n" + controls, "at byte 70 (line 2), more than 64 bytes that no printer command explains"},
      {"one line struck over and over", overprinted, "at byte 84480 (line 1), a form struck over more than 8 times"},
      {"/dev/zero", "", "at byte 0 (line 1), a NUL byte, which no printer command sends alone"},
  };
  // clang-format on
  for (const Case& c : cases) {
    const std::filesystem::path input =
        c.bytes.empty() ? std::filesystem::path("/dev/zero") : capture;
    if (!c.bytes.empty()) writeFile(capture, c.bytes);
    const std::filesystem::path pdf = dir.path() / "OUT.PDF";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{input.string()},
          std::vector<std::string>{"-o", pdf.string(), input.string()}}) {
      const MeasuredRun result = measuredLst(args, dir.path());
      EXPECT_EQ(result.status, 65) << c.name;
      EXPECT_EQ(result.err,
                "t4slips-lst: " + input.string() + " is not printer output: " + c.where + "\n")
          << c.name;
      EXPECT_EQ(result.out, "") << c.name;
      EXPECT_LT(result.maxRssKib, BoundedRssKib) << c.name;
    }
    EXPECT_EQ(namesIn(dir.path()), std::set<std::string>{"LST.PRN"}) << c.name << ": no output file";
  }
}

// A long capture is read as it comes, in bounded memory, the places not printed as sent listed
// in a few lines however many there are.
TEST_F(Lst, ALongCaptureIsReadPageByPage) {
  {
    std::ofstream file(capture, std::ios::binary);
    for (int k = 0; k < 30; ++k) file << "\n" << std::string(85, 'W') << "\r";  // each one wraps
    file << printed(' ', SetUpLine);
    const std::string slip = slipBytes();
    for (int k = 0; k < 20000; ++k) file << slip;
  }
  const MeasuredRun text = measuredLst({capture.string()}, dir.path());
  EXPECT_EQ(text.status, 0);
  EXPECT_EQ(text.outFormFeeds, 20000u);  // a page for each slip after the first
  EXPECT_LT(text.maxRssKib, BoundedRssKib);
  std::vector<std::string> lines;
  std::istringstream err(text.err);
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 12u) << text.err;
  EXPECT_EQ(lines.front(), "t4slips-lst: 30 place(s) not printed as sent:");
  EXPECT_EQ(lines[1],
            "  page 1, line 3, column 1: 57 text beyond column 80, continued on the next line");
  EXPECT_EQ(lines.back(), "  and 20 more");

  if (!popplerInstalled()) return;
  const std::filesystem::path pdf = dir.path() / "LONG.PDF";
  const MeasuredRun drawn =
      measuredLst({"--captions", "-o", pdf.string(), capture.string()}, dir.path());
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_LT(drawn.maxRssKib, BoundedRssKib);
  // The long lines, the slips, the notes.
  expectSoundPdf(pdf);
  const Command info = run("pdfinfo " + quoted(pdf.string()));
  std::smatch pages;
  ASSERT_TRUE(std::regex_search(info.output, pages, std::regex(R"(\nPages: +(\d+)\n)")));
  EXPECT_EQ(pages[1], "20002");
}

// A slip run of 100,000 forms, sent through a pipe, is drawn as a PDF file of 100,000 pages in
// the memory of a few: each page goes out to the file as it is drawn, and what the file keeps
// for its end (the offsets of its objects) is a few bytes a page.
TEST_F(Lst, AHundredThousandPagesAreDrawnInBoundedMemory) {
  if (!popplerInstalled()) GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo) not installed";
  constexpr int Slips = 100000;
  const std::filesystem::path pipe = dir.path() / "SLIPS.PRN";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const pid_t writer = fork();
  if (writer == 0) {
    const int fd = ::open(pipe.c_str(), O_WRONLY);
    std::string hundred = printed(' ', SetUpLine);
    for (int k = 0; k < 100; ++k) hundred += slipBytes();
    for (int k = 0; k < Slips / 100; ++k) {
      for (std::size_t at = 0; at < hundred.size();) {
        const ssize_t wrote = ::write(fd, hundred.data() + at, hundred.size() - at);
        if (wrote <= 0) _exit(1);
        at += static_cast<std::size_t>(wrote);
      }
      if (k == 0) hundred.erase(0, printed(' ', SetUpLine).size());
    }
    _exit(0);
  }
  const std::filesystem::path pdf = dir.path() / "SLIPS.PDF";
  const MeasuredRun drawn =
      measuredLst({"--captions", "-o", pdf.string(), pipe.string()}, dir.path(), 100);
  int written = 0;
  ASSERT_EQ(::waitpid(writer, &written, 0), writer);
  EXPECT_TRUE(WIFEXITED(written) && WEXITSTATUS(written) == 0);
  EXPECT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(drawn.err, "");
  EXPECT_LT(drawn.maxRssKib, BoundedRssKib);
  // The set-up line's form, then a page for every slip.
  std::smatch pages;
  const std::string info = pdfInfo(pdf);
  ASSERT_TRUE(std::regex_search(info, pages, std::regex(R"(\nPages: +(\d+)\n)"))) << info;
  EXPECT_EQ(pages[1], std::to_string(Slips + 1));
  const auto page = [&](int number) {  // the file is checked once, by pdfInfo()
    const std::string n = std::to_string(number);
    return run("pdftotext -f " + n + " -l " + n + " " + quoted(pdf.string()) + " -").output;
  };
  const std::string first = page(2);
  EXPECT_NE(first.find(LineupSlip[0].substr(0, 9)), std::string::npos) << first;
  EXPECT_EQ(page(Slips + 1), first);
}

}  // namespace
}  // namespace t4::preview
