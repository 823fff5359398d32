#pragma once
// Mean and 99th percentile of measured step times, as benchmark counters in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace wobble::bench {

inline void ReportStepTimes(benchmark::State& state, std::vector<double> times) {
  if (times.empty()) return;
  double sum = 0;
  for (double t : times) sum += t;
  std::sort(times.begin(), times.end());
  state.counters["mean_ms"] = 1e3 * sum / static_cast<double>(times.size());
  state.counters["p99_ms"] = 1e3 * times[std::min(times.size() - 1, times.size() * 99 / 100)];
}

}  // namespace wobble::bench
