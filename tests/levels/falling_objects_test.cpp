// The throwing of the falling-object rounds on small scenes built here: where and how each level throws,
// in which order, with which puff, and that the throwing stops with the round while what flies flies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/layers.hpp"
#include "core/level.hpp"
#include "game_fixture.hpp"

#include "levels/fall_mountain.hpp"
#include "levels/fruit_chute.hpp"
#include "levels/rolling.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/render/particles.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/template_loader.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

class FallingObjectsTest : public GameTest {
 protected:
  FallingObjectsTest() { frameSeconds = 0.02f; }  // one fixed step a frame

  // A free-floating body on the obstacle layer under an inactive holder, as the level templates keep them.
  template <class Hazard>
  SceneObject* Prototype(const char* name) {
    if (!holder_) {
      holder_ = SceneObject::Create("Prototypes");
      holder_->SetActive(false);
    }
    SceneObject* o = SceneObject::Create(name, &holder_->transform());
    o->SetLayer(Layers::kObstacles);
    auto* rb = o->AddComponent<RigidBody>();
    rb->mass = 1;
    rb->useGravity = false;
    o->AddComponent<SphereCollider>()->radius = 0.5f;
    o->AddComponent<Hazard>();
    return o;
  }

  static Transform* Point(const char* name, const Vec3& at, const Vec3& eulerDegrees = Vec3(0)) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    o->transform().SetRotation(Math::Euler(eulerDegrees));
    return &o->transform();
  }

  // The copies a level has thrown, in the order thrown.
  template <class Hazard>
  static std::vector<SceneObject*> Thrown(Component& level) {
    std::vector<SceneObject*> out;
    for (Hazard* h : level.gameObject()->template GetComponentsInChildren<Hazard>())
      out.push_back(h->gameObject());
    return out;
  }

  SceneObject* holder_ = nullptr;
};

TEST_F(FallingObjectsTest, DizzyHeightsThrowsFromEachPointInTurnWithAPuffAndAlwaysDownTheCourse) {
  GameController& gc = IdleRound(true);
  gc.SmokeParticle = Templates::LoadNow("SmokePuff");
  ASSERT_NE(gc.SmokeParticle, nullptr);
  auto* level = SceneObject::Create("DizzyHeights")->AddComponent<DizzyHeights>();
  level->Ball = Prototype<Ball>("Ball");
  // Turned every way: the throw does not follow the point.
  level->SpawnPoints = {Point("P0", {-5, 20, 0}, {0, 90, 0}), Point("P1", {0, 20, 0}, {0, 180, 0}),
                        Point("P2", {5, 20, 0}, {30, 45, 0})};
  level->DelayBetweenBalls = 0.2f;
  level->StartSpawningBalls();

  std::vector<float> xs;
  int puffsBefore = 0;
  for (int throwIndex = 0; throwIndex < 5; ++throwIndex) {
    ASSERT_TRUE(
        StepUntil([&] { return Thrown<Ball>(*level).size() == static_cast<size_t>(throwIndex + 1); }, 20));
    const int puffs = static_cast<int>(FindObjectsOfType<ParticleSystem>().size());
    EXPECT_EQ(puffs, puffsBefore + 1) << "one puff with each ball";
    puffsBefore = puffs;
    SceneObject* ball = Thrown<Ball>(*level).back();
    xs.push_back(ball->transform().position().x);
    Frames(1);  // the impulse lands in the next physics step
    const Vec3 v = ball->GetComponent<RigidBody>()->velocity();
    EXPECT_NEAR(v.x, 0, 1e-3f) << "throw " << throwIndex;
    EXPECT_NEAR(v.y, 0, 1e-3f) << "throw " << throwIndex;
    EXPECT_LE(v.z, -250.0f) << "an impulse of 250..349 on a body of mass 1";
    EXPECT_GE(v.z, -349.0f);
  }
  EXPECT_EQ(xs, (std::vector<float>{-5, 0, 5, -5, 0}));
}

TEST_F(FallingObjectsTest, FruitFollowsItsSpawnPointAndGrowsToItsSize) {
  auto* chute = SceneObject::Create("FruitChute")->AddComponent<FruitChute>();
  chute->Fruits = {Prototype<Fruit>("Apple")};
  chute->Fruits[0]->transform().SetLocalScale(Vec3(0.2f));
  chute->SpawnPoints = {Point("Left", {-10, 5, 20}, {0, 90, 0})};  // throws toward +x
  chute->StartSpawningFruits();
  Frames(3);
  const std::vector<SceneObject*> fruit = Thrown<Fruit>(*chute);
  ASSERT_EQ(fruit.size(), 1u);
  const Vec3 v = fruit[0]->GetComponent<RigidBody>()->velocity();
  EXPECT_GE(v.x, 13.0f) << "an impulse of 13..17 along the point's forward";
  EXPECT_LE(v.x, 17.0f);
  EXPECT_NEAR(v.z, 0, 1e-3f);
  Frames(100);  // 2 s: the growth is over
  EXPECT_NEAR(fruit[0]->transform().localScale().x, 0.6f, 1e-4f);
}

