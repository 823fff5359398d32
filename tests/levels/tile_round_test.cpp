// Square tiles and the tile level: the three neighbour rays, the two hidden paths, the next tile a bot gets
// at difficulty 0 and 100, and what a landing does to a path tile and to a fake one.
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "core/layers.hpp"
#include "core/level_manager.hpp"
#include "levels/square_tile.hpp"
#include "levels/tip_toe_level.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/objects.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

constexpr float kPitch = 2.9f;

class TileRoundTest : public GameTest {
 protected:
  TileRoundTest() { randomSeed = 4242; }

  SquareTile* Tile(const std::string& name, const Vec3& at, const char* tag = "SquareTile") {
    SceneObject* o = SceneObject::Create(name);
    o->SetActive(false);
    o->SetTag(tag);
    o->SetLayer(Layers::kGround);
    o->transform().SetPosition(at);
    o->transform().SetLocalScale(Vec3(2.6f, 0.4f, 2.6f));
    o->AddComponent<BoxCollider>();
    o->AddComponent<MeshRenderer>();
    auto* tile = o->AddComponent<SquareTile>();
    o->SetActive(true);
    return tile;
  }

  // columns x rows of tiles, row by row from the first (lowest z), left to right.
  std::vector<SquareTile*> Grid(int columns, int rows) {
    std::vector<SquareTile*> tiles;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
        tiles.push_back(
            Tile("Tile " + std::to_string(r) + " " + std::to_string(c), Vec3(c * kPitch, 0, r * kPitch)));
    return tiles;
  }

  static std::vector<SquareTile*> Raw(const std::vector<Ref<SquareTile>>& list) {
    std::vector<SquareTile*> out;
    for (const auto& t : list) out.push_back(t.get());
    return out;
  }
};

// ---------------------------------------------------------------- neighbours

TEST_F(TileRoundTest, NeighboursAreRightAheadAndLeftInThatOrder) {
  std::vector<SquareTile*> g = Grid(3, 3);
  SquareTile* wall = Tile("Wall", Vec3(3 * kPitch, 0, 0), "Untagged");  // ground, but no tile
  Frames(1);
  struct Case {
    int tile;
    std::vector<SquareTile*> expected;
  } cases[] = {
      {4, {g[5], g[7], g[3]}},  // the middle
      {0, {g[1], g[3]}},        // first row, left edge
      {2, {g[5], g[1]}},        // the wall on the right is no tile
      {8, {g[7]}},              // last row, right corner
      {7, {g[8], g[6]}},
  };
  for (const Case& c : cases) EXPECT_EQ(Raw(g[c.tile]->NeighbouringTiles), c.expected) << "tile " << c.tile;
  EXPECT_EQ(Raw(wall->NeighbouringTiles), (std::vector<SquareTile*>{g[2]}))
      << "what is hit decides, not who asks";
}

TEST_F(TileRoundTest, SecondLookASecondLaterRestoresWhatThePathsPruned) {
  std::vector<SquareTile*> g = Grid(3, 3);
  Frames(1);
  g[4]->NeighbouringTiles.clear();
  g[0]->NeighbouringTiles.erase(g[0]->NeighbouringTiles.begin());
  Frames(55);  // 0.93 s
  EXPECT_TRUE(g[4]->NeighbouringTiles.empty());
  Frames(6);
  EXPECT_EQ(Raw(g[4]->NeighbouringTiles), (std::vector<SquareTile*>{g[5], g[7], g[3]}));
  EXPECT_EQ(Raw(g[0]->NeighbouringTiles), (std::vector<SquareTile*>{g[1], g[3]}));
  EXPECT_TRUE(g[4]->CanStartTriggering);
}

// ---------------------------------------------------------------- hidden paths

