// Headless rounds played on through the results scene as a player goes on: the pay the report gives (and
// the store holds) is the earnings table's for the round's result, the wheel's segment and whether the
// prize's video was watched; the way on is Continue after a win and Menu after a loss.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "game_fixture.hpp"

#include "core/prefs_keys.hpp"
#include "devtools/headless_round.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/rewarded_video.hpp"

namespace wobble {
namespace {

struct RoundCase {
  const char* name;
  const char* level;
  bool standStill;  // the player never moves: a lost round
  std::optional<int> segment;
  bool watchVideo;
  const char* result;
  int xp, coins;  // the visit's pay
  const char* nextScene;
  friend void PrintTo(const RoundCase& c, std::ostream* os) { *os << c.name; }
};

class ResultsRoundTest : public GameTest, public ::testing::WithParamInterface<RoundCase> {
 protected:
  ResultsRoundTest() { randomSeed = 1; }
  void TearDown() override {
    RewardedVideo::SetProvider(nullptr);
    GameTest::TearDown();
  }
};

TEST_P(ResultsRoundTest, TheReportedPayIsTheTablesForTheOutcome) {
  const RoundCase c = GetParam();
  HeadlessRoundOptions o{.level = c.level, .standStill = c.standStill, .skill = 1};
  o.throughResults = true;
  o.watchVideos = c.watchVideo;
  o.wheelSegment = c.segment;
  const RoundReport r = HeadlessRound(app, o).Run();
  ASSERT_EQ(r.result, c.result) << "the seeded round's outcome";
  EXPECT_TRUE(r.resultScene);
  EXPECT_EQ(r.wheelSegment, c.segment.value_or(-1));
  EXPECT_EQ(r.earnedXp, c.xp);
  EXPECT_EQ(r.earnedCoins, c.coins);
  // A fresh store: what it holds now is this visit's pay.
  EXPECT_EQ(Pref::TotalXp.Get(), c.xp);
  EXPECT_EQ(Pref::TotalCoins.Get(), c.coins);
  EXPECT_EQ(r.crowns, r.result == std::string("win") ? 1 : 0) << "a first completion earns a crown";
  EXPECT_EQ(SceneManager::GetActiveScene().name(), c.nextScene);
  const nlohmann::json j = nlohmann::json::parse(r.Json());
  EXPECT_EQ(j["earned_xp"], c.xp);
  EXPECT_EQ(j["earned_coins"], c.coins);
  EXPECT_EQ(j["result_scene"], true);
}

// A won normal round pays 40 XP and 20 coins before the wheel; the wheel adds nothing (0), the pay again
// (1, 5), twice the pay (2, 4) or 500 (3), collected only by watching the video. A lost one pays 10 and 5.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ResultsRoundTest,
    ::testing::Values(
        RoundCase{"Lost", "DoorDash-Level", true, std::nullopt, true, "lose", 10, 5, "_MainMenu"},
        RoundCase{"WonNothingOnTheWheel", "Hexa-Level", false, 0, true, "win", 40, 20, "_GamePlay"},
        RoundCase{"WonDoubledByTheVideo", "Hexa-Level", false, 1, true, "win", 40, 40, "_GamePlay"},
        RoundCase{"WonTripleDeclined", "Hexa-Level", false, 2, false, "win", 40, 20, "_GamePlay"},
        RoundCase{"WonTheSackByTheVideo", "Hexa-Level", false, 3, true, "win", 40, 520, "_GamePlay"},
        RoundCase{"WonTripledByTheVideo", "Hexa-Level", false, 4, true, "win", 40, 60, "_GamePlay"},
        RoundCase{"WonDoubleDeclined", "Hexa-Level", false, 5, false, "win", 40, 20, "_GamePlay"}));

}  // namespace
}  // namespace wobble
