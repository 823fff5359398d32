// Whole rounds of every playable level, played headless by the autoplayer with a seeded generator, beside
// the bare-physics yardstick (twenty test ragdolls moving, as physics_bench's moving case) in the same run.
// For each round: the game time per 0.02 s fixed step over the phase in which all twenty characters still
// play (the mean is that phase's wall time over its fixed steps; the 99th percentile is over the frames that
// hold a fixed step, frame work included), the frame in which the level arrives (template built and first
// frame, on the main thread), the wall time from asking for the level to its arrival (the worker's read
// beside it), and the whole round's real-time factor. The yardstick runs once at the start (30 s of game
// time) and again for 10 s right after each round; a level's physics_ms is the one beside it. One iteration
// is one round.
//
//   round_bench                          the benchmark table
//   round_bench --json                   one JSON object per level on stdout (the table goes to stderr)
//   round_bench --levels A,B             only those levels (the yardstick always runs)
//   valgrind --tool=callgrind --toggle-collect='*MeasuredFrame*' round_bench --levels Hexa-Level
//                                        instructions of the twenty-character frames; over fixed_steps
//   valgrind --tool=callgrind --toggle-collect='*LoadingFrame*' round_bench --levels Hexa-Level
//                                        instructions of the frames up to the level's arrival
//   valgrind --tool=callgrind --toggle-collect='*YardstickStep*' round_bench --levels Gate_Crash
//                                        instructions of the yardstick's steps (1500 before the rounds, 500
//                                        beside each)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "characters/velk_controller.hpp"
#include "core/catalogue.hpp"
#include "core/level.hpp"
#include "crowd_steps.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/headless_round.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/time.hpp"
#include "platform/store/preference_store.hpp"
#include "round/game_controller.hpp"
#include "step_times.hpp"

