// The two generated vanishing-floor levels loaded as rounds: their floors find their neighbours, the spawns
// stand on the floor, the first tiles go when play starts, the tournament drops the extra ring, and the
// tile round draws two paths from its first row to its last.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "game_fixture.hpp"

#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "levels/hax_level.hpp"
#include "levels/hax_platform.hpp"
#include "levels/square_tile.hpp"
#include "levels/tip_toe_level.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

// Loads the two levels through Load and inspects the copy the round controller holds. Frame counts
// stand for times at 60 frames a second, so each wait must outlast the work it is there for: two
// frames for the hexagons to find their neighbours, twenty for the tile paths, a count-in before
// play. GroundBelow ties a spawn point or the player to the object underfoot, and the fixed seed
// keeps the random draws the same from run to run.
class HaxTileLevelsTest : public GameTest {
 protected:
  HaxTileLevelsTest() { randomSeed = 9001; }

  // The section matters only in a tournament. The number passed on leaves out the player: 19, 9 or
  // 4 others, so section 3 is a field of five.
  GameController& Load(const char* key, bool tournament = false, int section = 1) {
    if (!tournament) return LoadLevel(key);
    return LoadLevel(key, [section](LevelManager& lm) {
      lm.IsTournmentMode = true;
      lm.SectionNumber = section;
      lm.SetUpAllPlayersInfo(section == 3 ? 4 : section == 2 ? 9 : 19);  // the field left by then
    });
  }

  // Count-in, then play.
  void Play(GameController& gc) {
    // The assertion below ends only this helper, not the test that called it, so a count-in that
    // never finishes still lets the caller's later checks run and fail too.
    gc.StartCounting();
    Frames(150);
    ASSERT_TRUE(gc.IsGameStarted);
  }

  // The ray starts 1 above the point, so a point lying exactly on a surface still hits it, and
  // ends 2 below. The mask admits the ground layer alone; a miss gives null, which callers must
  // check before using the result.
  static SceneObject* GroundBelow(const Vec3& p) {
    auto hit = Physics::Raycast(p + Vec3(0, 1, 0), Vec3(0, -1, 0), 3, 1 << Layers::kGround);
    return hit ? hit->gameObject.get() : nullptr;
  }
};

TEST_F(HaxTileLevelsTest, HexagonFloorsFindSixNeighboursInsideAndEverySpawnStandsOnATile) {
  GameController& gc = Load("Hexa-Level");
  ASSERT_TRUE(gc._CurrentLevel);
  const Level& level = *gc._CurrentLevel;
  EXPECT_EQ(level._Type, MovementType::HaxMovement);
  EXPECT_EQ(level._EliminationCount, 10) << "a single round takes the normal-mode count";
  EXPECT_FALSE(level._CanResetPlayers);
  ASSERT_EQ(level.LevelEnemySpawnPoints.size(), 20u);
  // Neighbour lists are filled when the tiles start, so they can be read only after these frames.
  Frames(2);

  std::vector<HaxPlatform*> tiles = gc.LevelCopy()->GetComponentsInChildren<HaxPlatform>();
  // Ring n around a centre tile has 6n tiles. Five rings, counting the centre as the first, give 1
  // + 6 + 12 + 18 + 24 = 61, and the extra two add 30 + 36, which makes 127 a layer.
  EXPECT_EQ(tiles.size(), 4u * 127u) << "four layers of five rings and two extra ones";
  std::map<size_t, int> byCount;
  for (HaxPlatform* t : tiles) {
    byCount[t->NeighbouringHaxes.size()] += 1;
    EXPECT_TRUE(t->gameObject()->CompareTag("Hax"));
    EXPECT_EQ(t->gameObject()->layer(), Layers::kGround);
    for (auto& n : t->NeighbouringHaxes) {
      ASSERT_TRUE(n);
      EXPECT_NEAR(n->transform().position().y, t->transform().position().y, 1e-3) << "same layer only";
      // Neighbours lie one pitch apart. A ray that slipped past the adjacent tile would report the
      // one behind it, at 6.24.
      EXPECT_NEAR(glm::distance(n->transform().position(), t->transform().position()), 3.12f, 0.01f);
    }
  }
  // Per layer: 91 inside tiles with six, the outer ring's 30 sides with four and 6 corners with three.
  EXPECT_EQ(byCount[6], 4 * 91);
  EXPECT_EQ(byCount[4], 4 * 30);
  EXPECT_EQ(byCount[3], 4 * 6);

  std::set<SceneObject*> spawnTiles;
  for (auto& s : level.LevelEnemySpawnPoints) {
    SceneObject* below = GroundBelow(s->position());
    ASSERT_NE(below, nullptr) << s->gameObject()->name();
    auto* tile = below->GetComponent<HaxPlatform>();
    ASSERT_NE(tile, nullptr) << s->gameObject()->name();
    // First tiles vanish by themselves when play starts, so a character spawned on one would lose
    // its floor without having done anything.
    EXPECT_FALSE(tile->IsFirstPlatform) << s->gameObject()->name();
    EXPECT_GT(s->position().y, 14.9f) << "on the top layer";
    spawnTiles.insert(below);
  }
  // The set keeps one entry per tile, so two spawns sharing a tile would bring it below twenty.
  EXPECT_EQ(spawnTiles.size(), 20u) << "one tile each";
  EXPECT_NE(level.CamMovementObject, nullptr);
}

