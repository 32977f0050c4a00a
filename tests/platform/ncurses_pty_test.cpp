// The ncurses terminal on a pseudo-terminal: real ncursesw, real escape sequences.
#include <gtest/gtest.h>
#include <pthread.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "common/screen_image.h"
#include "platform/failures.h"
#include "platform/ncurses/ncurses_terminal.h"
#include "platform/ncurses/terminal_console.h"
#include "platform/ncurses/utf8_locale.h"

namespace t4 {
namespace {

using namespace std::chrono_literals;

// A pseudo-terminal whose output is collected as it comes, and a terminal on its slave side.
class PtyTerminal : public ::testing::Test {
 protected:
  void SetUp() override { useUtf8Locale(); }

  void open(const char* term, unsigned short columns = 80, unsigned short rows = 25,
            ScreenSettings settings = {}) {
    winsize size{rows, columns, 0, 0};
    ASSERT_EQ(openpty(&masterFd, &slaveFd, nullptr, nullptr, &size), 0);
    screenOut = fdopen(dup(slaveFd), "w");
    keyboardIn = fdopen(dup(slaveFd), "r");
    drainer = std::thread([this] { collect(); });
    terminal = std::make_unique<NcursesTerminal>(screenOut, keyboardIn, term, settings);
  }

  void TearDown() override {
    terminal.reset();
    if (screenOut) std::fclose(screenOut);
    if (keyboardIn) std::fclose(keyboardIn);
    if (slaveFd >= 0) close(slaveFd);
    stopDraining = true;
    if (drainer.joinable()) drainer.join();
    if (masterFd >= 0) close(masterFd);
  }

  void collect() {
    char buffer[4096];
    while (!stopDraining) {
      const auto got = read(masterFd, buffer, sizeof buffer);
      if (got <= 0) {
        std::this_thread::sleep_for(1ms);
        continue;
      }
      std::lock_guard lock(outputMutex);
      collected.append(buffer, got);
    }
  }

