// A claim survives a process killed without warning: the game runs as a child process in the menu, claiming
// the seven days through the calendar's buttons, and is killed inside a claim (after its writes, before they
// are committed) or at frames spread over the claims. The store then holds whole claims only: every day
// before the stored one paid exactly once, the killed one not at all, and a restart pays the rest once.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "child_game.hpp"

#include "platform/runtime/wall_clock.hpp"
#include "platform/store/preference_store.hpp"

namespace wobble {
namespace {

namespace fs = std::filesystem;

constexpr int kCoins[] = {0, 0, 0, 750, 0, 0, 2000, 0};
constexpr int kCrowns[] = {0, 0, 4, 0, 0, 10, 0, 0};

// The claimer in the menu for `frames` frames: the signal it died of, or 0 for a normal end.
int RunClaimer(const fs::path& data, int frames, int killInClaim, bool killAtEnd) {
  std::vector<std::string> args{"--headless",           "--scene",    "_MainMenu",
                                "--daily-claims",       "7",          "--frames",
                                std::to_string(frames), "--data-dir", data.string()};
  if (killInClaim > 0) args.insert(args.end(), {"--kill-in-claim", std::to_string(killInClaim)});
  if (killAtEnd) args.push_back("--kill-at-end");
  const pid_t pid = SpawnGame(args);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// The stored day; fails the test when the store holds anything but whole claims of the days before it.
int ExpectWholeClaims(const fs::path& data) {
  PreferenceStore store(data / "prefs.db");
  const int day = store.GetInt("DailyRewardDay", 1);
  int coins = 0, crowns = 0;
  for (int d = 1; d < day; ++d) coins += kCoins[d], crowns += kCrowns[d];
  EXPECT_EQ(store.GetInt("TotalCoins", 0), coins) << "day " << day;
  // The menu's starting crown comes before any claim.
  const int base = store.GetInt("TotalCrowns", 0) - crowns;
  EXPECT_TRUE(base == 1 || (day == 1 && base == 0))
      << "crowns " << store.GetInt("TotalCrowns", 0) << " at day " << day;
  EXPECT_EQ(store.GetInt("Skins36", 0), day > 1 ? 1 : 0);
  EXPECT_EQ(store.GetInt("Trail1", 0), day > 4 ? 1 : 0);
  EXPECT_EQ(store.GetInt("Skins37", 0), day > 7 ? 1 : 0);
  if (day > 1)
    EXPECT_TRUE(Clock::ParseIso8601(store.GetString("DailyRewardTime", ""))) << "a readable claim time";
  return day;
}

class DailyClaimKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("wobble-daily-kill-" + std::to_string(getpid()));
    fs::remove_all(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_F(DailyClaimKillTest, AKillInsideAClaimLosesThatClaimWholeAndARestartPaysItOnce) {
  for (int k : {1, 2, 4, 7}) {
    SCOPED_TRACE("killed inside claim " + std::to_string(k));
    const fs::path data = root_ / ("in" + std::to_string(k));
    ASSERT_EQ(RunClaimer(data, 3000, k, false), SIGKILL);
    EXPECT_EQ(ExpectWholeClaims(data), k) << "the claims before it kept, it lost";
    ASSERT_EQ(RunClaimer(data, 3000, 0, false), 0);
    EXPECT_EQ(ExpectWholeClaims(data), 8) << "the rest paid once each";
  }
}

TEST_F(DailyClaimKillTest, KillsBetweenFramesLeaveWholeClaimsOnly) {
  std::set<int> days;
  // The calendar's template arrives on a worker, later on a loaded machine: the kills go on until one lands
  // after the last claim.
  for (int frames = 15; frames <= 330 || (!days.count(8) && frames <= 2000); frames += 21) {
    SCOPED_TRACE("killed after frame " + std::to_string(frames));
    const fs::path data = root_ / ("at" + std::to_string(frames));
    ASSERT_EQ(RunClaimer(data, frames, 0, true), SIGKILL);
    days.insert(ExpectWholeClaims(data));
  }
  // How many claims fall between two kills follows the machine's load; from before the first to after the
  // last, through some between, is what matters.
  EXPECT_GE(days.size(), 3u) << "the kills landed all over the claims";
  EXPECT_TRUE(days.count(1) && days.count(8)) << "from before the first to after the last";
}

}  // namespace
}  // namespace wobble