TEST_F(HaxTileLevelsTest, ShortNeighbourRaysFindWhatTheUnboundedOnesFindAndNoTileIsTurned) {
  GameController& gc = Load("Hexa-Level");
  ASSERT_TRUE(gc._CurrentLevel);
  std::vector<HaxPlatform*> tiles = gc.LevelCopy()->GetComponentsInChildren<HaxPlatform>();
  ASSERT_FALSE(tiles.empty());
  std::vector<uint64_t> versions;
  // Read before the frames run and compared at the end, after the tiles' own search and the
  // unbounded one. A version is compared, not the rotation, because a tile turned and then put
  // back would look unchanged.
  for (HaxPlatform* t : tiles) versions.push_back(t->transform().poseVersion());
  Frames(2);
  size_t edgeRays = 0;
  for (size_t i = 0; i < tiles.size(); ++i) {
    HaxPlatform* t = tiles[i];
    const std::vector<HaxPlatform*> unbounded = t->FindNeighbours(Physics::kInfinity);
    // Sizes are compared first and fatally, so the index below stays inside both lists. Order
    // counts as well: the same tiles found by different rays would fail.
    ASSERT_EQ(t->NeighbouringHaxes.size(), unbounded.size()) << t->gameObject()->name();
    for (size_t k = 0; k < unbounded.size(); ++k)
      EXPECT_EQ(t->NeighbouringHaxes[k].get(), unbounded[k]) << t->gameObject()->name() << " ray " << k;
    // At most six rays hit, so the subtraction cannot wrap below zero. By the counts in the test
    // above, a layer misses 30 x 2 + 6 x 3 = 78 rays, 312 over four layers.
    edgeRays += 6 - unbounded.size();
    // Turning a tile to aim its rays would make the physics take it for a moving floor from then on.
    EXPECT_EQ(t->transform().poseVersion(), versions[i]) << t->gameObject()->name();
  }
  EXPECT_GT(edgeRays, 0u) << "the outer rings' rays meet nothing, short or unbounded";
}

TEST_F(HaxTileLevelsTest, FirstHexagonsGoWhenPlayStartsAndATournamentHasNoExtraRing) {
  for (bool tournament : {false, true}) {
    GameController& gc = Load("Hexa-Level", tournament, 3);
    ASSERT_TRUE(gc._CurrentLevel);
    // The extra tiles are removed only once the level has started, so counting them before these
    // frames would find the full floor in a tournament too.
    Frames(2);
    std::vector<HaxPlatform*> tiles = gc.LevelCopy()->GetComponentsInChildren<HaxPlatform>();
    EXPECT_EQ(tiles.size(), tournament ? 4u * 61u : 4u * 127u)
        << (tournament ? "tournament" : "single round");
    const int expectedCount = tournament ? 4 : 10;  // five in and the last one standing wins; half of twenty
    EXPECT_EQ(gc._CurrentLevel->_EliminationCount, expectedCount);
    int firsts = 0;
    for (HaxPlatform* t : tiles) {
      EXPECT_FALSE(t->CanStartTriggering);
      firsts += t->IsFirstPlatform;
    }
    EXPECT_EQ(firsts, 7);
    Play(gc);
    // The count must fall between losing the collider, 1.2 s after play starts, and the end of the
    // 1 s fade, at 2.2 s, when the tile itself is gone and could no longer be counted. Play starts
    // somewhere in the last 30 frames of the count-in, so this lands between 1.33 and 1.83 s.
    Frames(80);  // 1.33 s of play: the first tiles' 0.9 s and the shake are over
    int gone = 0;
    for (HaxPlatform* t : gc.LevelCopy()->GetComponentsInChildren<HaxPlatform>()) {
      EXPECT_TRUE(t->CanStartTriggering);
      if (t->IsFirstPlatform) gone += t->_IsTriggered && !t->GetComponent<Collider>();
    }
    EXPECT_EQ(gone, 7) << (tournament ? "tournament" : "single round");
    // The second pass needs a clean scene; otherwise the first round's objects would still be
    // there when the tournament loads.
    SceneManager::LoadScene("_GamePlay");
    Frames(2);
  }
}

