// What one preference write costs the main thread: the store's own statement under WAL with
// synchronous=NORMAL against FULL on a bare connection (which folds the log into the file inside a
// commit, SQLite's default), and the store's Set as the game calls it. Each write is timed alone
// (p50, p99, max in microseconds, and the writes over 2 ms), over enough writes to include the
// checkpoints that fold the log into the file.
// Set WOBBLE_BENCH_DIR to a folder on the disk to measure; a RAM disk would hide the syncs.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/logger.hpp"
#include "platform/store/preference_store.hpp"

namespace wobble {
namespace {
namespace fs = std::filesystem;

constexpr int kWrites = 4000;

fs::path BenchFile(const char* name) {
  const char* dir = std::getenv("WOBBLE_BENCH_DIR");
  const fs::path folder = (dir && *dir ? fs::path(dir) : fs::temp_directory_path()) /
                          ("wobble-store-bench-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder / name;
}

void RemoveBenchFolder(const fs::path& file) {
  fs::remove_all(file.parent_path());
}

void ReportWriteTimes(benchmark::State& state, std::vector<double>& micros) {
  std::sort(micros.begin(), micros.end());
  auto at = [&](double q) {
    return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
  state.counters["over_2ms"] =
      static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 2000.0));
}

// Keys cycle through a few hundred, like a game's counters and family keys.
std::string KeyOf(int64_t i) {
  return "Skins" + std::to_string(i % 300);
}

// The store's schema and upsert on a bare connection; state.range(0) is the synchronous level
// (1 NORMAL, 2 FULL).
void BM_StoreStatementWrite(benchmark::State& state) {
  const fs::path file = BenchFile("prefs.db");
  sqlite3* db = nullptr;
  sqlite3_open(file.c_str(), &db);
  const std::string sync = "PRAGMA synchronous=" + std::to_string(state.range(0));
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, sync.c_str(), nullptr, nullptr, nullptr);
  sqlite3_exec(db,
               "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, type, value) VALUES(?1, 'int', ?2)", -1, &upsert,
                     nullptr);
  std::vector<double> micros;
  int64_t i = 0;
  for (auto _ : state) {
    const std::string key = KeyOf(i);
    const auto start = std::chrono::steady_clock::now();
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int64(upsert, 2, i);
    if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_reset(upsert);
    micros.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    ++i;
  }
  sqlite3_finalize(upsert);
  sqlite3_close(db);
  RemoveBenchFolder(file);
  ReportWriteTimes(state, micros);
}
BENCHMARK(BM_StoreStatementWrite)->ArgName("synchronous")->Arg(1)->Arg(2)->Iterations(kWrites);

void BM_PreferenceStoreSetInt(benchmark::State& state) {
  Logger::SetEcho(false);
  const fs::path file = BenchFile("prefs.db");
  std::vector<double> micros;
  {
    PreferenceStore store(file);
    int i = 0;
    for (auto _ : state) {
      const std::string key = KeyOf(i);
      const auto start = std::chrono::steady_clock::now();
      store.SetInt(key, i);
      micros.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
      ++i;
      // Writes come a frame or more apart in the game; a pause lets the log start over once folded in.
      std::this_thread::sleep_for(std::chrono::microseconds(state.range(0)));
    }
    if (store.PendingWrites() > 0) state.SkipWithError("writes were refused");
  }
  RemoveBenchFolder(file);
  ReportWriteTimes(state, micros);
}
BENCHMARK(BM_PreferenceStoreSetInt)->ArgName("pause_us")->Arg(0)->Arg(2000)->Iterations(kWrites);

}  // namespace
}  // namespace wobble

BENCHMARK_MAIN();
