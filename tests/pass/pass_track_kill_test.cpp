// The pass track's pay survives a process killed without warning: the game runs as a child process that
// opens the track at once on a prepared store, killed at twenty moments of that first opening (after each
// of the first frames, and inside each box's pay between its mark and its balance). Every kill leaves each
// box either marked and paid or neither; the next starts pay what is left, exactly once, and no more.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "child_game.hpp"
#include "game_fixture.hpp"

#include "pass/pass_track_scene.hpp"
#include "platform/store/preference_store.hpp"

namespace wobble {
namespace {

namespace fs = std::filesystem;

constexpr int kCrownsBefore = 4, kCoinsBefore = 7;

// The game opening the track for `frames` frames; with killAtPay, it kills itself inside that pay instead.
// Returns the signal it died of, 0 when it ended on its own.
int RunGame(const fs::path& data, long long frames, bool killAtEnd, int killAtPay = 0) {
  std::vector<std::string> args{"--headless",           "--pass-track", "--frames",
                                std::to_string(frames), "--data-dir",   data.string()};
  if (killAtEnd) args.emplace_back("--kill-at-end");
  if (killAtPay > 0) {
    args.emplace_back("--kill-at-pay");
    args.emplace_back(std::to_string(killAtPay));
  }
  const pid_t pid = SpawnGame(args);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

struct Stored {
  int crowns = 0, coins = 0;
  int marked = 0;                         // paying boxes marked as paid
  int markedCrowns = 0, markedCoins = 0;  // what those boxes hold
};

Stored Read(const fs::path& data) {
  PreferenceStore store(data / "prefs.db");
  Stored s{store.GetInt("TotalCrowns", 0), store.GetInt("TotalCoins", 0)};
  int id = 1;
  for (const PassBox& b : PassTrackBoxes()) {
    const bool seen = store.GetInt("AdSeenRpBox_" + std::to_string(id++), 0) == 1;
    if (!seen) continue;
    if (b.type == RpItemType::Crown) s.markedCrowns += b.item;
    if (b.type == RpItemType::Coins) s.markedCoins += b.item;
    s.marked += b.type == RpItemType::Crown || b.type == RpItemType::Coins;
  }
  return s;
}

class PassTrackKillTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    root_ = fs::temp_directory_path() / ("wobble-pass-kill-" + std::to_string(getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override {
    fs::remove_all(root_);
    GameTest::TearDown();
  }
  // A data folder whose player already has some crowns and coins.
  fs::path Prepared(const std::string& name) {
    const fs::path data = root_ / name;
    fs::create_directories(data);
    PreferenceStore store(data / "prefs.db");
    store.SetInt("TotalCrowns", kCrownsBefore);
    store.SetInt("TotalCoins", kCoinsBefore);
    store.Flush();
    return data;
  }
  fs::path root_;
};

TEST_F(PassTrackKillTest, EveryBoxIsPaidWholeOnceOrNotYetWhereverTheKillLandsAndLaterStartsPayTheRest) {
  int paying = 0, allCrowns = 0, allCoins = 0;
  for (const PassBox& b : PassTrackBoxes()) {
    if (b.type == RpItemType::Crown) allCrowns += b.item;
    if (b.type == RpItemType::Coins) allCoins += b.item;
    paying += b.type == RpItemType::Crown || b.type == RpItemType::Coins;
  }
  ASSERT_GE(paying, 5);

  struct Moment {
    long long frames;
    int killAtPay;
  };
  std::vector<Moment> moments;
  for (int frame = 1; frame <= 20 - paying; ++frame) moments.push_back({frame, 0});
  for (int pay = 1; pay <= paying; ++pay) moments.push_back({60, pay});
  ASSERT_EQ(moments.size(), 20u);

  int none = 0, all = 0;
  for (const Moment& m : moments) {
    const std::string name =
        m.killAtPay ? "pay" + std::to_string(m.killAtPay) : "frame" + std::to_string(m.frames);
    SCOPED_TRACE(name);
    const fs::path data = Prepared(name);
    ASSERT_EQ(RunGame(data, m.frames, m.killAtPay == 0, m.killAtPay), SIGKILL);
    const Stored killed = Read(data);
    EXPECT_EQ(killed.crowns, kCrownsBefore + killed.markedCrowns)
        << "a box's mark and its crowns go together";
    EXPECT_EQ(killed.coins, kCoinsBefore + killed.markedCoins) << "and its coins";
    if (m.killAtPay) {
      EXPECT_EQ(killed.marked, m.killAtPay - 1) << "the pay cut in the middle is not stored";
    }
    none += killed.marked == 0;
    all += killed.marked == paying;

    // Started again, twice: what was left is paid, once.
    for (int start = 0; start < 2; ++start) {
      ASSERT_EQ(RunGame(data, 10, false), 0);
      const Stored later = Read(data);
      EXPECT_EQ(later.marked, paying);
      EXPECT_EQ(later.crowns, kCrownsBefore + allCrowns);
      EXPECT_EQ(later.coins, kCoinsBefore + allCoins);
    }
  }
  EXPECT_GT(none, 0) << "some kills landed before the first pay";
  EXPECT_GT(all, 0) << "and some after the last";
}

}  // namespace
}  // namespace wobble
