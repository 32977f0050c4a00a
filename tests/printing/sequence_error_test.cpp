// The key sequence check of the print loop. A real T4 file always delivers its records in key
// order, so the file here is a list that hands out its records as given.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "printer_bytes.h"
#include "printing/printt4s.h"
#include "support/run_platform.h"
#include "support/screen_block.h"
#include "support/t4_records.h"

namespace t4::testing {
namespace {

// An IndexedFile for input only, reading its records in the order they were given.
class ListT4File : public IndexedFile {
 public:
  explicit ListT4File(std::vector<T4InformationRecord> records) : records_(std::move(records)) {}
  void openForInput(std::string_view fileName) override {
    openedAs = std::string(fileName);
    next_ = 0;
  }
  FileStatus readNext(std::span<char> record) override {
    ++reads;
    if (next_ == records_.size()) return FileStatus::atEndOfFile();
    const auto bytes = records_[next_++].view();
    std::copy(bytes.begin(), bytes.end(), record.begin());
    return FileStatus::done();
  }
  void close() override { ++closes; }
  void openForUpdate(std::string_view) override { unused(); }
  FileStatus read(std::string_view, std::span<char>) override { unused(); }
  FileStatus write(std::span<const char>) override { unused(); }
  FileStatus rewrite(std::span<const char>) override { unused(); }
  FileStatus remove(std::string_view) override { unused(); }
  FileStatus start(std::string_view) override { unused(); }

  std::string openedAs;
  int reads = 0;
  int closes = 0;

 private:
  [[noreturn]] static void unused() { throw std::logic_error("the print run only reads"); }
  std::vector<T4InformationRecord> records_;
  std::size_t next_ = 0;
};

T4InformationRecord keyed(std::string_view key, std::string gross, std::string insurable) {
  return t4Record({{t4_record::Key, std::string(key)},
                   {t4_record::GrossPay, gross},
                   {t4_record::UicInsurable, insurable}});
}

// A print run over a list file, with the recording printer of the run's platform.
class ListRun : public RunPlatform {
 public:
  explicit ListRun(std::vector<T4InformationRecord> records) : file(std::move(records)) {}
  ListT4File file;
  Platform platform = platformWith(file);
  PRINTT4S unit{platform, screener};
};

// A lower key stops the print loop with both keys on the screen; the summary still prints.
TEST(SequenceError, ALowerKeyStopsThePrintLoop) {
  ListRun run({keyed("K0001", "000010000", "000001000"), keyed("K0003", "000020050", "000000500"),
               keyed("K0002", "999999999", "999999999"),  // out of sequence
               keyed("K0004", "000000100", "000000100")});
  run.terminal.enter();      // settings as offered
  run.terminal.enter();      // forms loaded
  run.terminal.answer("Y");  // after the lineup slip
  run.terminal.enter();      // the sequence error
  run.unit.call();
  EXPECT_TRUE(run.terminal.scriptDone());

  constexpr std::string_view SequenceErrorScreen = R"(
                              T4 SLIP PRINT PROGRAM               92/12/31-09:05




 PREVIOUS KEY K0003
 CURRENT KEY K0002
RCDS IN0003 T4LNS0031 GROSS00000000000 TAX0000000000 UIC00000000 CPP00000000
















           FILE OUT OF SEQUENCE - 800 PRINTT4S ABORT
)";
  const auto images = run.terminal.images();
  ASSERT_EQ(images.size(), 2u);  // the settings screen and the sequence error
  EXPECT_TRUE(sameScreen(screenOf(SequenceErrorScreen), images[1]));
  // The reply was accepted after the screen was shown.
  EXPECT_EQ(run.terminal.events().back().kind, FakeTerminal::EventKind::Key);

  EXPECT_EQ(run.file.openedAs, "A:T4INFMTN.IND          ");
  EXPECT_EQ(run.file.reads, 3);  // K0004 is never read
  EXPECT_EQ(run.file.closes, 1);
  EXPECT_EQ(run.printer.opens, 1);
  EXPECT_EQ(run.printer.closes, 1);
  EXPECT_EQ(
      readable(run.printer.bytes),
      readable(setupBytes() + expectedSlip(lineupSlip("Ont.", "", "")) +
               expectedSlip(
                   {{1, 1, "    10000"}, {1, 51, "    1000"}, {3, 47, "Ont."}, {8, 59, "K0001"}}) +
               expectedSlip(
                   {{1, 1, "    20050"}, {1, 51, "     500"}, {3, 47, "Ont."}, {8, 59, "K0003"}}) +
               resetBytes("0000001500") +
               summaryBytes("RCDS IN0003 T4LNS0032 GROSS     300.50"
                            " TAX       .00 UIC     .00 CPP     .00")));
}

TEST(SequenceError, EqualKeysPassTheCheck) {
  ListRun run({keyed("K0001", "000000100", "000000000"), keyed("K0001", "000000200", "000000000")});
  run.terminal.enter().enter().answer("y");
  run.unit.call();
  EXPECT_TRUE(run.terminal.scriptDone());
  EXPECT_EQ(run.terminal.images().size(), 1u);  // no sequence error screen
  EXPECT_NE(run.printer.bytes.find("RCDS IN0002 T4LNS0032 GROSS       3.00"), std::string::npos)
      << readable(run.printer.bytes);
}

// Keys compare by character code: code page 437 letters above 127 (here 0x9A, octal 232) come
// after every ASCII key.
TEST(SequenceError, KeysCompareByCharacterCode) {
  ListRun run({keyed("A0001", "000000100", "000000000"), keyed("a0001", "000000100", "000000000"),
               keyed("\2320001", "000000100", "000000000")});
  run.terminal.enter().enter().answer("Y");
  run.unit.call();
  EXPECT_TRUE(run.terminal.scriptDone());
  EXPECT_EQ(run.terminal.images().size(), 1u);  // no sequence error screen
  EXPECT_NE(run.printer.bytes.find("RCDS IN0003 T4LNS0042 GROSS       3.00"), std::string::npos)
      << readable(run.printer.bytes);
}

// The first record is compared with a previous key of spaces (here a key starting with code 1).
TEST(SequenceError, AFirstKeyBelowSpacesIsOutOfSequence) {
  ListRun run({keyed("\0010001", "000000100", "000000000")});
  run.terminal.enter().enter().answer("Y").enter();
  run.unit.call();
  EXPECT_TRUE(run.terminal.scriptDone());
  const auto images = run.terminal.images();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[1].substr(imagePos(6, 1), 80), padded(" PREVIOUS KEY      ", 80));
  EXPECT_EQ(images[1].substr(imagePos(7, 1), 80), padded(" CURRENT KEY \0010001", 80));
  EXPECT_NE(run.printer.bytes.find("RCDS IN0001 T4LNS0012 GROSS        .00"), std::string::npos)
      << readable(run.printer.bytes);
}

// The loop ends on the end of the file, not on a key that looks like the end marker.
TEST(SequenceError, ARecordKeyedLikeTheEndMarkerStillPrints) {
  ListRun run({keyed("K0001", "000000100", "000000000"),
               keyed("\x7f\x7f\x7f\x7f\x7f", "000000200", "000000000")});
  run.terminal.enter().enter().answer("Y");
  run.unit.call();
  EXPECT_EQ(run.file.reads, 3);
  EXPECT_NE(run.printer.bytes.find("RCDS IN0002 T4LNS0032 GROSS       3.00"), std::string::npos)
      << readable(run.printer.bytes);
}

}  // namespace
}  // namespace t4::testing
