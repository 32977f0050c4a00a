#include "platform/ncurses/ncurses_terminal.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <stdexcept>

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include "platform/failures.h"
#include "platform/ncurses/key_map.h"
#include "platform/signals/run_signals.h"
#include "text/cp437.h"

namespace t4 {
namespace {

constexpr int EscapeDelayMs = 25;  // Escape alone is a key after this wait
constexpr int KeyPollMs = 100;     // how often a key wait looks for an interrupt
constexpr int VisibleCursor = 1;
constexpr int EscapeChar = 27;
// A CSI sequence ("ESC [" ...) ends with a byte in this range; a longer one is not a key.
constexpr unsigned CsiFinalFirst = 0x40;
constexpr unsigned CsiFinalLast = 0x7E;
constexpr int LongestKeySequence = 16;
// Empty key waits in a row, with the input ready all the same, that mean the keyboard has
// ended: a byte that comes just after a wait ran out is read by the next wait.
constexpr int EmptyReadyWaitsAtEnd = 3;

// DECSCUSR: 3 is a blinking underline, 0 the terminal's own default.
constexpr int BlinkingUnderline = 3;
constexpr char DecscusrUnderline[] = "\033[3 q";
constexpr char DecscusrDefault[] = "\033[0 q";
constexpr char AnsiClear[] = "\033[H\033[2J";
constexpr char CannotDrive[] =
    "this terminal cannot show the screens: it needs cursor addressing (is TERM set, and is "
    "this a terminal?)";
constexpr char NotATerminal[] =
    "the screens need a terminal, but the standard output is not one (is it redirected?)";
constexpr char KeyboardNotATerminal[] =
    "the screens need a keyboard, but the standard input is not a terminal (is it redirected?)";

// Terminals known to understand DECSCUSR when their terminfo entry does not say so.
constexpr std::array<std::string_view, 9> CursorShapeTerms = {
    "xterm", "tmux", "foot", "alacritty", "kitty", "rxvt-unicode", "vte", "gnome", "konsole"};

// Offset of (row, column), both from 1, in the shadow of the screen.
std::size_t shadowPos(int row, int column) {
  return static_cast<std::size_t>((row - 1) * ScreenColumns + (column - 1));
}

bool isString(const char* cap) {
  return cap != nullptr && cap != reinterpret_cast<char*>(-1);
}

// A terminfo string without its padding marks ("$<5>").
std::string withoutPadding(std::string_view cap) {
  std::string out;
  for (std::size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] == '$' && i + 1 < cap.size() && cap[i + 1] == '<') {
      const auto end = cap.find('>', i);
      if (end != std::string_view::npos) {
        i = end;
        continue;
      }
    }
    out.push_back(cap[i]);
  }
  return out;
}

bool termKnowsCursorShape(std::string_view term) {
  if (std::getenv("TMUX") && term.starts_with("screen")) return true;
  for (auto prefix : CursorShapeTerms)
    if (term.starts_with(prefix)) return true;
  return false;
}

std::string sizeMessage() {
  return "t4slips needs a terminal of at least " + std::to_string(ScreenColumns) + " columns by " +
         std::to_string(ScreenRows) + " rows - this one is " + std::to_string(COLS) + "x" +
         std::to_string(LINES) + ". Please enlarge it.";
}

// Shows `text` from the top left, broken between words to fit the terminal's width.
void showWrapped(const std::string& text) {
  int row = 0;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const auto word = text.substr(at, end - at);
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > COLS) {
      mvaddnstr(row++, 0, line.c_str(), COLS);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  mvaddnstr(row, 0, line.c_str(), COLS);
}

// The screen cell of code page 437 character `code` in `attribute`.
cchar_t makeCell(unsigned char code, attr_t attribute) {
  const wchar_t text[2] = {static_cast<wchar_t>(cp437ToUnicode(code)), L'\0'};
  cchar_t cell{};
  setcchar(&cell, text, attribute, 0, nullptr);
  return cell;
}

// The plain screen cell of every code page 437 character, made once (a constant table).
const std::array<cchar_t, 256>& cellTable() {
  static const std::array<cchar_t, 256> Table = [] {
    std::array<cchar_t, 256> cells{};
    for (int code = 0; code < 256; ++code)
      cells[code] = makeCell(static_cast<unsigned char>(code), A_NORMAL);
    return cells;
  }();
  return Table;
}

cchar_t cellOf(char c, attr_t attribute) {
  const auto code = static_cast<unsigned char>(c);
  return attribute == A_NORMAL ? cellTable()[code] : makeCell(code, attribute);
}

constexpr char Marked = '_';
constexpr char Unmarked = ' ';

}  // namespace

void requireTerminal(std::FILE* out, std::FILE* in) {
  if (!isatty(fileno(out))) throw std::runtime_error(NotATerminal);
  if (!isatty(fileno(in))) throw std::runtime_error(KeyboardNotATerminal);
}

