// FIXNUMBR over a mix of texts as operators type them into the entry screen's amounts.
// The floor is the caller's own share of each call (filling the block and reading a result)
// plus the cheapest library parse of the same digits, so the ratio of the two figures says
// what the normaliser itself costs on this machine.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <string_view>

#include "numbers/fixnumbr.h"

namespace {

using namespace t4;

struct Typed {
  std::string_view text;
  std::string_view format;
};

constexpr Typed Mix[] = {
    {"1234.56", "072"},    {"12.5", "072"},      {"  45000", "072"}, {"0", "072"},
    {"", "072"},           {"512.36", "052"},    {"-12", "072"},     {"(12.00)", "072"},
    {"9999999.99", "072"}, {"12a", "072"},       {"12.345", "072"},  {"3,000.00", "072"},
    {"845.28", "052"},     {"27000.00 ", "072"}, {".5", "072"},      {"100", "104"},
};

void fixNumbrMix(benchmark::State& state) {
  NumberFixBlock block;
  std::size_t i = 0;
  for (auto _ : state) {
    const Typed& typed = Mix[i++ % std::size(Mix)];
    block.set(number_fix::AmountText, typed.text);
    block.set(number_fix::Format, typed.format);
    FIXNUMBR(block);
    benchmark::DoNotOptimize(block[number_fix::ResultFlag.offset]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(fixNumbrMix);

// The floor: the same block filling, then std::from_chars on the digits before the point.
void floorFillAndFromChars(benchmark::State& state) {
  NumberFixBlock block;
  std::size_t i = 0;
  for (auto _ : state) {
    const Typed& typed = Mix[i++ % std::size(Mix)];
    block.set(number_fix::AmountText, typed.text);
    block.set(number_fix::Format, typed.format);
    const std::string_view text = block.get(number_fix::AmountText);
    const std::size_t start = text.find_first_not_of(' ');
    std::int64_t value = 0;
    if (start != std::string_view::npos)
      std::from_chars(text.data() + start, text.data() + text.size(), value);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(block[number_fix::ResultFlag.offset]);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(floorFillAndFromChars);

}  // namespace

BENCHMARK_MAIN();
