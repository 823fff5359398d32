// The whirlygig's course: no lane within the arms' reach is clear of them (the middle, the shortest way,
// least of all),
// a runner flung by a blade meets the net above the side walls instead of falling out, and the bots alone
// take every seat in a race of 20 to 90 s, later against weak bots than against strong ones.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "game_fixture.hpp"

#include "core/layers.hpp"
#include "core/level_manager.hpp"
#include "devtools/autoplay.hpp"
#include "devtools/headless_round.hpp"
#include "levels/race_levels.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/store/preference_store.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

constexpr const char* kLevel = "The_Whirlygig";
constexpr float kHalfWidth = 11;   // the course is 22 wide between its walls
constexpr float kArmsReach = 7.5;  // the sweepers riding the big discs reach this far out

class WhirlygigCourseTest : public GameTest {
 protected:
  WhirlygigCourseTest() { randomSeed = 1712; }

  // The round started, so that the discs (and the sweepers riding them) turn too.
  GameController& Started() {
    GameController& gc = LoadLevel(kLevel);
    gc.StartCounting();
    EXPECT_TRUE(StepUntil([&gc] { return gc.IsGameStarted; }, 600));
    return gc;
  }
  static float FinishZ() {
    TheWhirlygigLevel* level = TheWhirlygigLevel::Instance();
    return level && level->FinalLine ? level->FinalLine->position().z : 0;
  }
  // The windmill or disc an arm belongs to: the child of the course's "Whirls".
  static std::string OwnerOf(const SceneObject* part) {
    const Transform* t = &part->transform();
    while (t->parent() && t->parent()->gameObject()->name() != "Whirls") t = t->parent();
    return t->gameObject()->name();
  }
};

TEST_F(WhirlygigCourseTest, EveryLaneWithinTheArmsReachMeetsThemAndTheMiddleMost) {
  Started();
  const float finish = FinishZ();
  ASSERT_GT(finish, 150);
  // Over two seconds every blade sweeps its whole disc; the arms met by a runner's middle (knee to chest)
  // going straight up each lane, out to the sweepers' reach.
  std::map<float, std::set<std::string>> met;
  for (int frame = 0; frame < 120; ++frame) {
    Frames(1);
    for (float x = -kArmsReach; x <= kArmsReach; x += 0.5f)
      for (float y : {0.6f, 1.0f, 1.4f})
        for (const RaycastHit& hit :
             Physics::RaycastAll(Vec3(x, y, 0), Vec3(0, 0, 1), finish, 1 << Layers::kObstacles))
          if (hit.gameObject) met[x].insert(OwnerOf(hit.gameObject.get()));
  }
  ASSERT_EQ(met.size(), 31u) << "every lane meets some arm";
  for (const auto& [x, arms] : met) {
    EXPECT_GE(arms.size(), 3u) << "lane " << x;
    // The pairs of windmills reach across the middle too: the shortest way, straight up it, is no way
    // round them.
    EXPECT_GE(met[0].size(), arms.size()) << "the middle meets as many arms as lane " << x;
  }
}

TEST_F(WhirlygigCourseTest, AFlungRunnerMeetsTheNetAboveTheSideWalls) {
  Started();
  const float finish = FinishZ();
  // What a limp, flung body collides with, from the middle out to either side, high over the 3 m walls.
  const int limp = Physics::LayerCollisionMask(Layers::kRagdoll);
  for (float z = 5; z < finish; z += 20)
    for (float y : {4.0f, 8.0f, 12.0f})
      for (float side : {-1.0f, 1.0f}) {
        auto hit = Physics::Raycast(Vec3(0, y, z), Vec3(side, 0, 0), kHalfWidth + 2, limp);
        ASSERT_TRUE(hit) << "at z " << z << ", " << y << " m up, toward " << side;
        EXPECT_NEAR(std::abs(hit->point.x), kHalfWidth, 0.1f) << "the net stands on the wall";
        // Not level geometry: the camera and the bots' wall ray look past it.
        EXPECT_EQ(hit->gameObject->layer() == Layers::kGround, false) << "at z " << z << ", " << y << " m up";
      }
}

// A standing player: the bots race alone, once against the strongest bots and once against the weakest,
// each in a fresh game (the play count kept in the store makes the bots stronger round by round).
TEST(WhirlygigBotsAloneTest, BotsTakeEverySeatInARaceOfTwentyToNinetySecondsAndLaterWhenWeak) {
  Logger::SetEcho(false);
  auto lastSeat = [](float difficulty) {
    Prefs::UseMemoryOnly();
    Random::InitState(3);
    App app{AppOptions{.virtualClock = true}};
    const RoundReport r =
        HeadlessRound(app, {.level = kLevel, .standStill = true, .difficulty = difficulty}).Run();
    Autoplay::DetachFromGameplayScenes();
    GameController::DeveloperLevelKey.clear();
    EXPECT_TRUE(r.endedByRule) << "at difficulty " << difficulty;
    EXPECT_EQ(r.result, "lose");
    EXPECT_EQ(r.botsQualified, r.seats) << "at difficulty " << difficulty;
    return r.botQualifySeconds.empty() ? 0.0f : r.botQualifySeconds.back();
  };
  const float strong = lastSeat(100);
  const float weak = lastSeat(0);
  Logger::SetEcho(true);
  for (float last : {strong, weak}) {
    EXPECT_GE(last, 20);
    EXPECT_LE(last, 90);
  }
  EXPECT_GT(weak, strong + 2) << "weak bots take clearly longer to fill the seats";
}

}  // namespace
}  // namespace wobble
