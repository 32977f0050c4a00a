// Check passes per second: EntryImageToRecord and SetEntryStatus over a complete T4, with its
// amounts left as shown and with every amount typed, against the normaliser calls that the typed
// pass makes (its floor).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "numbers/fixnumbr.h"
#include "platform/indexed_file.h"
#include "support/t4_records.h"
#include "support/temp_dir.h"

namespace t4::bench {
namespace {

// The unit never reaches its file in a check pass.
class NoFile : public IndexedFile {
 public:
  void openForUpdate(std::string_view) override {}
  void openForInput(std::string_view) override {}
  FileStatus read(std::string_view, std::span<char>) override { return FileStatus::noSuchRecord(); }
  FileStatus write(std::span<const char>) override { return FileStatus::done(); }
  FileStatus rewrite(std::span<const char>) override { return FileStatus::done(); }
  FileStatus remove(std::string_view) override { return FileStatus::done(); }
  FileStatus start(std::string_view) override { return FileStatus::noSuchRecord(); }
  FileStatus readNext(std::span<char>) override { return FileStatus::atEndOfFile(); }
  void close() override {}
};

T4InformationRecord fullRecord() {
  T4InformationRecord r = testing::zeroRecord();
  r.set(t4_record::Key, "K0001");
  r.set(t4_record::Surname, "MACDONALD");
  r.set(t4_record::FirstName, "ANNE");
  r.set(t4_record::Sin, "987654321");
  r.set(t4_record::Address1, "12 ELM STREET");
  r.set(t4_record::PostCode, "M5V2T6");
  int n = 1;
  for (Field f : testing::EntryAmounts)
    setAmount(r, f, Amount::fromUnits(1234 * n++, 2));  // every amount field non-blank
  r.set(t4_record::RppNumber, "RPP-1");
  return r;
}

// The entry image with every amount typed again from its first column, as an operator types it.
checks::EntryImageBlock everyAmountTyped(PRMAKET4& unit) {
  checks::EntryImageBlock image = unit.entryImage();
  for (const auto& f : checks::EntryFields) {
    if (f.kind != checks::EntryKind::Amount) continue;
    const std::string shown = image.text(f.screen());
    image.set(f.screen(), shown.substr(shown.find_first_not_of(' ')));
  }
  return image;
}

// Check passes over the complete T4 placed on the entry image, with every amount left as shown
// or, when `typed`, typed again: then each round starts from the typed image again (a copy of
// the image, part of the time measured) and the pass takes all eighteen through the normaliser.
void checkPasses(benchmark::State& state, bool typed) {
  testing::TempDir temp;
  NoFile file;
  Stage1 stage(file, temp.path());
  stage.unit.workingCopy() = fullRecord();
  stage.unit.RecordToEntryImage();
  const checks::EntryImageBlock image =
      typed ? everyAmountTyped(stage.unit) : stage.unit.entryImage();
  for (auto _ : state) {
    if (typed) stage.unit.entryImage() = image;
    stage.unit.EntryImageToRecord();
    stage.unit.SetEntryStatus();
    benchmark::DoNotOptimize(stage.unit.entryImage());
  }
  state.SetItemsProcessed(state.iterations());
}

// A stored T4 checked as it stands (the report, change and delete): every amount is left as
// shown, over the stored digits it was shown from.
void checkPassAmountsAsShown(benchmark::State& state) {
  checkPasses(state, false);
}
BENCHMARK(checkPassAmountsAsShown);

void checkPassEveryAmountTyped(benchmark::State& state) {
  checkPasses(state, true);
}
BENCHMARK(checkPassEveryAmountTyped);

// The floor of the typed pass: its eighteen normaliser calls alone, on the same texts and
// formats.
void eighteenNormaliserCalls(benchmark::State& state) {
  testing::TempDir temp;
  NoFile file;
  Stage1 stage(file, temp.path());
  stage.unit.workingCopy() = fullRecord();
  stage.unit.RecordToEntryImage();
  struct Call {
    std::string text;
    std::string_view format;
  };
  std::vector<Call> calls;
  const checks::EntryImageBlock typed = everyAmountTyped(stage.unit);
  for (const auto& f : checks::EntryFields)
    if (f.kind == checks::EntryKind::Amount) calls.push_back({typed.text(f.screen()), f.format});
  NumberFixBlock block;
  for (auto _ : state) {
    for (const auto& call : calls) {
      block.set(number_fix::AmountText, call.text);
      block.set(number_fix::Format, call.format);
      FIXNUMBR(block);
    }
    benchmark::DoNotOptimize(block);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(eighteenNormaliserCalls);

}  // namespace
}  // namespace t4::bench

BENCHMARK_MAIN();
