// One fixed step of the physics world with twenty thirteen-part test characters on a ground box, standing
// and pushed along at 12 units per second while turning. One iteration is one fixed step (0.02 s); the mean
// and the 99th percentile of the step time are reported as counters.
//
//   physics_bench                                    timing
//   PHYSICS_BENCH_STEPS=200 valgrind --tool=callgrind --toggle-collect='*MeasuredStep*' physics_bench
//                                                    instructions per step (total / 200)
//   PHYSICS_BENCH_SUBSTEPS=2 physics_bench           the same with more internal steps
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "crowd_steps.hpp"
#include "platform/runtime/logger.hpp"
#include "step_times.hpp"

namespace wobble::physics_test {
namespace {

int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// Kept out of line so that callgrind can count this call alone.
[[gnu::noinline]] void MeasuredStep(App& app) {
  app.Step(bench::CrowdSteps::kStep);
}

void RunCrowd(benchmark::State& state, bool moving) {
  Logger::SetEcho(false);
  bench::CrowdSteps crowd(EnvInt("PHYSICS_BENCH_SUBSTEPS", 1));
  std::vector<double> times;
  times.reserve(4096);
  for (auto _ : state) {
    const double seconds = crowd.TimedStep(moving, MeasuredStep);
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  bench::ReportStepTimes(state, std::move(times));
  state.counters["substeps"] = Physics::substeps();
}

void BM_TwentyRagdollsStanding(benchmark::State& state) {
  RunCrowd(state, false);
}

void BM_TwentyRagdollsMoving(benchmark::State& state) {
  RunCrowd(state, true);
}

}  // namespace
}  // namespace wobble::physics_test

int main(int argc, char** argv) {
  using namespace wobble::physics_test;
  const int steps = EnvInt("PHYSICS_BENCH_STEPS", 0);
  for (auto [name, fn] : {std::pair{"BM_TwentyRagdollsStanding", &BM_TwentyRagdollsStanding},
                          std::pair{"BM_TwentyRagdollsMoving", &BM_TwentyRagdollsMoving}}) {
    auto* b = benchmark::RegisterBenchmark(name, fn)->UseManualTime()->Unit(benchmark::kMillisecond);
    // A minute of simulated time per run, unless a fixed count is asked for.
    if (steps > 0)
      b->Iterations(steps);
    else
      b->MinTime(3.0);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
