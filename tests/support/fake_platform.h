// Scripted fakes of the terminal, clock and console for unit and dialogue tests.
#pragma once

#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/terminal.h"

namespace t4::testing {

// Thrown when a dialogue asks for a key that the script does not have.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("the key script ran out: the dialogue asked for more") {}
};

// A terminal driven by a key script. It keeps the screen as the operator would see it and
// records everything that was shown.
class FakeTerminal : public Terminal {
 public:
  enum class EventKind { Image, Clear, Stretch, Cursor, Bell, Key };
  struct Event {
    EventKind kind;
    int row = 0;
    int column = 0;
    std::string text;  // the image, the stretch, or the key's character
  };

  FakeTerminal() : screen_(2000, ' '), marks_(2000, ' ') {}

  // --- the key script ---
  FakeTerminal& type(std::string_view text) {  // code page 437 characters
    for (char c : text) keys_.push_back(KeyEvent::of(c));
    return *this;
  }
  FakeTerminal& press(KeyKind kind, int times = 1) {
    for (int i = 0; i < times; ++i) keys_.push_back(KeyEvent{kind, 0});
    return *this;
  }
  FakeTerminal& enter() { return press(KeyKind::Enter); }
  // Types `text` and presses Enter.
  FakeTerminal& answer(std::string_view text) { return type(text).enter(); }
  bool scriptDone() const { return keys_.empty(); }
  std::size_t keysLeft() const { return keys_.size(); }

  // --- what was shown ---
  const std::string& screen() const { return screen_; }  // 2000 characters
  std::string row(int r) const { return screen_.substr((r - 1) * 80, 80); }
  const std::vector<Event>& events() const { return events_; }
  std::vector<std::string> images() const {
    std::vector<std::string> out;
    for (const auto& e : events_)
      if (e.kind == EventKind::Image) out.push_back(e.text);
    return out;
  }
  std::vector<Event> stretches() const {
    std::vector<Event> out;
    for (const auto& e : events_)
      if (e.kind == EventKind::Stretch) out.push_back(e);
    return out;
  }
  int bells() const {
    int n = 0;
    for (const auto& e : events_) n += e.kind == EventKind::Bell;
    return n;
  }
  // The cells marked as input fields, 2000 characters: '_' marked, ' ' not; now, and as they
  // stood when each key was read.
  const std::string& marks() const { return marks_; }
  const std::vector<std::string>& marksAtKeys() const { return marksAtKeys_; }
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }
  void clearEvents() { events_.clear(); }

  // --- Terminal ---
  void writeImage(std::string_view image) override {
    screen_.assign(image.substr(0, 2000));
    screen_.resize(2000, ' ');
    marks_.assign(2000, ' ');
    events_.push_back({EventKind::Image, 1, 1, std::string(image)});
  }
  void clearScreen() override {
    screen_.assign(2000, ' ');
    marks_.assign(2000, ' ');
    cursorRow_ = cursorColumn_ = 1;
    events_.push_back({EventKind::Clear, 1, 1, {}});
  }
  void writeStretch(int row, int column, std::string_view text) override {
    const std::size_t at = static_cast<std::size_t>((row - 1) * 80 + (column - 1));
    for (std::size_t i = 0; i < text.size() && at + i < 2000 && (column - 1) + i < 80; ++i)
      screen_[at + i] = text[i];
    events_.push_back({EventKind::Stretch, row, column, std::string(text)});
  }
  void moveCursor(int row, int column) override {
    cursorRow_ = row;
    cursorColumn_ = column;
    events_.push_back({EventKind::Cursor, row, column, {}});
  }
  void markField(int row, int column, std::size_t length, bool marked) override {
    const std::size_t at = static_cast<std::size_t>((row - 1) * 80 + (column - 1));
    for (std::size_t i = 0; i < length && at + i < 2000 && (column - 1) + i < 80; ++i)
      marks_[at + i] = marked ? '_' : ' ';
  }
  void bell() override { events_.push_back({EventKind::Bell, cursorRow_, cursorColumn_, {}}); }
  KeyEvent readKey() override {
    if (keys_.empty()) throw ScriptExhausted();
    KeyEvent k = keys_.front();
    keys_.pop_front();
    marksAtKeys_.push_back(marks_);
    events_.push_back({EventKind::Key, cursorRow_, cursorColumn_,
                       k.kind == KeyKind::Character ? std::string(1, static_cast<char>(k.character))
                                                    : std::string()});
    return k;
  }

 private:
  std::deque<KeyEvent> keys_;
  std::string screen_;
  std::string marks_;
  std::vector<std::string> marksAtKeys_;
  std::vector<Event> events_;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
};

// A clock that stands still at a set time, or gives each reading the next of a list of times
// and then keeps the last. It counts its readings.
class FakeClock : public Clock {
 public:
  explicit FakeClock(DateTime t = {1992, 12, 31, 9, 5, 7, 42}) : times_{t} {}
  void set(DateTime t) { setSequence({t}); }
  void setSequence(std::vector<DateTime> times) {
    if (times.empty()) throw std::invalid_argument("a clock needs a time");
    times_ = std::move(times);
    next_ = 0;
  }
  DateTime now() override {
    ++readings;
    const DateTime t = times_[next_];
    if (next_ + 1 < times_.size()) ++next_;
    return t;
  }
  int readings = 0;

 private:
  std::vector<DateTime> times_;
  std::size_t next_ = 0;
};

// A console with scripted input lines and recorded output lines.
class FakeConsole : public Console {
 public:
  std::deque<std::string> input;
  std::vector<std::string> output;
  std::string readLine() override {
    if (input.empty()) throw ScriptExhausted();
    std::string line = input.front();
    input.pop_front();
    return line;
  }
  void writeLine(std::string_view text) override {
    std::string line(text);
    line.erase(line.find_last_not_of(' ') + 1);
    output.push_back(line);
  }
};

}  // namespace t4::testing
