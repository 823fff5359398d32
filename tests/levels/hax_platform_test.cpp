// Hexagon tiles: the six neighbour rays, the next tile a bot gets at difficulty 0 and 100, the vanishing
// timing after a landing or at the start of play, and the hexagon level's extra platforms.
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/layers.hpp"
#include "core/level_manager.hpp"
#include "levels/hax_level.hpp"
#include "levels/hax_platform.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

constexpr float kAcross = 3.0f;  // across the flats, as the level's tiles
constexpr float kPitch = 3.12f;

class HaxPlatformTest : public GameTest {
 protected:
  HaxPlatformTest() { randomSeed = 777; }

  // A tile as the level authors it: turned by (-90, 0, 90), with an upright hexagonal prism written in that
  // turned frame and a renderer.
  HaxPlatform* Tile(const std::string& name, const Vec3& at, const char* tag = "Hax") {
    SceneObject* o = SceneObject::Create(name);
    o->SetActive(false);
    o->SetTag(tag);
    o->SetLayer(Layers::kGround);
    o->transform().SetPosition(at);
    o->transform().SetLocalEulerAngles(Vec3(-90, 0, 90));
    const Quat back = glm::inverse(o->transform().rotation());
    std::vector<Vec3> v;
    const float radius = kAcross / std::sqrt(3.0f);
    for (int k = 0; k < 6; ++k) {
      const float a = (30.0f + 60.0f * k) * Math::kDeg2Rad;
      for (float y : {-0.3f, 0.3f}) v.push_back(back * Vec3(radius * std::cos(a), y, radius * std::sin(a)));
    }
    auto* collider = o->AddComponent<MeshCollider>();
    collider->convex = true;
    collider->SetMesh(v);
    o->AddComponent<MeshRenderer>()->mesh = MeshKind::kHexPrism;
    auto* tile = o->AddComponent<HaxPlatform>();
    o->SetActive(true);
    return tile;
  }

  // A centre tile and its six petals, every 60 degrees from +x.
  std::vector<HaxPlatform*> Flower(const Vec3& centre) {
    std::vector<HaxPlatform*> tiles{Tile("Centre", centre)};
    for (int k = 0; k < 6; ++k) {
      const float a = 60.0f * k * Math::kDeg2Rad;
      tiles.push_back(
          Tile("Petal " + std::to_string(k), centre + kPitch * Vec3(std::cos(a), 0, std::sin(a))));
    }
    return tiles;
  }
};

// ---------------------------------------------------------------- neighbours

TEST_F(HaxPlatformTest, DiscoveryFindsTheAdjacentTilesInRayOrderAndRestoresTheTurn) {
  std::vector<HaxPlatform*> t = Flower(Vec3(0, 5, 0));
  Tile("Lower layer", Vec3(0, 0, 0));  // straight below: never a neighbour
  Frames(1);                           // the first discovery runs at start, when the whole floor exists

  // The rays go out at 120, 60, 0, -60, -120 and 180 degrees from +x: petals 2, 1, 0, 5, 4, 3.
  const std::vector<int> expected = {2, 1, 0, 5, 4, 3};
  ASSERT_EQ(t[0]->NeighbouringHaxes.size(), 6u);
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(t[0]->NeighbouringHaxes[i].get(), t[1 + expected[i]]) << "ray " << i;
  // A petal sees the centre and the two petals beside it; the other rays go out into nothing.
  for (int k = 0; k < 6; ++k) {
    const auto& n = t[1 + k]->NeighbouringHaxes;
    EXPECT_EQ(n.size(), 3u) << "petal " << k;
    EXPECT_NE(std::find_if(n.begin(), n.end(), [&](const Ref<HaxPlatform>& h) { return h.get() == t[0]; }),
              n.end());
  }
  const Quat authored = Math::Euler(Vec3(-90, 0, 90));
  for (HaxPlatform* tile : t)
    EXPECT_NEAR(std::abs(glm::dot(tile->transform().localRotation(), authored)), 1, 1e-5)
        << tile->gameObject()->name() << " is back to (-90, 0, 90)";
}

TEST_F(HaxPlatformTest, OnlyTheFirstHitCountsAndOnlyWhenItIsAHexagonTile) {
  HaxPlatform* a = Tile("A", Vec3(0, 0, 0));
  HaxPlatform* b = Tile("B", Vec3(kPitch, 0, 0));
  Tile("Beyond B", Vec3(2 * kPitch, 0, 0));
  HaxPlatform* c = Tile("C", Vec3(-kPitch, 0, 0), "Untagged");  // a ground object that is no tile
  Tile("Beyond C", Vec3(-2 * kPitch, 0, 0));
  Frames(1);
  ASSERT_EQ(a->NeighbouringHaxes.size(), 1u) << "C blocks the -x ray and is not tagged";
  EXPECT_EQ(a->NeighbouringHaxes[0].get(), b);
  EXPECT_EQ(b->NeighbouringHaxes.size(), 2u);
  EXPECT_EQ(c->NeighbouringHaxes.size(), 2u) << "C's own rays find the tagged tiles on either side";
}

