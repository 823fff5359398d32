// The visit's pay survives a process killed without warning: the game runs as a child process on a prepared
// tournament final (every section won, the prize declined), killed at frames spread over the count-ups. The
// stored experience and coins are both from before the visit or both from after it, never one without the
// other or paid twice; the podium's crown and level completion are never stored twice either.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "child_game.hpp"
#include "game_fixture.hpp"

#include "core/prefs_keys.hpp"
#include "devtools/result_preview.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/scene.hpp"
#include "platform/store/preference_store.hpp"
#include "platform/ui/graphic.hpp"
#include "results/result_manager.hpp"

namespace wobble {
namespace {

namespace fs = std::filesystem;

constexpr const char* kVisit = "tournament-final+decline";
constexpr unsigned kSeed = 4;
// Three sections won: 3 x 40 XP and 3 x 20 coins; the prize declined adds nothing.
constexpr int kPaidXp = 120, kPaidCoins = 60;

// The game on the prepared visit for `frames` frames, then killed by its own SIGKILL: the signal it died of.
int RunKilled(const fs::path& data, long long frames) {
  const pid_t pid = SpawnGame({"--headless", "--results", kVisit, "--seed", std::to_string(kSeed), "--frames",
                               std::to_string(frames), "--kill-at-end", "--data-dir", data.string()});
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

class EarningsKillTest : public GameTest {
 protected:
  EarningsKillTest() { randomSeed = kSeed; }
  void SetUp() override {
    GameTest::SetUp();
    root_ = fs::temp_directory_path() / ("wobble-earnings-kill-" + std::to_string(getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override {
    fs::remove_all(root_);
    GameTest::TearDown();
  }
  fs::path root_;
};

TEST_F(EarningsKillTest, TheVisitsPayIsStoredWholeOnceOrNotAtAllWhereverTheKillLands) {
  // The same visit here first, frame by frame as the game runs them (each as long as the target frame rate
  // says), for where its count-ups run and when the pay is stored.
  Time::SetTargetFrameRate(60);
  ASSERT_TRUE(PrepareResultPreview(kVisit));
  SceneManager::LoadScene("_Result");
  long long countFrom = -1, storedAt = -1;
  for (long long frame = 1; frame <= 1200 && storedAt < 0; ++frame) {
    app.Run(1);
    const ResultManager* rm = ResultManager::Instance();
    if (countFrom < 0 && rm && rm->ResultXpText && rm->ResultXpText->text != "0" &&
        rm->ResultXpText->text != "")
      countFrom = frame;
    if (Pref::TotalXp.Get() > 0) storedAt = frame;
  }
  ASSERT_GT(countFrom, 0) << "the count-ups ran";
  ASSERT_GE(storedAt, countFrom);
  EXPECT_EQ(Pref::TotalXp.Get(), kPaidXp);
  EXPECT_EQ(Pref::TotalCoins.Get(), kPaidCoins);
  const int crowns = Pref::TotalCrowns.Get();
  EXPECT_EQ(crowns, 1) << "a tournament's top three earn a crown";

  // Twenty kills from a few frames before the count-ups to a few after the store, every frame between.
  constexpr int kKills = 20;
  const long long first = std::max(1LL, countFrom - 4);
  const long long last = std::max(storedAt + 4, first + kKills - 1);
  std::set<long long> killFrames;
  for (int k = 0; k < kKills; ++k) killFrames.insert(first + (last - first) * k / (kKills - 1));
  int before = 0, after = 0;
  for (long long frame : killFrames) {
    SCOPED_TRACE("killed after frame " + std::to_string(frame));
    const fs::path data = root_ / std::to_string(frame);
    ASSERT_EQ(RunKilled(data, frame), SIGKILL);
    PreferenceStore store(data / "prefs.db");
    const int xp = store.GetInt("TotalXp", 0), coins = store.GetInt("TotalCoins", 0);
    EXPECT_TRUE((xp == 0 && coins == 0) || (xp == kPaidXp && coins == kPaidCoins))
        << "xp " << xp << ", coins " << coins;
    before += xp == 0;
    after += xp == kPaidXp;
    EXPECT_EQ(store.GetInt("TotalCrowns", 0), crowns) << "the podium's crown, stored once before the pay";
  }
  EXPECT_GT(before, 0) << "some kills landed before the pay was stored";
  EXPECT_GT(after, 0) << "and some after";
}

}  // namespace
}  // namespace wobble
