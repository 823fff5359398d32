// Whole fruit chute rounds with the bots racing alone, played headless with a seeded generator: the
// weakest bots never turn from an edge, so they go over one long before the strongest do, and a player who
// stands still is carried back down into the pit.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "devtools/autoplay.hpp"
#include "devtools/headless_round.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/store/preference_store.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

RoundReport PlayBotsAlone(unsigned seed, float difficulty) {
  // A fresh game each time: the play count kept in the store makes the bots stronger round by round.
  Prefs::UseMemoryOnly();
  Random::InitState(seed);
  App app{AppOptions{.virtualClock = true}};
  const RoundReport r =
      HeadlessRound(app, {.level = "Fruit_Chute", .standStill = true, .difficulty = difficulty}).Run();
  Autoplay::DetachFromGameplayScenes();
  GameController::DeveloperLevelKey.clear();
  return r;
}

float Median(std::vector<float> v) {
  if (v.empty()) return 1e9f;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

class FruitChuteBotsAloneTest : public ::testing::TestWithParam<unsigned> {};

TEST_P(FruitChuteBotsAloneTest, WeakBotsFallSoonerAndTheSeatsStillFill) {
  Logger::SetEcho(false);
  const RoundReport strong = PlayBotsAlone(GetParam(), 100);
  const RoundReport weak = PlayBotsAlone(GetParam(), 0);
  Logger::SetEcho(true);
  for (const RoundReport* r : {&strong, &weak}) {
    ASSERT_TRUE(r->endedByRule) << "the bots take every seat";
    EXPECT_EQ(r->botsQualified, r->seats);
    EXPECT_LE(r->gameSeconds, 180);
    EXPECT_GE(r->playerFalls, 1) << "the sliding floor carries a standing player back into the pit";
  }
  ASSERT_FALSE(weak.botFirstFallSeconds.empty());
  EXPECT_GT(weak.botFalls, 2 * strong.botFalls);
  EXPECT_LT(2 * Median(weak.botFirstFallSeconds), Median(strong.botFirstFallSeconds))
      << "at difficulty 0 a bot walks on over the edge it is heading for";
}

INSTANTIATE_TEST_SUITE_P(Seeds, FruitChuteBotsAloneTest, ::testing::Values(3u));

}  // namespace
}  // namespace wobble