TEST_F(TileRoundTest, TwoPathsStartInEachHalfOfTheFirstRowAndReachTheLastRowWithoutSteppingBack) {
  constexpr int kColumns = 10, kRows = 12;
  for (uint32_t seed : {1u, 2u, 3u, 5u, 8u, 13u, 21u, 34u}) {
    Random::InitState(seed);
    std::vector<SquareTile*> g = Grid(kColumns, kRows);
    SceneObject* o = SceneObject::Create("Level");
    o->SetActive(false);
    auto* level = o->AddComponent<TipToeLevel>();
    for (SquareTile* t : g) level->_AllSquareTiles.emplace_back(t);
    o->SetActive(true);
    auto pathTiles = [&] {
      std::set<int> out;
      for (int i = 0; i < kColumns * kRows; ++i)
        if (g[i]->_IsInPath) out.insert(i);
      return out;
    };
    Frames(9);  // 0.15 s: the first path only
    const std::set<int> first = pathTiles();
    Frames(6);  // 0.25 s: both paths
    const std::set<int> both = pathTiles();
    // Each path starts in its half of the first row (0..4, then 5..9) and may run sideways from there.
    ASSERT_FALSE(first.empty()) << "seed " << seed;
    EXPECT_LE(*first.begin(), 4) << "seed " << seed;
    int rightmostInFirstRow = -1;
    for (int i : both)
      if (i < kColumns) rightmostInFirstRow = i;
    EXPECT_GE(rightmostInFirstRow, 5) << "seed " << seed;

    // From every path tile one can walk the paths to the last row stepping right, ahead or left only: a path
    // never steps back, and the second one ends beside the first when it meets it.
    auto inPath = [&](int r, int c) {
      return r >= 0 && r < kRows && c >= 0 && c < kColumns && g[r * kColumns + c]->_IsInPath;
    };
    for (int start : pathTiles()) {
      std::set<int> reached{start};
      std::vector<int> open{start};
      int top = 0;
      while (!open.empty()) {
        const int i = open.back();
        open.pop_back();
        const int r = i / kColumns, c = i % kColumns;
        top = std::max(top, r);
        for (auto [dr, dc] : {std::pair{0, 1}, {1, 0}, {0, -1}})
          if (inPath(r + dr, c + dc) && reached.insert((r + dr) * kColumns + c + dc).second)
            open.push_back((r + dr) * kColumns + c + dc);
      }
      EXPECT_EQ(top, kRows - 1) << "seed " << seed << ", from tile " << start;
    }
    for (int r = 1; r < kRows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        if (inPath(r, c)) {
          EXPECT_TRUE(inPath(r - 1, c) || inPath(r, c - 1) || inPath(r, c + 1)) << r << " " << c;
        }
      }
    }
    Frames(55);  // past 1 s: the lists are whole again for the bots
    EXPECT_EQ(Raw(g[kColumns + 4]->NeighbouringTiles),
              (std::vector<SquareTile*>{g[kColumns + 5], g[2 * kColumns + 4], g[kColumns + 3]}));
    Destroy(o);
    for (SquareTile* t : g) Destroy(t->gameObject());
    Frames(1);
  }
}

TEST_F(TileRoundTest, ALevelWithFewerThanTenTilesDrawsNoPath) {
  std::vector<SquareTile*> g = Grid(3, 3);
  SceneObject* o = SceneObject::Create("Short Level");
  auto* level = o->AddComponent<TipToeLevel>();
  for (SquareTile* t : g) level->_AllSquareTiles.emplace_back(t);
  Frames(20);
  for (SquareTile* t : g) EXPECT_FALSE(t->_IsInPath);
  EXPECT_TRUE(Logger::CapturedContains("\"Short Level\" lists 9 tiles"));
}

TEST_F(TileRoundTest, PathWalkStopsWhereItMeetsTheOtherPath) {
  std::vector<SquareTile*> g = Grid(1, 4);  // one column: every step is ahead
  Frames(1);
  g[2]->_IsInPath = true;  // the other path already runs here
  g[0]->_IsInPath = true;
  TipToeLevel::SetNextTileInPath(g[0]);
  EXPECT_TRUE(g[1]->_IsInPath);
  EXPECT_FALSE(g[3]->_IsInPath) << "met the other path and stopped growing";
  EXPECT_TRUE(g[0]->NeighbouringTiles.empty());
  EXPECT_TRUE(g[1]->NeighbouringTiles.empty()) << "the step back and the joined tile are unlinked";
}

// ---------------------------------------------------------------- next tile for a bot

TEST_F(TileRoundTest, NextTileKeepsToThePathAtFullDifficultyAndNeverGoesBackAtZero) {
  // A 3 x 3 patch; the bot stands on the middle (4).
  std::vector<SquareTile*> g = Grid(3, 3);
  Frames(1);
  LevelManager& lm = IdleLevelManager(100);
  g[7]->_IsInPath = true;     // ahead: the path goes on here
  g[3]->_IsInPath = true;     // left: a path tile as well, but ...
  g[3]->_IsTriggered = true;  // ... a vanishing one is never a skilled bot's choice
  const std::vector<Ref<SquareTile>> around = g[4]->NeighbouringTiles;  // right, ahead, left
  const std::vector<Ref<SquareTile>> withBehind = {g[1], g[5], g[7]};

  // Full difficulty: the one standing path tile, unless eleven draws in a row miss it (1 in 80 here).
  struct Smart {
    SquareTile* last;
    double minShare;
  } smart[] = {{g[1], 0.97}, {nullptr, 0.97}};
  lm.DificultyPercentage = 100;
  for (const Smart& c : smart) {
    int onPath = 0;
    const int calls = 1000;
    for (int i = 0; i < calls; ++i) onPath += g[4]->GetNextPlatform(c.last) == g[7];
    EXPECT_GE(onPath, c.minShare * calls) << "last " << (c.last ? c.last->gameObject()->name() : "none");
  }

  // Zero difficulty: any neighbour that is not the last tile and not behind it.
  struct Blind {
    const char* name;
    std::vector<Ref<SquareTile>> neighbours;
    SquareTile* last;
    std::set<SquareTile*> allowed;
  } blind[] = {
      {"from below", around, g[1], {g[3], g[5], g[7]}},
      {"from the left", around, g[3], {g[5], g[7]}},
      {"no last tile", around, nullptr, {g[3], g[5], g[7]}},
      {"a tile behind the last one", withBehind, g[3], {g[5], g[7]}},
  };
  lm.DificultyPercentage = 0;
  for (const Blind& c : blind) {
    g[4]->NeighbouringTiles = c.neighbours;
    std::set<SquareTile*> seen;
    for (int i = 0; i < 400; ++i) {
      SquareTile* next = g[4]->GetNextPlatform(c.last);
      ASSERT_TRUE(c.allowed.count(next)) << c.name << ": " << next->gameObject()->name();
      seen.insert(next);
    }
    EXPECT_EQ(seen, c.allowed) << c.name << ": every allowed tile turns up, fakes included";
  }

  Logger::ClearCapture();
  SquareTile* alone = Tile("Alone", Vec3(0, 30, 0));
  Frames(1);
  EXPECT_EQ(alone->GetNextPlatform(nullptr), nullptr);
  EXPECT_TRUE(Logger::CapturedContains("\"Alone\" has no neighbours"));
}