namespace wobble {
namespace {

constexpr unsigned kSeed = 7;
constexpr int kYardstickSteps = 1500;     // 30 s of game time
constexpr int kNearYardstickSteps = 500;  // beside each round

using Clock = std::chrono::steady_clock;

struct Figures {
  double stepMean = 0, stepP99 = 0;  // ms
  double loadMs = 0, arrivalMs = 0;
  double realtime = 0;
  double physicsMs = 0;  // the yardstick run beside this round
  size_t fixedSteps = 0;
  bool ended = false;
};

std::map<std::string, Figures>& Results() {
  static std::map<std::string, Figures> results;
  return results;
}
double gPhysicsMs = 0;

// Every character of the roster is still in the round: none out, none through.
bool AllTwentyPlaying(const GameController& gc) {
  if (!gc.Running() || gc.AllPlayers.size() < 20) return false;
  for (const auto& v : gc.AllPlayers)
    if (!v || v->_IsDead || v->_IsQualified || !v->gameObject()->activeInHierarchy()) return false;
  return true;
}

// Kept out of line and apart from its twin below (no folding), so that callgrind can count these frames
// alone.
[[gnu::noipa]] bool MeasuredFrame(HeadlessRound& round) {
  return round.Step();
}

// The same for the frames until the level has arrived (the one it arrives in costs nearly all of them).
[[gnu::noipa]] bool LoadingFrame(HeadlessRound& round) {
  return round.Step();
}

double Seconds(Clock::time_point since) {
  return std::chrono::duration<double>(Clock::now() - since).count();
}

// One step of the yardstick, out of line so that callgrind can count its steps alone.
[[gnu::noipa]] double YardstickStep(bench::CrowdSteps& crowd) {
  return crowd.TimedStep(true);
}

// Step times of the yardstick over the given number of steps.
std::vector<double> YardstickSteps(int steps) {
  bench::CrowdSteps crowd;
  std::vector<double> times;
  for (int i = 0; i < steps; ++i) times.push_back(YardstickStep(crowd));
  return times;
}

double MeanMs(const std::vector<double>& times) {
  double sum = 0;
  for (double t : times) sum += t;
  return times.empty() ? 0 : 1e3 * sum / static_cast<double>(times.size());
}

void BM_Physics(benchmark::State& state) {
  Logger::SetEcho(false);
  std::vector<double> times;
  for (auto _ : state) {
    times = YardstickSteps(kYardstickSteps);
    state.SetIterationTime(1e-3 * MeanMs(times) * static_cast<double>(times.size()));
  }
  bench::ReportStepTimes(state, times);
  gPhysicsMs = MeanMs(times);
}

void BM_Round(benchmark::State& state, const std::string& level) {
  Logger::SetEcho(false);
  Figures f;
  std::vector<double> stepFrames;  // seconds of each timed frame that held a fixed step
  for (auto _ : state) {
    // A fresh game each round: the play count kept in the store makes the bots stronger round by round.
    Prefs::UseMemoryOnly();
    Random::InitState(kSeed);
    App app{AppOptions{.virtualClock = true}};
    HeadlessRound round(app, {.level = level, .difficulty = 100});
    double measured = 0;
    size_t steps = 0;
    bool arrived = false;
    const auto asked = Clock::now();
    bool more = true;
    while (more) {
      const GameController* gc = GameController::Instance();
      const bool timed = gc && AllTwentyPlaying(*gc);
      const bool waiting = !arrived && gc && !gc->_CurrentLevel;
      const uint64_t stepsBefore = Time::fixedStepCount();
      const auto start = Clock::now();
      more = timed ? MeasuredFrame(round) : waiting ? LoadingFrame(round) : round.Step();
      const double seconds = Seconds(start);
      if (waiting && GameController::Instance() && GameController::Instance()->_CurrentLevel) {
        arrived = true;
        f.loadMs = 1e3 * seconds;
        f.arrivalMs = 1e3 * Seconds(asked);
      }
      if (timed) {
        const uint64_t held = Time::fixedStepCount() - stepsBefore;
        measured += seconds;
        steps += held;
        if (held > 0) stepFrames.push_back(seconds / static_cast<double>(held));
      }
    }
    const RoundReport report = round.Report();
    Autoplay::DetachFromGameplayScenes();
    f.realtime = report.realtimeFactor;
    f.ended = report.endedByRule;
    f.fixedSteps = steps;
    f.stepMean = steps ? 1e3 * measured / static_cast<double>(steps) : 0;
    GameController::DeveloperLevelKey.clear();
    if (!report.endedByRule) state.SkipWithError("the round did not end by its rule");
    state.SetIterationTime(measured);
  }
  // The yardstick again right after the round, so that on a machine whose load changes over the run each
  // level still gets its ratio from the same minutes.
  f.physicsMs = MeanMs(YardstickSteps(kNearYardstickSteps));
  bench::ReportStepTimes(state, stepFrames);
  if (!stepFrames.empty()) f.stepP99 = state.counters["p99_ms"];
  state.counters["step_ms_mean"] = f.stepMean;
  state.counters["fixed_steps"] = static_cast<double>(f.fixedSteps);
  state.counters["load_ms"] = f.loadMs;
  state.counters["realtime_factor"] = f.realtime;
  state.counters["physics_ms"] = f.physicsMs;
  Results()[level] = f;
}

// The levels whose templates are there: the playable ones; `only`, when not empty, picks among them.
std::vector<std::string> PlayableLevels(const std::vector<std::string>& only) {
  std::vector<std::string> levels;
  for (const auto& entry : Catalogue::Entries()) {
    const std::string key(entry.templateKey);
    if (!std::filesystem::exists(std::filesystem::path(WOBBLE_SOURCE_DIR) / "assets" / "templates" /
                                 (key + ".json")))
      continue;
    if (!only.empty() && std::find(only.begin(), only.end(), key) == only.end()) continue;
    levels.push_back(key);
  }
  return levels;
}

std::string JsonLine(const std::string& level, const Figures& f) {
  char line[512];
  std::snprintf(line, sizeof(line),
                "{\"level\":\"%s\",\"step_ms_mean\":%.4f,\"step_ms_p99\":%.4f,\"load_ms\":%.3f,"
                "\"arrival_ms\":%.3f,\"physics_ms\":%.4f,\"realtime_factor\":%.2f,\"fixed_steps\":%zu,"
                "\"ended_by_rule\":%s}",
                level.c_str(), f.stepMean, f.stepP99, f.loadMs, f.arrivalMs,
                f.physicsMs > 0 ? f.physicsMs : gPhysicsMs, f.realtime, f.fixedSteps,
                f.ended ? "true" : "false");
  return line;
}

}  // namespace
}  // namespace wobble

int main(int argc, char** argv) {
  using namespace wobble;
  bool json = false;
  std::vector<std::string> only;
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (i > 0 && std::strcmp(argv[i], "--json") == 0) {
      json = true;
    } else if (i > 0 && std::strcmp(argv[i], "--levels") == 0 && i + 1 < argc) {
      std::stringstream list(argv[++i]);
      for (std::string key; std::getline(list, key, ',');)
        if (!key.empty()) only.push_back(key);
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = static_cast<int>(rest.size());
  benchmark::RegisterBenchmark("BM_Physics/TwentyRagdollsMoving", BM_Physics)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  const std::vector<std::string> levels = PlayableLevels(only);
  for (const std::string& key : levels)
    benchmark::RegisterBenchmark(("BM_Round/" + key).c_str(), BM_Round, key)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1);
  benchmark::Initialize(&restCount, rest.data());
  if (json) {
    // The table on stderr, so that stdout holds the JSON lines alone.
    benchmark::ConsoleReporter table;
    table.SetOutputStream(&std::cerr);
    table.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&table);
    for (const std::string& key : levels)
      if (auto it = Results().find(key); it != Results().end())
        std::cout << JsonLine(key, it->second) << '\n';
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  return 0;
}
