// Fixture for the stage-1 dialogue tests: PRMAKET4 with the real normaliser on a run's platform
// (the real screen handler, abort handler, SQLite T4 file and ABORTOUT.DTA, a scripted
// terminal), its T4 file passed through a wrapper that can interfere.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "maintenance/prmaket4.h"
#include "support/run_platform.h"
#include "support/screen_block.h"
#include "support/t4_records.h"

namespace t4::testing {

// The T4 file of a test: the real SQLite file service, with every call passed on. It counts
// closes, and can make a record vanish (or appear) through the same connection just before
// the next write, rewrite or delete, as if another hand had been at the file.
class InterferingFile : public IndexedFile {
 public:
  InterferingFile(IndexedFile& real, FakeTerminal& terminal) : real_(real), terminal_(terminal) {}

  std::function<void(IndexedFile&)> beforeChange;  // runs once, then is cleared
  int closes = 0;
  std::size_t eventsAtFirstClose = 0;  // terminal events recorded when the file was closed

  void openForUpdate(std::string_view name) override { real_.openForUpdate(name); }
  void openForInput(std::string_view name) override { real_.openForInput(name); }
  FileStatus read(std::string_view key, std::span<char> record) override {
    return real_.read(key, record);
  }
  FileStatus write(std::span<const char> record) override {
    interfere();
    return real_.write(record);
  }
  FileStatus rewrite(std::span<const char> record) override {
    interfere();
    return real_.rewrite(record);
  }
  FileStatus remove(std::string_view key) override {
    interfere();
    return real_.remove(key);
  }
  FileStatus start(std::string_view key) override { return real_.start(key); }
  FileStatus readNext(std::span<char> record) override { return real_.readNext(record); }
  void close() override {
    if (closes++ == 0) eventsAtFirstClose = terminal_.events().size();
    real_.close();
  }

 private:
  void interfere() {
    if (!beforeChange) return;
    auto action = std::move(beforeChange);
    beforeChange = nullptr;
    action(real_);
  }
  IndexedFile& real_;
  FakeTerminal& terminal_;
};

// The fields of the entry form in screen order, with their widths: the order in which the
// cursor visits them.
inline const std::vector<std::pair<std::string, int>>& entryFormOrder() {
  static const std::vector<std::pair<std::string, int>> Order = {{"Surname", 25},
                                                                 {"Address1", 20},
                                                                 {"FirstName", 25},
                                                                 {"Address2", 20},
                                                                 {"SecondInitial", 1},
                                                                 {"Address3", 20},
                                                                 {"Sin", 9},
                                                                 {"PostCode", 7},
                                                                 {"GrossPay", 10},
                                                                 {"Tax", 10},
                                                                 {"Commissions", 10},
                                                                 {"QuebecPension", 10},
                                                                 {"CppExempt", 1},
                                                                 {"CanadaPension", 10},
                                                                 {"UicExempt", 1},
                                                                 {"UicPremiums", 10},
                                                                 {"UicInsurable", 10},
                                                                 {"Board", 10},
                                                                 {"Housing", 10},
                                                                 {"Auto", 10},
                                                                 {"DpspPayments", 10},
                                                                 {"LoanInterest", 10},
                                                                 {"CharitableDonations", 10},
                                                                 {"MedicalTravel", 10},
                                                                 {"UnionDues", 10},
                                                                 {"OtherTravel", 10},
                                                                 {"RppContributions", 10},
                                                                 {"OtherBenefits", 10},
                                                                 {"RppNumber", 12}};
  return Order;
}

using Typing = std::map<std::string, std::string>;

class MaintenanceTest : public RunPlatformTest {
 protected:
  // --- key scripts ---
  // The start screen: Enter, or a drive letter and Enter.
  void start(std::string_view drive = "") { terminal.answer(drive); }
  // A menu accept: the letter (which moves the cursor on to the KEY field), the KEY, Enter.
  void menu(std::string_view letter, std::string_view key = "") {
    terminal.type(letter).type(key).enter();
  }
  // An entry form accept: each named field is typed over in full (padded with spaces), the
  // others are passed with Tab; then Enter.
  void entry(const Typing& typing) {
    std::size_t left = typing.size();
    for (const auto& [name, width] : entryFormOrder()) {
      if (left == 0) break;
      auto it = typing.find(name);
      if (it == typing.end()) {
        terminal.press(KeyKind::Tab);
      } else {
        terminal.type(padded(it->second, static_cast<std::size_t>(width)));
        --left;
      }
    }
    terminal.enter();
  }
  void reply(std::string_view answer) { terminal.answer(answer); }

  // Runs one stage-1 call to its end; the script must be used up.
  void run() {
    unit.call();
    EXPECT_TRUE(terminal.scriptDone()) << terminal.keysLeft() << " keys left";
  }

  // --- the T4 file outside the unit ---
  std::optional<std::string> storedRecord(std::string_view key) {
    for (const auto& r : stored())
      if (r.substr(0, 5) == padded(key, 5)) return r;
    return std::nullopt;
  }

  // --- what was shown ---
  std::vector<std::string> images() const { return terminal.images(); }
  // The images whose row 25 starts with `message`.
  std::vector<std::string> imagesWithMessage(std::string_view message) const {
    std::vector<std::string> out;
    for (const auto& image : terminal.images())
      if (image.substr(imagePos(25, 1), message.size()) == message) out.push_back(image);
    return out;
  }
  static std::string rowOf(const std::string& image, int row) {
    return image.substr(imagePos(row, 1), ScreenColumns);
  }
  static std::string at(const std::string& image, int row, int column, std::size_t width) {
    return image.substr(imagePos(row, column), width);
  }
  // The mark column (row, column) of the unit's EntryImage.
  char markAt(int row, int column) {
    return unit.entryImage()[imagePos(row, column) - imagePos(5, 1)];
  }
  std::string entryText(int row, int column, std::size_t width) {
    return std::string(
        unit.entryImage().view().substr(imagePos(row, column) - imagePos(5, 1), width));
  }
  void typeIntoEntry(int row, int column, std::string_view text) {
    unit.entryImage().put(imagePos(row, column) - imagePos(5, 1), text);
  }

  InterferingFile t4File{sqlite, terminal};
  Platform platform = platformWith(t4File);
  PRMAKET4 unit{platform, screener, abortprg};
};

}  // namespace t4::testing