TEST_F(FallingObjectsTest, LogsAppearAcrossTheirSpawnAreaWithTheLogsOwnRotation) {
  auto* chute = SceneObject::Create("FruitChute")->AddComponent<FruitChute>();
  chute->Log = Prototype<Log>("Log");
  chute->Log->transform().SetRotation(Math::Euler(0, 0, 90));
  const Vec3 centre(2, 10, 50);
  chute->LogSpawnPoint = Point("LogSpawnPoint", centre);
  chute->DelayBetweenLogs = 0.02f;  // a log each frame
  chute->StartSpawningFruits();
  Frames(1);
  Vec3 low(1e9f), high(-1e9f);
  for (int i = 0; i < 200; ++i) {
    Frames(1);
    const std::vector<SceneObject*> logs = Thrown<Log>(*chute);
    ASSERT_FALSE(logs.empty());
    const Transform& t = logs.back()->transform();
    const Vec3 p = t.position();
    EXPECT_FLOAT_EQ(p.z, centre.z);
    EXPECT_NEAR(Math::Angle(t.rotation(), chute->Log->transform().rotation()), 0, 1e-2f);
    low = glm::min(low, p);
    high = glm::max(high, p);
    DestroyImmediate(logs.back());  // it would roll away under the next
  }
  EXPECT_GE(low.x, centre.x - 4);
  EXPECT_LE(high.x, centre.x + 1.01f);
  EXPECT_GE(low.y, centre.y - 2);
  EXPECT_LE(high.y, centre.y + 2.01f);
  // Spread over the area, not bunched at its middle.
  EXPECT_LT(low.x, centre.x - 3.5f);
  EXPECT_GT(high.x, centre.x + 0.5f);
  EXPECT_LT(low.y, centre.y - 1.5f);
  EXPECT_GT(high.y, centre.y + 1.5f);
}

// The round's end stops the throwing at the next pass; what is already thrown stays.
TEST_F(FallingObjectsTest, TheRoundsEndStopsNewThrowsButLeavesWhatFlies) {
  GameController& gc = IdleRound(true);
  auto* mountain = SceneObject::Create("FallMountain")->AddComponent<FallMountain>();
  mountain->Ball = Prototype<Ball>("Ball");
  mountain->SpawnPoints = {Point("Top", {0, 30, 100}, {0, 180, 0})};
  mountain->DelayBetweenBalls = 0.5f;
  mountain->StartRoundMechanics();
  Frames(60);  // throws at 0, 0.5 and 1 s
  const size_t thrown = Thrown<Ball>(*mountain).size();
  ASSERT_EQ(thrown, 3u);
  gc.IsGameComplete = true;
  Frames(100);
  EXPECT_EQ(Thrown<Ball>(*mountain).size(), thrown);
}

TEST_F(FallingObjectsTest, ALevelWithNothingToThrowSaysSoOnceAndThrowsNothing) {
  auto* heights = SceneObject::Create("DizzyHeights")->AddComponent<DizzyHeights>();
  heights->SpawnPoints = {Point("P0", {0, 10, 0})};
  auto* chute = SceneObject::Create("FruitChute")->AddComponent<FruitChute>();
  chute->Fruits = {Prototype<Fruit>("Apple")};  // fruit, but nowhere to throw it from, and no log
  Logger::ClearCapture();
  heights->StartSpawningBalls();
  chute->StartSpawningFruits();
  Frames(20);
  EXPECT_TRUE(Thrown<Ball>(*heights).empty());
  EXPECT_TRUE(Thrown<Fruit>(*chute).empty());
  EXPECT_EQ(Logger::Captured().size(), 3u) << "no ball; no fruit spawn point; no log";
}

}  // namespace
}  // namespace wobble

namespace wobble {
namespace {

// A whole round of each course, held open for three minutes (the seats outnumber the bots and the player
// stands): every throw reaches a death collider, so the live hazards stay few.
class LiveHazardsTest : public GameTest, public ::testing::WithParamInterface<const char*> {
 protected:
  LiveHazardsTest() { randomSeed = 9; }

  static int LiveHazards() {
    return static_cast<int>(FindObjectsOfType<Fruit>().size() + FindObjectsOfType<Log>().size() +
                            FindObjectsOfType<Ball>().size());
  }
};

TEST_P(LiveHazardsTest, StayBoundedOverAThreeMinuteRound) {
  GameController& gc = LoadLevel(GetParam());
  gc._CurrentLevel->_QualificationSeats = 20;
  gc.StartCounting();
  ASSERT_TRUE(StepUntil([&gc] { return gc.Running(); }, 60 * 30));
  int most = 0;
  for (int second = 0; second < 180; ++second) {
    Seconds(1);
    most = std::max(most, LiveHazards());
  }
  ASSERT_TRUE(gc.Running()) << "the round was held open";
  // Over 180 s each routine throws 60 times (the chute has two): bounded means they are taken about as
  // fast as they come.
  EXPECT_LE(most, 24) << GetParam();
  EXPECT_GT(LiveHazards(), 0) << "still throwing at the end";
}

INSTANTIATE_TEST_SUITE_P(Courses, LiveHazardsTest,
                         ::testing::Values("Fruit_Chute", "FallMountain", "DizzyHeights"),
                         [](const auto& info) {
                           std::string name = info.param;
                           std::erase(name, '_');
                           return name;
                         });

}  // namespace
}  // namespace wobble