// ---------------------------------------------------------------- next tile for a bot

TEST_F(HaxPlatformTest, NextTileKeepsToStandingTilesAtFullDifficultyAndIsUniformAtZero) {
  struct Case {
    float difficulty;
    int triggered;       // of the six neighbours, the first ones are already vanishing
    double minStanding;  // share of answers that are still standing
    double maxStanding;
  } cases[] = {
      {100, 3, 0.99, 1.0},  // eleven draws at most: a standing tile almost always turns up
      {100, 0, 1.0, 1.0},  {0, 3, 0.40, 0.60},   // no skill: the eleventh draw, whatever it is
      {0, 5, 0.10, 0.24},  {50, 3, 0.65, 0.85},  // half the bots know better
  };
  std::vector<HaxPlatform*> t = Flower(Vec3(0));
  Frames(1);
  LevelManager& lm = IdleLevelManager(100);
  for (const Case& c : cases) {
    lm.DificultyPercentage = c.difficulty;
    for (int k = 1; k <= 6; ++k) t[k]->_IsTriggered = k <= c.triggered;
    int standing = 0;
    const int calls = 2000;
    for (int i = 0; i < calls; ++i) {
      HaxPlatform* next = t[0]->GetNextPlatform();
      ASSERT_NE(next, nullptr);
      EXPECT_NE(next, t[0]);
      standing += !next->_IsTriggered;
    }
    const double share = static_cast<double>(standing) / calls;
    EXPECT_GE(share, c.minStanding) << "difficulty " << c.difficulty << ", " << c.triggered << " triggered";
    EXPECT_LE(share, c.maxStanding) << "difficulty " << c.difficulty << ", " << c.triggered << " triggered";
  }
}

TEST_F(HaxPlatformTest, NextTileSkipsGoneTilesAtFullDifficultyAndLogsAnIsolatedTile) {
  std::vector<HaxPlatform*> t = Flower(Vec3(0));
  HaxPlatform* alone = Tile("Alone", Vec3(0, 20, 0));
  Frames(1);
  IdleLevelManager(100);
  for (int k = 1; k <= 5; ++k) Destroy(t[k]->gameObject());
  Frames(1);
  int toTheLastOne = 0;
  for (int i = 0; i < 300; ++i) toTheLastOne += t[0]->GetNextPlatform() == t[6];
  EXPECT_GE(toTheLastOne, 250) << "a gone neighbour is drawn again, not walked to";

  Logger::ClearCapture();
  EXPECT_EQ(alone->GetNextPlatform(), nullptr);
  EXPECT_TRUE(Logger::CapturedContains("\"Alone\" has no neighbours"));
}

// ---------------------------------------------------------------- vanishing

TEST_F(HaxPlatformTest, LandingShakesAfterTheDelayThenDropsTheColliderAndFadesItsOwnCopy) {
  struct Case {
    const char* name;
    float delay;  // 0.9 for a balanced character, 2 for a stumbling one
  } cases[] = {{"balanced", 0.9f}, {"stumbling", 2.0f}};
  for (const Case& c : cases) {
    GameController& gc = IdleRound(true);
    HaxPlatform* tile = Tile(c.name, Vec3(0, 3, 0));
    auto white = std::make_shared<Material>(Color(1, 1, 1, 1), "white");
    tile->WhiteMat = white;
    tile->StartTriggering();
    Frames(1);
    Ref<SceneObject> object = tile->gameObject();
    Ref<MeshCollider> collider = tile->GetComponent<MeshCollider>();

    tile->PatformDisappearTrigger(nullptr, c.delay);
    EXPECT_TRUE(tile->_IsTriggered) << c.name;
    Frames(static_cast<int>(std::lround(c.delay * 60)) - 3);
    EXPECT_NEAR(object->transform().position().y, 3, 1e-4) << c.name << ": still before the delay";
    tile->PatformDisappearTrigger(nullptr, 0.1f);  // a second landing restarts nothing
    Frames(3 + 9);                                 // 0.15 s into the shake: the lowest point
    EXPECT_NEAR(object->transform().position().y, 2.8f, 0.03f) << c.name;
    EXPECT_TRUE(collider) << c.name;
    Frames(7);  // 0.267 s into the shake
    EXPECT_TRUE(collider) << c.name << ": the collider goes once the shake is over";
    Frames(4);  // 0.333 s
    EXPECT_FALSE(collider) << c.name;
    EXPECT_NEAR(object->transform().position().y, 3, 1e-3) << c.name;
    auto* renderer = object->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer->material, nullptr);
    EXPECT_EQ(renderer->material->name, "white (Instance)") << c.name << ": its own copy of the white look";
    Frames(30);
    EXPECT_LT(renderer->OwnMaterial().alpha(), 0.9f) << c.name << ": fading";
    EXPECT_GT(renderer->OwnMaterial().alpha(), 0.1f) << c.name;
    EXPECT_FLOAT_EQ(white->alpha(), 1) << c.name << ": the shared material never fades";
    Frames(36);
    EXPECT_FALSE(object) << c.name << ": gone after the 1 s fade";
    Destroy(gc.gameObject());
    Frames(1);
  }
}