NcursesTerminal::NcursesTerminal(std::FILE* out, std::FILE* in, const char* termName,
                                 ScreenSettings settings)
    : out_(out),
      in_(in),
      termName_(termName ? termName : ""),
      haveTermName_(termName != nullptr),
      settings_(settings),
      shadow_(ScreenSize, ' '),
      marks_(ScreenSize, Unmarked) {}

NcursesTerminal::~NcursesTerminal() {
  leaveScreen();
  if (screen_) delscreen(screen_);
}

void NcursesTerminal::start() {
  if (screen_ == nullptr) {
    beginSession();
    return;
  }
  set_term(screen_);
  if (!active_) {
    active_ = true;
    showCursorShape(true);
    waitUntilFits();
    redraw();
  }
}

void NcursesTerminal::beginSession() {
  // Screens written into a redirected standard output would leave the operator typing blind.
  if (!isatty(fileno(out_))) throw std::runtime_error(NotATerminal);
  screen_ = newterm(haveTermName_ ? termName_.c_str() : nullptr, out_, in_);
  if (screen_ == nullptr) throw std::runtime_error(CannotDrive);
  set_term(screen_);
  // Without cursor addressing (TERM=dumb and the like) the screens would come out as one
  // garbled line; such a terminal is refused before anything is shown.
  if (!isString(tigetstr("cup"))) {
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    throw std::runtime_error(CannotDrive);
  }
  active_ = true;
  nl();
  cbreak();  // Ctrl-C stays an interrupt signal
  noecho();
  keepFlowControlKeys();
  keypad(stdscr, TRUE);
  bindCtrlEnd();
  set_escdelay(EscapeDelayMs);
  wtimeout(stdscr, KeyPollMs);
  curs_set(VisibleCursor);

  const char* clear = tigetstr("clear");
  clearSequence_ = isString(clear) ? withoutPadding(clear) : AnsiClear;
  const char* shapeOn = tigetstr("Ss");
  const char* shapeOff = tigetstr("Se");
  if (isString(shapeOn)) {
    cursorShapeKnown_ = true;
    cursorShapeOn_ = tiparm(shapeOn, BlinkingUnderline);
    cursorShapeOff_ = isString(shapeOff) ? shapeOff : DecscusrDefault;
  } else if (termKnowsCursorShape(termname())) {
    cursorShapeKnown_ = true;
    cursorShapeOn_ = DecscusrUnderline;
    cursorShapeOff_ = DecscusrDefault;
  }
  chooseFieldAttribute();
  showCursorShape(true);
  waitUntilFits();
  redraw();
}

// Input fields are underlined where the terminal can underline (smul), else in reverse video
// (rev), else shown like the labels; no colour is used.
void NcursesTerminal::chooseFieldAttribute() {
  fieldAttribute_ = A_NORMAL;
  if (!settings_.fieldAttribute) return;
  if (isString(tigetstr("smul"))) {
    fieldAttribute_ = A_UNDERLINE;
  } else if (isString(tigetstr("rev"))) {
    fieldAttribute_ = A_REVERSE;
  }
}

