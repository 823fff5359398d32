// Whole rounds of every playable race and arena level, played headless by the autoplayer with a seeded
// generator: each ends by its own rule, hands out every position once, and a tournament section keeps only
// the characters that went through.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <thread>
#include <vector>

#include "game_fixture.hpp"

#include "core/level_manager.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/headless_round.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/tasks.hpp"
#include "platform/store/preference_store.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

bool IsPermutation(std::vector<int> positions) {
  std::vector<int> expected(positions.size());
  std::iota(expected.begin(), expected.end(), 1);
  std::sort(positions.begin(), positions.end());
  return positions == expected;
}

struct PlayedCase {
  const char* level;
  unsigned seed;
  float difficulty;
};

// Each case plays its round in a fresh game seeded with the case's seed.
template <class Case>
class PlayedRoundFixture : public GameTest, public ::testing::WithParamInterface<Case> {
 protected:
  PlayedRoundFixture() { randomSeed = this->GetParam().seed; }
};

class RoundsPlayedTest : public PlayedRoundFixture<PlayedCase> {};

TEST_P(RoundsPlayedTest, EndsByItsOwnRuleWithEveryPositionHandedOutOnce) {
  const PlayedCase& c = GetParam();
  HeadlessRound round(app, {.level = c.level, .difficulty = c.difficulty});
  // The frames of 1/60 s in which the round was being played, counted apart from the report's clock.
  int playedFrames = 0;
  while (round.Step()) {
    const GameController* gc = LoadedRound();
    playedFrames += gc && gc->Running();
  }
  const RoundReport r = round.Report();
  ASSERT_TRUE(r.endedByRule) << c.level << " was given up after " << r.gameSeconds << " s";
  EXPECT_NEAR(r.gameSeconds, playedFrames / 60.0f, 1.5f / 60) << "from the start of play to its end";
  EXPECT_EQ(r.nonFiniteBodies, 0);
  ASSERT_EQ(r.positions.size(), 20u);
  EXPECT_TRUE(IsPermutation(r.positions)) << c.level;
  EXPECT_EQ(r.positions.front(), r.playerPosition);
  if (r.seats > 0) {  // a race: the seats go to the first arrivals
    EXPECT_LE(r.botsQualified, r.seats);
    if (r.result == "win")
      EXPECT_LE(r.playerPosition, r.seats);
    else
      EXPECT_EQ(r.botsQualified, r.seats) << "a race is lost when the bots have taken every seat";
  } else {  // an elimination round: won when enough others are out, lost when the player falls first
    if (r.result == "win")
      EXPECT_GE(r.botsEliminated, r.eliminationLimit);
    else
      EXPECT_GT(r.playerPosition, static_cast<int>(r.positions.size()) - r.eliminationLimit);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RoundsPlayedTest,
    ::testing::Values(PlayedCase{"DoorDash-Level", 3, 100}, PlayedCase{"Gate_Crash", 5, 0},
                      PlayedCase{"Hexa-Level", 2, 100}, PlayedCase{"Tip_ToeLevel", 7, 100},
                      PlayedCase{"Fruit_Chute", 4, 100}, PlayedCase{"FallMountain", 6, 0},
                      PlayedCase{"DizzyHeights", 8, 100}, PlayedCase{"Block_Party", 3, 100},
                      PlayedCase{"JumpClub-Level", 4, 100}, PlayedCase{"JumpShowdown", 6, 0},
                      PlayedCase{"RollOut", 8, 100}, PlayedCase{"Hit_Parade", 4, 100},
                      PlayedCase{"The_Whirlygig", 6, 0}, PlayedCase{"SeeSaw", 8, 100},
                      PlayedCase{"SlimbClimb", 9, 0}),
    [](const auto& info) {
      std::string name = info.param.level;
      name.erase(std::remove_if(name.begin(), name.end(), [](char ch) { return !isalnum(ch); }), name.end());
      return name;
    });

// The slime climb's crowd once wedged the average player's rival into the seam between a terrace and the
// side wall, where he hung inside the floor for the rest of the round.
class ClimbNobodyWedgedTest : public PlayedRoundFixture<PlayedCase> {};

TEST_P(ClimbNobodyWedgedTest, EveryClimberStaysOnTheCourse) {
  const PlayedCase& c = GetParam();
  HeadlessRound round(app, {.level = c.level, .skill = 0.5f, .difficulty = c.difficulty});
  while (round.Step()) {
  }
  const RoundReport r = round.Report();
  ASSERT_TRUE(r.endedByRule);
  EXPECT_EQ(r.stuckInAir, 0) << "seed " << c.seed;
  EXPECT_EQ(r.nonFiniteBodies, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ClimbNobodyWedgedTest,
                         ::testing::Values(PlayedCase{"SlimbClimb", 6, 100}, PlayedCase{"SlimbClimb", 2, 0}));

// The template loads on a worker and takes as long as it takes; a seed must still replay the same round.
TEST(SeededRoundTest, TheSameSeedReplaysTheSameRound) {
  Logger::SetEcho(false);
  auto play = [](bool busyWorkers) {
    // A fresh game each time: the play count kept in the store makes the bots stronger round by round.
    Prefs::UseMemoryOnly();
    Random::InitState(4);
    App app{AppOptions{.virtualClock = true}};
    // Both workers busy for a while: the template arrives many frames later than otherwise.
    std::vector<Task<void>> busy;
    for (int i = 0; busyWorkers && i < 2; ++i)
      busy.push_back(Tasks::Run([] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }));
    const RoundReport r = HeadlessRound(app, {.level = "Gate_Crash", .difficulty = 100}).Run();
    Autoplay::DetachFromGameplayScenes();
    GameController::DeveloperLevelKey.clear();
    return r;
  };
  const RoundReport first = play(false);
  const RoundReport second = play(true);
  Logger::SetEcho(true);
  ASSERT_TRUE(first.endedByRule);
  EXPECT_EQ(second.result, first.result);
  EXPECT_EQ(second.gameSeconds, first.gameSeconds);
  EXPECT_EQ(second.botsQualified, first.botsQualified);
  EXPECT_EQ(second.positions, first.positions);
}

struct SectionCase {
  const char* level;
  unsigned seed;
  float difficulty;
  bool standStill;  // the player stands: the bots take every seat
  bool qualifies;   // what the case is there to show
};

class TournamentSectionTest : public PlayedRoundFixture<SectionCase> {};

TEST_P(TournamentSectionTest, KeepsOnlyThoseWhoWentThrough) {
  const SectionCase& c = GetParam();
  // A sharp player against the weakest bots qualifies; a player who stands does not.
  HeadlessRound round(app,
                      {.level = c.level, .standStill = c.standStill, .skill = 1, .difficulty = c.difficulty});
  round.Begin();
  round.Step();
  LevelManager* lm = LevelManager::Instance();
  ASSERT_NE(lm, nullptr);
  lm->IsTournmentMode = true;  // the first section of a tournament, set before the level starts
  lm->SectionNumber = 1;
  while (round.Step()) {
  }
  const RoundReport r = round.Report();
  ASSERT_TRUE(r.endedByRule);
  ASSERT_EQ(r.result, c.qualifies ? "win" : "lose");
  if (!c.qualifies) {
    // Out of the tournament: nothing is pruned and the tournament does not move on.
    EXPECT_EQ(lm->AllPlayersInfo.size(), 20u);
    EXPECT_EQ(lm->SectionNumber, 1);
    return;
  }
  ASSERT_EQ(lm->AllPlayersInfo.size(), static_cast<size_t>(r.seats)) << "only the seats go on";
  std::vector<int> kept;
  for (const auto& info : lm->AllPlayersInfo) kept.push_back(info->_Position);
  EXPECT_TRUE(IsPermutation(kept)) << "those who went on are the first " << r.seats;
  EXPECT_EQ(lm->SectionNumber, 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, TournamentSectionTest,
                         ::testing::Values(SectionCase{"Gate_Crash", 12, 0, false, true},
                                           SectionCase{"DoorDash-Level", 11, 100, true, false}),
                         [](const auto& info) {
                           return std::string(info.param.qualifies ? "Qualifies" : "StandsAside");
                         });

}  // namespace
}  // namespace wobble