TEST_F(HaxTileLevelsTest, AHexagonArmedUnderStandingFeetDropsThem) {
  GameController& gc = Load("Hexa-Level");
  ASSERT_TRUE(gc._Player);
  // The count-in is stepped by hand here instead of through Play, because the tile has to be
  // picked after the landing but before it is armed. The landing is then already past, so only
  // feet resting on the tile can set it going.
  gc.StartCounting();
  Frames(120);  // everyone is down on the spawn tiles before the tiles are armed
  ASSERT_FALSE(gc.IsGameStarted);
  // With the 1 unit GroundBelow adds, the ray starts half a unit under this position and reaches
  // 3.5 under it.
  SceneObject* below = GroundBelow(gc._Player->COMP->position() - Vec3(0, 1.5f, 0));
  ASSERT_NE(below, nullptr) << "the player stands on a tile";
  auto* tile = below->GetComponent<HaxPlatform>();
  ASSERT_NE(tile, nullptr);
  ASSERT_FALSE(tile->IsFirstPlatform) << "a tile that would go by itself proves nothing";
  Frames(30);
  ASSERT_TRUE(gc.IsGameStarted);
  Frames(2);
  EXPECT_TRUE(tile->_IsTriggered) << "the player who never moves starts his tile going";
}

TEST_F(HaxTileLevelsTest, TileRoundListsItsFirstRowFirstAndDrawsTwoPathsToTheLastRow) {
  GameController& gc = Load("Tip_ToeLevel");
  ASSERT_TRUE(gc._CurrentLevel);
  const Level& level = *gc._CurrentLevel;
  EXPECT_EQ(level._Type, MovementType::TicToe);
  EXPECT_EQ(level._QualificationSeats, 10) << "a single round takes the normal-mode seats";
  EXPECT_TRUE(level._CanResetPlayers);
  EXPECT_FALSE(level.CheckPoints.empty());
  ASSERT_EQ(level.LevelEnemySpawnPoints.size(), 20u);
  TipToeLevel* tiles = TipToeLevel::Instance();
  ASSERT_NE(tiles, nullptr);
  ASSERT_EQ(tiles->_AllSquareTiles.size(), 120u);
  ASSERT_TRUE(tiles->FinalLine);
  // The paths are drawn over several frames, not at load, so the flags read below mean nothing
  // before this wait.
  Frames(20);  // 0.33 s: both paths are drawn

  const auto& all = tiles->_AllSquareTiles;
  // The first ten entries must be the first row from low x to high, so that the index is the
  // column; the count of first-row path tiles below relies on it.
  for (int c = 0; c < 10; ++c) {
    EXPECT_NEAR(all[c]->transform().position().z, all[0]->transform().position().z, 1e-4) << "first row";
    if (c > 0) {
      EXPECT_GT(all[c]->transform().position().x, all[c - 1]->transform().position().x);
    }
  }
  int inPath = 0, lastRowInPath = 0, lastRow = 0;
  for (auto& t : all) {
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->gameObject()->CompareTag("SquareTile"));
    inPath += t->_IsInPath;
    // The last row is recognised by object name, not by its place in the list, so renaming those
    // tiles breaks this count.
    if (t->gameObject()->name() == "LastSquareTiles") {
      ++lastRow;
      lastRowInPath += t->_IsInPath;
      EXPECT_LT(t->transform().position().z, tiles->FinalLine->position().z);
    }
  }
  EXPECT_EQ(lastRow, 10);
  EXPECT_GE(lastRowInPath, 1) << "a path reaches the last row";
  EXPECT_GE(inPath, 2 * 12 - 1) << "at least one tile per row for the first path, and the second's start";
  EXPECT_LT(inPath, 120) << "there are fakes";
  int firstRowInPath = 0;
  for (int c = 0; c < 10; ++c) firstRowInPath += all[c]->_IsInPath;
  // Two paths must start on two different tiles of the first row; a shared start would leave only
  // one.
  EXPECT_GE(firstRowInPath, 2);

  Frames(60);  // past 1 s: every tile sees its neighbours again, the last row included
  for (auto& t : all) EXPECT_FALSE(t->NeighbouringTiles.empty()) << t->gameObject()->name();
  for (auto& s : level.LevelEnemySpawnPoints) {
    SceneObject* below = GroundBelow(s->position());
    ASSERT_NE(below, nullptr) << s->gameObject()->name();
    // The name tells the pad from a tile, so a spawn that hung over the first row would fail here.
    EXPECT_EQ(below->name(), "StartPad");
  }
}

}  // namespace
}  // namespace wobble
