// Check passes per second: EntryImageToRecord and SetEntryStatus over a complete T4, with its
// amounts left as shown and with every amount typed, against the normaliser calls that the typed
// pass makes (its floor).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_support.h"
#include "numbers/fixnumbr.h"
#include "platform/indexed_file.h"

namespace t4::bench {
namespace {

// The unit never reaches its file in a check pass.
class NoFile : public IndexedFile {
 public:
  void openForUpdate(std::string_view) override {}
  void openForInput(std::string_view) override {}
  FileStatus read(std::string_view, std::span<char>) override { return FileStatus::NoSuchRecord(); }
  FileStatus write(std::span<const char>) override { return FileStatus::Done(); }
  FileStatus rewrite(std::span<const char>) override { return FileStatus::Done(); }
  FileStatus remove(std::string_view) override { return FileStatus::Done(); }
  FileStatus start(std::string_view) override { return FileStatus::NoSuchRecord(); }
  FileStatus readNext(std::span<char>) override { return FileStatus::EndOfFile(); }
  void close() override {}
};

T4InformationRecord fullRecord() {
  T4InformationRecord r;
  r.set(T4::Key, "K0001");
  r.set(T4::Surname, "MACDONALD");
  r.set(T4::FirstName, "ANNE");
  r.set(T4::Sin, "987654321");
  r.set(T4::Address1, "12 ELM STREET");
  r.set(T4::PostCode, "M5V2T6");
  int n = 1;
  for (Field f : {T4::GrossPay, T4::Tax, T4::UicPremiums, T4::UicInsurable, T4::CanadaPension,
                  T4::QuebecPension, T4::Board, T4::Housing, T4::Auto, T4::LoanInterest,
                  T4::MedicalTravel, T4::OtherTravel, T4::OtherBenefits, T4::Commissions,
                  T4::DpspPayments, T4::CharitableDonations, T4::UnionDues, T4::RppContributions})
    setAmount(r, f, Amount::fromUnits(1234 * n++, 2));  // every amount field non-blank
  r.set(T4::RppNumber, "RPP-1");
  return r;
}

// The entry image with every amount typed again from its first column, as an operator types it.
maintenance::EntryImageBlock everyAmountTyped(PRMAKET4& unit) {
  maintenance::EntryImageBlock image = unit.entryImage();
  for (const auto& f : maintenance::EntryFields) {
    if (f.kind != maintenance::EntryKind::Amount) continue;
    const std::string shown = image.text(f.screen());
    image.set(f.screen(), shown.substr(shown.find_first_not_of(' ')));
  }
  return image;
}

// Check passes over the complete T4 placed on the entry image, with every amount left as shown
// or, when `typed`, typed again: then each round starts from the typed image again (a copy of
// the image, part of the time measured) and the pass takes all eighteen through the normaliser.
void checkPasses(benchmark::State& state, bool typed, bool shortcut = true) {
  testing::TempDir temp;
  NoFile file;
  const auto all = options::Shortcuts::all();
  Stage1 stage(file, temp.path(), shortcut ? all : all.without(options::Shortcut::ShownAmount));
  stage.unit.workingCopy() = fullRecord();
  stage.unit.RecordToEntryImage();
  const maintenance::EntryImageBlock image =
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
void CheckPassAmountsAsShown(benchmark::State& state) {
  checkPasses(state, false);
}
BENCHMARK(CheckPassAmountsAsShown);

// The same with the shown-amount shortcut switched off: every amount through the normaliser.
void CheckPassAmountsAsShownShortcutOff(benchmark::State& state) {
  checkPasses(state, false, false);
}
BENCHMARK(CheckPassAmountsAsShownShortcutOff);

void CheckPassEveryAmountTyped(benchmark::State& state) {
  checkPasses(state, true);
}
BENCHMARK(CheckPassEveryAmountTyped);

// The floor of the typed pass: its eighteen normaliser calls alone, on the same texts and
// formats.
void EighteenNormaliserCalls(benchmark::State& state) {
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
  const maintenance::EntryImageBlock typed = everyAmountTyped(stage.unit);
  for (const auto& f : maintenance::EntryFields)
    if (f.kind == maintenance::EntryKind::Amount)
      calls.push_back({typed.text(f.screen()), f.format});
  NumberFixBlock block;
  for (auto _ : state) {
    for (const auto& call : calls) {
      block.set(NumberFix::AmountText, call.text);
      block.set(NumberFix::Format, call.format);
      FIXNUMBR(block);
    }
    benchmark::DoNotOptimize(block);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(EighteenNormaliserCalls);

}  // namespace
}  // namespace t4::bench

BENCHMARK_MAIN();