// ---------------------------------------------------------------- landings

TEST_F(TileRoundTest, PathTileTurnsWhiteEveryTimeAndStays) {
  IdleRound(true);
  SquareTile* tile = Tile("Path", Vec3(0));
  auto white = std::make_shared<Material>(Color(1, 1, 1, 1), "white");
  tile->WhiteMat = white;
  tile->_IsInPath = true;
  Frames(1);
  auto* renderer = tile->GetComponent<MeshRenderer>();
  EXPECT_FALSE(tile->IsRevealed()) << "nobody has stepped on it";
  for (int landing = 0; landing < 2; ++landing) {
    renderer->material = nullptr;
    tile->PatformDisappearTrigger(nullptr);
    EXPECT_EQ(renderer->material, white) << "landing " << landing;
    EXPECT_TRUE(tile->IsRevealed()) << "what the others can see";
    EXPECT_FALSE(tile->_IsTriggered);
    Frames(30);
    EXPECT_NE(tile->GetComponent<BoxCollider>(), nullptr);
  }
}

TEST_F(TileRoundTest, FakeTileDropsItsColliderAtOnceAndFadesItsOwnCopy) {
  IdleRound(true);
  SquareTile* tile = Tile("Fake", Vec3(0));
  auto fade = std::make_shared<Material>(Color(1, 0.8f, 0.9f, 1), "fade");
  tile->FadeWhiteMat = fade;
  Frames(1);
  Ref<SceneObject> object = tile->gameObject();
  const auto down = [] { return Physics::Raycast(Vec3(0, 3, 0), Vec3(0, -1, 0), 10, 1 << Layers::kGround); };
  ASSERT_TRUE(down().has_value());
  tile->PatformDisappearTrigger(nullptr);
  EXPECT_TRUE(tile->_IsTriggered);
  EXPECT_FALSE(tile->IsRevealed());
  EXPECT_FALSE(down().has_value()) << "gone from the world in the same step as the landing";
  auto* renderer = object->GetComponent<MeshRenderer>();
  EXPECT_EQ(renderer->material, fade);
  Frames(9);  // 0.15 s into a 0.3 s sine-out fade
  EXPECT_LT(renderer->OwnMaterial().alpha(), 0.5f);
  EXPECT_GT(renderer->OwnMaterial().alpha(), 0.1f);
  EXPECT_FLOAT_EQ(fade->alpha(), 1) << "the shared material never fades";
  Frames(12);
  EXPECT_FALSE(object) << "destroyed once the fade is over";
}

TEST_F(TileRoundTest, LandingsOutsideARunningRoundChangeNothing) {
  struct Case {
    const char* name;
    bool started, complete, over, armed;
  } cases[] = {
      {"not started", false, false, false, true},
      {"won", true, true, false, true},
      {"lost", true, false, true, true},
      {"not armed", true, false, false, false},
  };
  for (const Case& c : cases) {
    GameController& gc = IdleRound(c.started);
    gc.IsGameComplete = c.complete;
    gc.IsGameOver = c.over;
    SquareTile* tile = Tile(c.name, Vec3(0));
    Frames(1);
    tile->CanStartTriggering = c.armed;
    tile->PatformDisappearTrigger(nullptr);
    EXPECT_FALSE(tile->_IsTriggered) << c.name;
    EXPECT_NE(tile->GetComponent<BoxCollider>(), nullptr) << c.name;
    Destroy(gc.gameObject());
    Destroy(tile->gameObject());
    Frames(1);
  }
}

}  // namespace
}  // namespace wobble
