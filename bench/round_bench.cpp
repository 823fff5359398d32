// Whole rounds of every playable level, played headless by the autoplayer with a seeded generator: the
// frames (1/60 s of game time each) of the phase in which all twenty characters are still playing are
// timed, and their mean and 99th percentile reported, with the number of such frames and the round's
// real-time factor. One iteration is one round.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "characters/velk_controller.hpp"
#include "core/catalogue.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/headless_round.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/store/preference_store.hpp"
#include "round/game_controller.hpp"
#include "step_times.hpp"

namespace wobble {
namespace {

constexpr unsigned kSeed = 7;

// Every character of the roster is still in the round: none out, none through.
bool AllTwentyPlaying(const GameController& gc) {
  if (!gc.Running() || gc.AllPlayers.size() < 20) return false;
  for (const auto& v : gc.AllPlayers)
    if (!v || v->_IsDead || v->_IsQualified || !v->gameObject()->activeInHierarchy()) return false;
  return true;
}

void BM_Round(benchmark::State& state, const std::string& level) {
  Logger::SetEcho(false);
  std::vector<double> times;
  double realtime = 0;
  for (auto _ : state) {
    // A fresh game each round: the play count kept in the store makes the bots stronger round by round.
    Prefs::UseMemoryOnly();
    Random::InitState(kSeed);
    App app{AppOptions{.virtualClock = true}};
    HeadlessRound round(app, {.level = level, .difficulty = 100});
    double measured = 0;
    bool more = true;
    while (more) {
      const GameController* gc = GameController::Instance();
      const bool timed = gc && AllTwentyPlaying(*gc);
      const auto start = std::chrono::steady_clock::now();
      more = round.Step();
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (timed) {
        times.push_back(seconds);
        measured += seconds;
      }
    }
    const RoundReport report = round.Report();
    realtime = report.realtimeFactor;
    Autoplay::DetachFromGameplayScenes();
    GameController::DeveloperLevelKey.clear();
    if (!report.endedByRule) state.SkipWithError("the round did not end by its rule");
    state.SetIterationTime(measured);
  }
  state.counters["twenty_frames"] = static_cast<double>(times.size());
  state.counters["realtime_factor"] = realtime;
  bench::ReportStepTimes(state, std::move(times));
}

// The levels whose templates are there: the playable ones.
const bool gRegistered = [] {
  for (const auto& entry : Catalogue::Entries()) {
    const std::string key(entry.templateKey);
    if (!std::filesystem::exists(std::filesystem::path(WOBBLE_SOURCE_DIR) / "assets" / "templates" /
                                 (key + ".json")))
      continue;
    benchmark::RegisterBenchmark(("BM_Round/" + key).c_str(), BM_Round, key)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  }
  return true;
}();

}  // namespace
}  // namespace wobble

BENCHMARK_MAIN();