  void type(std::string_view bytes) {
    ASSERT_EQ(write(masterFd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  std::string output() {
    std::lock_guard lock(outputMutex);
    return collected;
  }

  // Waits (up to 5 s) until the output shows `text` after position `from`.
  bool waitForOutput(std::string_view text, std::size_t from = 0) {
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(5ms))
      if (output().find(text, from) != std::string::npos) return true;
    return false;
  }

  // The attributes (SGR parameters: 4 underline, 7 reverse...) that the output from `from` on
  // sets right before `text`, or before anything when `text` is empty.
  std::set<std::string> attributesBefore(std::string_view text, std::size_t from = 0) {
    const std::regex sequence("\033\\[([0-9;]*)m" + std::string(text));
    const std::string out = output().substr(from);
    std::set<std::string> attributes;
    for (std::sregex_iterator it(out.begin(), out.end(), sequence), last; it != last; ++it) {
      std::stringstream params((*it)[1]);
      for (std::string p; std::getline(params, p, ';');) attributes.insert(p);
    }
    return attributes;
  }

  static std::string imageWithBoxes() {
    std::string image(ScreenSize, ' ');
    image.replace(imagePos(1, 1), ScreenColumns, std::string(ScreenColumns, '\xDC'));
    image.replace(imagePos(6, 1), 3, "\xC9\xCD\xBB");
    image.replace(imagePos(12, 5), 13, "T4 SLIP PRINT");
    image.replace(imagePos(25, 60), 11, "bottom edge");
    return image;
  }

  int masterFd = -1;
  int slaveFd = -1;
  std::FILE* screenOut = nullptr;
  std::FILE* keyboardIn = nullptr;
  std::unique_ptr<NcursesTerminal> terminal;
  std::thread drainer;
  std::atomic<bool> stopDraining = false;
  std::mutex outputMutex;
  std::string collected;
};

TEST_F(PtyTerminal, KeysBecomeAcceptKeysAndCodePage437Characters) {
  open("xterm");
  terminal->moveCursor(25, 71);
  // a, Shift-Tab, Left (keypad mode), Right, Up, Down, DEL, Delete, Tab, e acute, box line,
  // F5, Escape alone, Enter.
  type("a\033[Z\033OD\033OC\033OA\033OB\177\033[3~\t\xC3\xA9\xE2\x95\x90\033[15~");
  const KeyEvent expected[] = {
      KeyEvent::of('a'), {KeyKind::BackTab, 0}, {KeyKind::Left, 0},      {KeyKind::Right, 0},
      {KeyKind::Up, 0},  {KeyKind::Down, 0},    {KeyKind::Backspace, 0}, {KeyKind::Delete, 0},
      {KeyKind::Tab, 0}, KeyEvent::of('\x82'),  KeyEvent::of('\xCD'),    {KeyKind::Other, 0},
  };
  for (const auto& key : expected) EXPECT_EQ(terminal->readKey(), key);
  type("\033");
  EXPECT_EQ(terminal->readKey(), (KeyEvent{KeyKind::Other, 0}));
  type("\r");
  EXPECT_EQ(terminal->readKey(), (KeyEvent{KeyKind::Enter, 0}));
}

// The editing keys as the terminal sends them; Ctrl-End also where the terminal description
// does not name it (screen, as tmux gives): the xterm form is bound for it all the same.
struct EditingKeysCase {
  const char* term;
  const char* home;
  const char* end;
};

class PtyEditingKeys : public PtyTerminal, public ::testing::WithParamInterface<EditingKeysCase> {};

TEST_P(PtyEditingKeys, BecomeTheirAcceptKeys) {
  open(GetParam().term);
  terminal->moveCursor(25, 71);
  // Home, End, Ctrl-K, Ctrl-End, Ctrl-U (the tty's kill character, passed on in cbreak mode).
  type(std::string(GetParam().home) + GetParam().end + "\x0b\033[1;5F\x15" + "z");
  const KeyEvent expected[] = {{KeyKind::Home, 0},       {KeyKind::End, 0},
                               {KeyKind::BlankToEnd, 0}, {KeyKind::BlankToEnd, 0},
                               {KeyKind::BlankField, 0}, KeyEvent::of('z')};
  for (const auto& key : expected) EXPECT_EQ(terminal->readKey(), key);
}

INSTANTIATE_TEST_SUITE_P(Terms, PtyEditingKeys,
                         ::testing::Values(EditingKeysCase{"xterm", "\033OH", "\033OF"},
                                           EditingKeysCase{"screen", "\033[1~", "\033[4~"}),
                         [](const auto& info) { return std::string(info.param.term); });

// A marked stretch is drawn underlined (SGR 4 on xterm), its characters as they were; unmarked
// again, it goes back to the plain attribute. A full display unmarks everything.
TEST_F(PtyTerminal, MarkedFieldsAreUnderlinedAndKeepTheirCharacters) {
  open("xterm");
  terminal->writeImage(imageWithBoxes());
  ASSERT_TRUE(waitForOutput("bottom edge"));
  auto before = output().size();
  terminal->markField(12, 5, 13, true);
  ASSERT_TRUE(waitForOutput("T4 SLIP PRINT", before));
  EXPECT_TRUE(attributesBefore("T4 SLIP PRINT", before).contains("4")) << output().substr(before);
  EXPECT_EQ(terminal->shown(), imageWithBoxes());
  std::string marks(ScreenSize, ' ');
  marks.replace(imagePos(12, 5), 13, 13, '_');
  EXPECT_EQ(terminal->marks(), marks);
  before = output().size();
  terminal->markField(12, 5, 13, false);
  ASSERT_TRUE(waitForOutput("T4 SLIP PRINT", before));
  EXPECT_FALSE(attributesBefore("T4 SLIP PRINT", before).contains("4"));
  EXPECT_EQ(terminal->marks(), std::string(ScreenSize, ' '));
  terminal->markField(25, 60, 11, true);
  terminal->writeImage(imageWithBoxes());
  EXPECT_EQ(terminal->marks(), std::string(ScreenSize, ' '));
}

// Where the terminal cannot underline, reverse video (SGR 7) marks the fields instead.
TEST_F(PtyTerminal, ReverseVideoWhereTheTerminalCannotUnderline) {
  open("cons25");
  terminal->writeImage(imageWithBoxes());
  ASSERT_TRUE(waitForOutput("bottom edge"));
  const auto before = output().size();
  terminal->markField(12, 5, 13, true);
  ASSERT_TRUE(waitForOutput("T4 SLIP PRINT", before));
  EXPECT_TRUE(attributesBefore("T4 SLIP PRINT", before).contains("7")) << output().substr(before);
  EXPECT_FALSE(attributesBefore("", 0).contains("4"));
  EXPECT_EQ(terminal->shown(), imageWithBoxes());
}

// With the field attribute off (--plain) a marked field is drawn like the rest.
TEST_F(PtyTerminal, NoAttributeWhenPlain) {
  open("xterm", 80, 25, ScreenSettings{.fieldAttribute = false, .bell = true});
  terminal->writeImage(imageWithBoxes());
  ASSERT_TRUE(waitForOutput("bottom edge"));
  terminal->markField(12, 5, 13, true);
  terminal->markField(20, 1, 13, true);
  terminal->writeStretch(20, 1, "plain stretch");
  ASSERT_TRUE(waitForOutput("plain stretch"));
  const auto attributes = attributesBefore("");
  EXPECT_FALSE(attributes.contains("4") || attributes.contains("7")) << output();
  EXPECT_EQ(terminal->marks().substr(imagePos(20, 1), 13), std::string(13, '_'));
}

// Without the bell (--no-bell) bell() sends nothing; a refused character still rings.
TEST_F(PtyTerminal, NoBellSilencesTheAcceptBellOnly) {
  open("xterm", 80, 25, ScreenSettings{.fieldAttribute = true, .bell = false});
  terminal->moveCursor(1, 1);
  terminal->bell();
  terminal->writeStretch(2, 1, "after the bell");
  ASSERT_TRUE(waitForOutput("after the bell"));
  EXPECT_EQ(output().find('\a'), std::string::npos);
  type(
      "\xE2\x82\xAC"
      "b");  // euro sign, then b
  EXPECT_EQ(terminal->readKey(), KeyEvent::of('b'));
  EXPECT_TRUE(waitForOutput("\a"));
}

// A terminal without cursor addressing is refused before anything is shown.
TEST_F(PtyTerminal, NoCursorAddressingIsRefused) {
  open("dumb");
  EXPECT_THROW(terminal->writeImage(imageWithBoxes()), std::runtime_error);
  EXPECT_EQ(output().find("T4 SLIP PRINT"), std::string::npos);
}

// A standard output that is not a terminal is refused before anything is written.
TEST(NcursesTerminal, OutputNotATerminalIsRefused) {
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  {
    NcursesTerminal terminal(file, stdin, "xterm");
    EXPECT_THROW(terminal.clearScreen(), std::runtime_error);
  }
  EXPECT_EQ(std::ftell(file), 0);  // no escape sequences in the file
  std::fclose(file);
}

TEST_F(PtyTerminal, ACharacterWithoutCodePage437FormIsRefusedWithTheBell) {
  open("xterm");
  terminal->moveCursor(1, 1);
  const auto before = output().size();
  type(
      "\xE2\x82\xAC"
      "b");  // euro sign, then b
  EXPECT_EQ(terminal->readKey(), KeyEvent::of('b'));
  EXPECT_TRUE(waitForOutput("\a", before));
}

TEST_F(PtyTerminal, AnImageIsShownAsItsUnicodeFormsAndKeptAsShown) {
  open("xterm");
  const auto image = imageWithBoxes();
  terminal->writeImage(image);
  EXPECT_TRUE(waitForOutput("\xE2\x96\x84\xE2\x96\x84\xE2\x96\x84"));  // lower half blocks
  EXPECT_TRUE(waitForOutput("\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97"));  // box top
  EXPECT_TRUE(waitForOutput("T4 SLIP PRINT"));
  EXPECT_TRUE(waitForOutput("bottom edge"));
  EXPECT_EQ(terminal->shown(), image);
  terminal->writeStretch(12, 5, "XY");
  terminal->clearScreen();
  EXPECT_EQ(terminal->shown(), std::string(ScreenSize, ' '));
}

TEST_F(PtyTerminal, ConsoleLinesAfterTheScreenComeOnACleanedConsoleScreen) {
  open("xterm");
  TerminalConsole console(*terminal, std::nullopt, -1, slaveFd);
  terminal->writeImage(imageWithBoxes());
  ASSERT_TRUE(waitForOutput("bottom edge"));
  console.writeLine("closing line   ");
  ASSERT_TRUE(waitForOutput("closing line\r\n"));
  const auto out = output();
  const auto leftScreen = out.rfind("\033[?1049l");  // back to the normal screen
  ASSERT_NE(leftScreen, std::string::npos);
  EXPECT_NE(out.find("\033[H\033[2Jclosing line\r\n", leftScreen), std::string::npos);
  EXPECT_FALSE(terminal->leaveScreen());  // already left
}

TEST_F(PtyTerminal, TheBlinkingUnderlineCursorOnlyWhereTheTerminalKnowsIt) {
  open("xterm");
  terminal->moveCursor(25, 71);
  EXPECT_TRUE(waitForOutput("\033[3 q"));
  EXPECT_TRUE(terminal->leaveScreen());
  EXPECT_TRUE(waitForOutput(" q", output().rfind("\033[3 q") + 1));  // shape given back
}

TEST_F(PtyTerminal, NoCursorShapeSequenceForTheLinuxConsole) {
  open("linux");
  terminal->writeImage(imageWithBoxes());
  ASSERT_TRUE(waitForOutput("bottom edge"));
  terminal->leaveScreen();
  EXPECT_EQ(output().find(" q"), std::string::npos);
}

// A keyboard that has ended (the terminal hung up) ends the key wait as a failed file service
// does, instead of leaving it waiting for ever.
TEST_F(PtyTerminal, HungUpKeyboardEndsTheKeyWait) {
  open("xterm");
  terminal->writeImage(imageWithBoxes());
  ASSERT_TRUE(waitForOutput("bottom edge"));
  stopDraining = true;
  ASSERT_EQ(write(slaveFd, "\n", 1), 1);  // wakes the collecting thread, which then ends
  drainer.join();
  close(masterFd);  // the terminal hangs up
  masterFd = -1;
  try {
    terminal->readKey();
    FAIL() << "the key wait did not end";
  } catch (const FileServiceFailure& failure) {
    EXPECT_EQ(std::string(failure.what()), "the keyboard input has ended");
  }
}

// A terminal too small gets a message, and the screen waits for a resize.
TEST_F(PtyTerminal, TooSmallWaitsForAResize) {
  open("xterm", 70, 20);
  std::atomic<bool> shown = false;
  std::thread screen([&] {
    terminal->writeImage(imageWithBoxes());
    shown = true;
  });
  EXPECT_TRUE(waitForOutput("t4slips needs a terminal of at least 80 columns by 25 rows"));
  EXPECT_TRUE(waitForOutput("is 70x20. Please enlarge it."));
  type("x\r");  // keys do not end the wait
  std::this_thread::sleep_for(150ms);
  EXPECT_FALSE(shown);
  const auto before = output().size();
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(ioctl(masterFd, TIOCSWINSZ, &size), 0);
  pthread_kill(screen.native_handle(), SIGWINCH);
  screen.join();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(waitForOutput("bottom edge", before));
}

}  // namespace
}  // namespace t4