TEST_F(HaxPlatformTest, LandingsCountOnlyWhileTheRoundRunsAndTheTileIsArmed) {
  struct Case {
    const char* name;
    bool started, complete, over, armed;
    bool triggers;
  } cases[] = {
      {"running and armed", true, false, false, true, true},
      {"not started", false, false, false, true, false},
      {"won", true, true, false, true, false},
      {"lost", true, false, true, true, false},
      {"not yet armed", true, false, false, false, false},
  };
  for (const Case& c : cases) {
    GameController& gc = IdleRound(c.started);
    gc.IsGameComplete = c.complete;
    gc.IsGameOver = c.over;
    HaxPlatform* tile = Tile(c.name, Vec3(0));
    tile->CanStartTriggering = c.armed;
    tile->PatformDisappearTrigger(nullptr, 0.9f);
    EXPECT_EQ(tile->_IsTriggered, c.triggers) << c.name;
    Frames(90);
    EXPECT_EQ(tile->GetComponent<MeshCollider>() == nullptr, c.triggers) << c.name;
    Destroy(gc.gameObject());
    Destroy(tile->gameObject());
    Frames(1);
  }
}

TEST_F(HaxPlatformTest, FirstPlatformsVanishByThemselvesWhenPlayStarts) {
  IdleRound(true);
  HaxPlatform* first = Tile("First", Vec3(0));
  HaxPlatform* other = Tile("Other", Vec3(kPitch, 0, 0));
  first->IsFirstPlatform = true;
  Frames(1);
  EXPECT_FALSE(first->CanStartTriggering) << "idle until play starts";
  first->StartRoundMechanics();
  other->StartRoundMechanics();
  EXPECT_TRUE(first->CanStartTriggering);
  EXPECT_TRUE(other->CanStartTriggering);
  EXPECT_TRUE(first->_IsTriggered);
  EXPECT_FALSE(other->_IsTriggered) << "armed, waiting for a landing";
  Frames(70);  // 1.17 s
  EXPECT_NE(first->GetComponent<MeshCollider>(), nullptr);
  Frames(3);  // 1.22 s: 0.9 s + 0.3 s of shake are over
  EXPECT_EQ(first->GetComponent<MeshCollider>(), nullptr);
  EXPECT_NE(other->GetComponent<MeshCollider>(), nullptr);
}

// ---------------------------------------------------------------- the level's extra platforms

TEST_F(HaxPlatformTest, ExtraPlatformsStayInASingleRoundAndGoInATournament) {
  for (bool tournament : {false, true}) {
    LevelManager& lm = IdleLevelManager(100, tournament);
    SceneObject* level = SceneObject::Create("Level");
    level->SetActive(false);
    Ref<SceneObject> extraA = SceneObject::Create("Extra A", &level->transform());
    Ref<SceneObject> extraB = SceneObject::Create("Extra B", &level->transform());
    level->AddComponent<HaxLevel>()->ExtraNormalPlatforms = {extraA, nullptr, extraB};
    level->SetActive(true);
    EXPECT_EQ(HaxLevel::Instance(), level->GetComponent<HaxLevel>());
    Frames(2);
    EXPECT_EQ(static_cast<bool>(extraA), !tournament) << (tournament ? "tournament" : "single round");
    EXPECT_EQ(static_cast<bool>(extraB), !tournament) << (tournament ? "tournament" : "single round");
    Destroy(level);
    Destroy(lm.gameObject());
    Frames(1);
  }
}

}  // namespace
}  // namespace wobble
