// What one connectivity check costs the frame it runs in: the system's interface listing read and judged
// (the desktop check, every 5 s on the main thread).
#include <benchmark/benchmark.h>

#include "platform/services/device_utility.hpp"

namespace {

void BM_DesktopConnectivityCheck(benchmark::State& state) {
  wobble::DesktopDeviceUtility desktop;
  for (auto _ : state) benchmark::DoNotOptimize(desktop.IsNetworkAvailable());
}
BENCHMARK(BM_DesktopConnectivityCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
