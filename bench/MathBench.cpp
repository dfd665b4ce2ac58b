// Round is called per pixel by scaling and effect loops.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/base/MathUtils.h"

static void BM_Round(benchmark::State& state) {
  std::vector<double> values(1920 * 1080);
  // Inputs cycle every 4096 elements from -700 to 815.15, so both signs and many different
  // fractions get rounded.
  for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>(i % 4096) * 0.37 - 700.0;
  for (auto _ : state) {
    int64_t sum = 0;
    for (double v : values) sum += Round(v);
    // Using the sum keeps the compiler from discarding the rounding loop as dead code.
    benchmark::DoNotOptimize(sum);
  }
  state.counters["MPix/s"] =
      benchmark::Counter(static_cast<double>(values.size()) * state.iterations() / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Round);