// Ctrl-S and Ctrl-Q are keys like the others: with output flow control left on, Ctrl-S would
// freeze the screen until Ctrl-Q. Saved as curses' program mode, so a resume keeps it.
void NcursesTerminal::keepFlowControlKeys() {
  termios modes{};
  if (tcgetattr(fileno(in_), &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON);
  tcsetattr(fileno(in_), TCSANOW, &modes);
  def_prog_mode();
}

// After an Escape that came with more input at once: the rest of the same key press (a
// sequence the terminal description does not know, or Alt with a key) is read and dropped, so
// that none of it becomes typed text.
void NcursesTerminal::dropRestOfEscapeKey() {
  wtimeout(stdscr, 0);
  wint_t code = 0;
  int got = wget_wch(stdscr, &code);
  if (got == OK && (code == '[' || code == 'O')) {
    const bool csi = code == '[';
    for (int i = 0; i < LongestKeySequence; ++i) {
      got = wget_wch(stdscr, &code);
      if (got != OK) break;
      if (!csi || (code >= CsiFinalFirst && code <= CsiFinalLast)) break;
    }
  }
  wtimeout(stdscr, KeyPollMs);
  if (got == KEY_CODE_YES && code == KEY_RESIZE) {
    waitUntilFits();
    redraw();
  }
}

void NcursesTerminal::showCursorShape(bool blinkingUnderline) {
  if (!cursorShapeKnown_) return;
  // Written past curses' own buffer (putp would go to standard output), after it is flushed.
  refresh();
  std::fflush(out_);
  const auto& sequence = blinkingUnderline ? cursorShapeOn_ : cursorShapeOff_;
  [[maybe_unused]] const auto written = write(fileno(out_), sequence.data(), sequence.size());
}

bool NcursesTerminal::leaveScreen() {
  if (!active_) return false;
  set_term(screen_);
  showCursorShape(false);
  endwin();
  std::fflush(out_);
  active_ = false;
  return true;
}

bool NcursesTerminal::fits() const {
  return LINES >= ScreenRows && COLS >= ScreenColumns;
}

void NcursesTerminal::waitUntilFits() {
  while (!fits()) {
    erase();
    showWrapped(sizeMessage());
    refresh();
    wint_t key = 0;
    if (wget_wch(stdscr, &key) == ERR) {
      InterruptGuard::throwIfCaught();
      endIfKeyboardGone();
    } else {
      emptyReadyWaits_ = 0;
    }
  }
}

// After a key wait that came back empty. An ended keyboard (end of file, a closed pipe, a
// hang-up) answers every wait at once with nothing; rather than wait for ever on it, the run
// ends as on a failed file service.
void NcursesTerminal::endIfKeyboardGone() {
  pollfd input{fileno(in_), POLLIN, 0};
  const bool ready = poll(&input, 1, 0) == 1;
  emptyReadyWaits_ = ready ? emptyReadyWaits_ + 1 : 0;
  if (emptyReadyWaits_ >= EmptyReadyWaitsAtEnd)
    throw FileServiceFailure("the keyboard input has ended");
}

void NcursesTerminal::redraw() {
  erase();
  for (int row = 1; row <= ScreenRows; ++row)
    paint(row, 1, std::string_view(shadow_).substr(shadowPos(row, 1), ScreenColumns));
  clearok(curscr, TRUE);
  placeCursor();
}

// Puts `text` on one row from (row, column) on, clipped at column 80, each cell in the
// attribute its mark gives; the cursor stays.
void NcursesTerminal::paint(int row, int column, std::string_view text) {
  std::array<cchar_t, ScreenColumns> cells{};
  const auto width = std::min<std::size_t>(text.size(), ScreenColumns - (column - 1));
  const std::size_t at = shadowPos(row, column);
  for (std::size_t i = 0; i < width; ++i)
    cells[i] = cellOf(text[i], marks_[at + i] == Marked ? fieldAttribute_ : A_NORMAL);
  mvadd_wchnstr(row - 1, column - 1, cells.data(), static_cast<int>(width));
}

void NcursesTerminal::placeCursor() {
  move(cursorRow_ - 1, cursorColumn_ - 1);
  refresh();
}

void NcursesTerminal::writeImage(std::string_view image) {
  start();
  shadow_.replace(0, std::min(image.size(), ScreenSize), image.substr(0, ScreenSize));
  marks_.assign(ScreenSize, Unmarked);
  for (int row = 1; row <= ScreenRows; ++row)
    paint(row, 1, std::string_view(shadow_).substr(shadowPos(row, 1), ScreenColumns));
  placeCursor();
}

void NcursesTerminal::clearScreen() {
  start();
  shadow_.assign(ScreenSize, ' ');
  marks_.assign(ScreenSize, Unmarked);
  cursorRow_ = cursorColumn_ = 1;
  erase();
  placeCursor();
}

void NcursesTerminal::writeStretch(int row, int column, std::string_view text) {
  if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return;
  start();
  text = text.substr(0, std::min<std::size_t>(text.size(), ScreenColumns - (column - 1)));
  shadow_.replace(shadowPos(row, column), text.size(), text);
  paint(row, column, text);
  placeCursor();
}

void NcursesTerminal::moveCursor(int row, int column) {
  if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return;
  start();
  cursorRow_ = row;
  cursorColumn_ = column;
  placeCursor();
}

void NcursesTerminal::markField(int row, int column, std::size_t length, bool marked) {
  if (row < 1 || row > ScreenRows || column < 1 || column > ScreenColumns) return;
  start();
  const std::size_t width = std::min<std::size_t>(length, ScreenColumns - (column - 1));
  marks_.replace(shadowPos(row, column), width, width, marked ? Marked : Unmarked);
  paint(row, column, std::string_view(shadow_).substr(shadowPos(row, column), width));
  placeCursor();
}

void NcursesTerminal::bell() {
  start();
  if (settings_.bell) beep();
}

KeyEvent NcursesTerminal::readKey() {
  start();
  for (;;) {
    wint_t code = 0;
    const int got = wget_wch(stdscr, &code);
    InterruptGuard::throwIfCaught();
    if (got == ERR) {
      endIfKeyboardGone();
      continue;
    }
    emptyReadyWaits_ = 0;
    if (got == OK && code == EscapeChar) dropRestOfEscapeKey();
    const auto key = decodeKey(got == KEY_CODE_YES, static_cast<unsigned>(code));
    switch (key.meaning) {
      case KeyMeaning::Event:
        return key.event;
      case KeyMeaning::Refused:
        beep();
        break;
      case KeyMeaning::Resize:
        waitUntilFits();
        redraw();
        break;
    }
  }
}

}  // namespace t4
