// Reading markup: text a label shows, and text that is nothing but tag openers (a scan that rescans the
// rest of the text at every '<' grows with the square of the length).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/ui/rich_text.hpp"

namespace {

void BM_RichTextLabel(benchmark::State& state) {
  const std::string text =
      "<size=80><sprite=\"CountryIcons\" index=12></size> <b>QUALIFIED</b> \n<color=#FFCC00>3/10";
  for (auto _ : state) benchmark::DoNotOptimize(wobble::ui::RichText::Parse(text, {}));
}
BENCHMARK(BM_RichTextLabel);

void BM_RichTextOpeners(benchmark::State& state) {
  const std::string text(static_cast<size_t>(state.range(0)), '<');
  for (auto _ : state) benchmark::DoNotOptimize(wobble::ui::RichText::Parse(text, {}));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RichTextOpeners)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Complexity()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
