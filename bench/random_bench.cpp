// The filler of a line (26 draws) and of a form (260) from the system's
// secure source: one draw at a time, or all of a request at once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/random.h"

namespace veradozi {
namespace {

void BM_SystemRandomFiller(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  const bool atOnce = state.range(1) != 0;
  SystemRandom random;
  std::vector<std::uint16_t> values(count);
  for (auto _ : state) {
    if (atOnce) {
      random.randomBelowEach(10, values);
    } else {
      for (std::uint16_t& value : values) value = random.randomBelow(10);
    }
    benchmark::DoNotOptimize(values.data());
  }
}
BENCHMARK(BM_SystemRandomFiller)->ArgNames({"draws", "at_once"})->ArgsProduct({{26, 260}, {0, 1}});

}  // namespace
}  // namespace veradozi
