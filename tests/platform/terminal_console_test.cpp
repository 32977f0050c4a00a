/*
 * Checks how TerminalConsole reads and writes lines while its NcursesTerminal stays unstarted. The
 * fixture puts a pipe on each side: type() feeds the bytes that readLine() takes, and shown()
 * collects what writeLine() sent. Input is typed before it is read, in amounts small enough for a
 * pipe to hold, so one thread is enough. Text is UTF-8 outside the console and code page 437
 * inside it.
 */
#include "platform/ncurses/terminal_console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace t4 {
namespace {

// A console whose keyboard and screen are pipes; its terminal never starts.
class ConsoleOnPipes : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(pipe(keyboardPipe), 0);
    ASSERT_EQ(pipe(screenPipe), 0);
  }
  void TearDown() override {
    for (int fd : {keyboardPipe[0], keyboardPipe[1], screenPipe[0], screenPipe[1]}) close(fd);
  }
  TerminalConsole console(std::optional<std::string> text) {
    return TerminalConsole(terminal, std::move(text), keyboardPipe[0], screenPipe[1]);
  }
  void type(std::string_view bytes) {
    ASSERT_EQ(write(keyboardPipe[1], bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
  }
  void endKeyboard() {
    // Closing the write end lets readLine() meet the end of input after the bytes already typed.
    // The -1 keeps TearDown() from closing a descriptor number that may have been reused.
    close(keyboardPipe[1]);
    keyboardPipe[1] = -1;
  }
  std::string shown() {
    // The read loop ends only when no write end is open, so this close comes first. The console
    // can write nothing afterwards: call shown() once, last.
    close(screenPipe[1]);
    screenPipe[1] = -1;
    std::string out;
    char buffer[256];
    for (ssize_t got; (got = read(screenPipe[0], buffer, sizeof buffer)) > 0;)
      out.append(buffer, got);
    return out;
  }

  NcursesTerminal terminal;
  int keyboardPipe[2] = {-1, -1};
  int screenPipe[2] = {-1, -1};
};

TEST_F(ConsoleOnPipes, FirstReadIsTheCommandLineTextThenTheKeyboard) {
  auto c = console("from the command line \xC3\xA9");
  type("typed line\nsecond\n");
  EXPECT_EQ(c.readLine(), "from the command line \x82");
  EXPECT_EQ(c.readLine(), "typed line");
  EXPECT_EQ(c.readLine(), "second");
}

TEST_F(ConsoleOnPipes, WithoutTextTheFirstReadTakesOneLineAndLeavesTheRest) {
  auto c = console(std::nullopt);
  type("first\r\nrest");
  endKeyboard();
  EXPECT_EQ(c.readLine(), "first");
  EXPECT_EQ(c.readLine(), "rest");
  EXPECT_EQ(c.readLine(), "");  // end of input
}

TEST_F(ConsoleOnPipes, EmptyCommandLineTextIsStillTheFirstLine) {
  auto c = console("");
  type("keyboard\n");
  EXPECT_EQ(c.readLine(), "");
  EXPECT_EQ(c.readLine(), "keyboard");
}

TEST_F(ConsoleOnPipes, LinesAreCutAt128Characters) {
  // The 72 characters over the limit are dropped, not kept for the next read, which returns the
  // typed line.
  auto c = console(std::string(200, 'x'));
  type(std::string(130, 'y') + "\n");
  EXPECT_EQ(c.readLine(), std::string(128, 'x'));
  EXPECT_EQ(c.readLine(), std::string(128, 'y'));
}

TEST_F(ConsoleOnPipes, WrittenLinesLoseTrailingSpacesAndComeOutAsUtf8) {
  auto c = console(std::nullopt);
  c.writeLine("\xDC\xDC opening line 92.1   ");
  c.writeLine("\xDD inner  spaces stay \xDE");
  c.writeLine("        ");
  EXPECT_EQ(shown(),
            "\xE2\x96\x84\xE2\x96\x84 opening line 92.1\n"
            "\xE2\x96\x8C inner  spaces stay \xE2\x96\x90\n"
            "\n");
}

}  // namespace
}  // namespace t4
