// Bot steering on small fixtures: a body of one root part that stands still (its controller switched off),
// a centre-of-mass point moved by hand, and boxes on the level, block and obstacle layers for the rays.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "bots/bot_fixture.hpp"
#include "bots/bot_targets.hpp"
#include "bots/enemy_controller.hpp"
#include "bots/jump_triggers.hpp"
#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "levels/fall_mountain.hpp"
#include "levels/finish_rule.hpp"
#include "levels/fruit_chute.hpp"
#include "levels/hax_platform.hpp"
#include "levels/race_levels.hpp"
#include "levels/square_tile.hpp"
#include "levels/tip_toe_level.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/store/preference_store.hpp"
#include "round/game_controller.hpp"

namespace wobble {

// A pitch of one ball, its spot and the two nets, as the football level would offer it.
class BotTestPitch : public Component, public FootballPitch {
 public:
  // Set by the test's own setup. A pitch whose ball is not set reports zero balls, and the
  // accessors hand out whatever these references hold, so a target left unset comes back as null.
  Ref<Transform> ball, spot, blueNet, redNet;
  bool inNet = false;
  int BallCount() const override { return ball ? 1 : 0; }
  Transform* Ball(int) const override { return ball.get(); }
  bool BallInNet(int) const override { return inNet; }
  Transform* BallResetPoint(int) const override { return spot.get(); }
  // Index 0 is the blue net and every other index gives the red one. The ball accessors ignore
  // their index, since there is one ball at most.
  Transform* GoalNet(int index) const override { return index == 0 ? blueNet.get() : redNet.get(); }
};
WOBBLE_REGISTER_COMPONENT(BotTestPitch)

namespace {

using M = MovementType;

// ---------------------------------------------------------------- headings and the roll

TEST_F(BotTest, DifficultyBiasedHeadingsNarrowWithTheDifficulty) {
  // The range narrows by 0.6 degrees per difficulty point on both sides of 90, which is straight
  // along +z: 0 gives 0 to 180, 50 gives 30 to 150, and 100 gives 60 to 120.
  EnemyController* bot = Bot(M::HitParade);
  struct Case {
    float difficulty, lo, hi;
  } cases[] = {{0, 0, 180}, {50, 30, 150}, {100, 60, 120}};
  for (const Case& c : cases) {
    lm->DificultyPercentage = c.difficulty;
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 400; ++i) {
      // Set to a non-zero value before each draw, so that the check two lines down proves the draw
      // itself restarts the timer.
      bot->DirectionTimer = 3;
      const float h = bot->DifficultyBiasedHeading();
      EXPECT_FLOAT_EQ(bot->DirectionTimer, 0);
      lo = std::min(lo, h);
      hi = std::max(hi, h);
    }
    EXPECT_GE(lo, c.lo) << "D " << c.difficulty;
    EXPECT_LE(hi, c.hi) << "D " << c.difficulty;
    // With 400 draws an even spread all but surely lands within 5 degrees of both ends: at
    // difficulty 0 that strip is 1/36 of the range, and missing it 400 times in a row has a chance
    // of about 1 in 80,000.
    EXPECT_LT(lo, c.lo + 5) << "D " << c.difficulty << ": the whole range is drawn";
    EXPECT_GT(hi, c.hi - 5) << "D " << c.difficulty << ": the whole range is drawn";
  }
}

TEST_F(BotTest, TurnBackHeadingsLieBehindTheFacing) {
  EnemyController* bot = Bot(M::JumpClub);
  // The result is not wrapped into 0 to 360: facing 90 allows 180 to 360, while facing -45 allows
  // 45 to 225. Code that compares these headings has to accept values outside a single turn.
  for (float facing : {90.0f, 0.0f, -45.0f}) {
    Place(bot, Vec3(0, 1, 0), facing);
    EXPECT_NEAR(bot->FacingHeading(), facing, 1e-3f);
    for (int i = 0; i < 200; ++i) {
      const float h = bot->TurnBackHeading();
      EXPECT_GE(h, facing + 90);
      EXPECT_LE(h, facing + 270);
    }
  }
}

TEST_F(BotTest, AimAtHeadsForAGroundPointAtTheReach) {
  // The start is off the origin on purpose of the check: the expected vectors hold no trace of x
  // -10 or z 5, so the aimed point is relative to the bot. Only the height counts, because the
  // point lies on the ground at y 0 and the bot stands at 1, which gives the -1.
  EnemyController* bot = Bot(M::RollOut, Vec3(-10, 1, 5));
  struct Case {
    float heading, reach;
    Vec3 expected;
  } cases[] = {
      {0, 40, Math::Normalized(Vec3(40, -1, 0))},
      {90, 100, Math::Normalized(Vec3(0, -1, 100))},
      {180, 40, Math::Normalized(Vec3(-40, -1, 0))},
      {270, 100, Math::Normalized(Vec3(0, -1, -100))},
  };
  for (const Case& c : cases) {
    bot->AimAt(c.heading, c.reach);
    EXPECT_NEAR(bot->moveDirection.x, c.expected.x, 1e-4f) << c.heading;
    EXPECT_NEAR(bot->moveDirection.y, c.expected.y, 1e-4f) << c.heading;
    EXPECT_NEAR(bot->moveDirection.z, c.expected.z, 1e-4f) << c.heading;
    // AimAt only sets the direction; this call hands it to the body. The input is two-dimensional,
    // so world x and z become its x and y, and the downward part is dropped.
    bot->PushDirection();
    EXPECT_EQ(Body(bot).EnemyInput, Vec2(bot->moveDirection.x, bot->moveDirection.z));
  }
}

// The limits at 50 percent leave room for chance: 1000 rolls spread by about 16 wins around 500,
// so 440 to 560 is nearly four times that spread. The ends get no room, since 0 must never win and
// 100 must never lose. The 0.5 case shows that a fraction of a percent still counts.
TEST_F(BotTest, ChanceRollSucceedsAboutDifficultyPercent) {
  struct Case {
    float difficulty;
    int minWins, maxWins;  // of 1000
  } cases[] = {{0, 0, 0}, {100, 1000, 1000}, {50, 440, 560}, {0.5f, 1, 40}};
  for (const Case& c : cases) {
    lm->DificultyPercentage = c.difficulty;
    int wins = 0;
    for (int i = 0; i < 1000; ++i) wins += EnemyController::ChanceRoll() ? 1 : 0;
    EXPECT_GE(wins, c.minWins) << "D " << c.difficulty;
    EXPECT_LE(wins, c.maxWins) << "D " << c.difficulty;
  }
}

// ---------------------------------------------------------------- rays

TEST_F(BotTest, AFloorUnderAFallenBotIsNoWallButAWallAcrossItsRayStillIs) {
  Floor();
  EnemyController* bot = Bot(M::DoorDash, Vec3(0, 0.5f, 0), 90);
  // Pitched 70 degrees forward, as a bot that tripped: the 1-unit ray meets the floor 0.53 ahead.
  Transform& root = Body(bot).Root->transform();
  // Multiplying from the left turns the root about the world x axis. The bot faces +z, so this
  // tips its forward vector down to the floor.
  root.SetRotation(Math::Euler(70, 0, 0) * root.rotation());
  Physics::SyncTransforms();
  EXPECT_FALSE(bot->CheckForwardWall()) << "the floor faces up: not a wall";
  // A kerb right in front of it: the ray meets its face, 0.1 ahead, before the floor.
  SceneObject* step = Box("Kerb", Vec3(0, 0.3f, 0.2f), Vec3(4, 0.6f, 0.2f), Layers::kGround);
  // Rays see the poses last handed to the physics, so a box made or moved since then has to be
  // synced before the next check.
  Physics::SyncTransforms();
  // Reaching the face 0.1 ahead takes 0.1 / cos 70 = 0.29 of the ray, where it has dropped from
  // 0.5 to about 0.23. That is under the kerb's top at 0.6, so it strikes the upright face and not
  // the top.
  EXPECT_TRUE(bot->CheckForwardWall());
  Destroy(step);
}

TEST_F(BotTest, ForwardWallRayLengthFollowsTheLoadedKind) {
  // The pairs bracket each reach without fixing it: door dash sees 0.8 but not 3, jump showdown 3
  // but not 7, and the mountain 7 but not 12. A changed reach passes as long as it stays between
  // its two distances.
  struct Case {
    M kind;
    float wallDistance;
    bool hit;
  } cases[] = {
      {M::DoorDash, 0.8f, true},  {M::DoorDash, 3, false},      {M::GateCrash, 3, false},
      {M::SlimbClimb, 3, false},  {M::JumpShowDown, 3, true},   {M::JumpShowDown, 7, false},
      {M::FallMountain, 7, true}, {M::FallMountain, 12, false}, {M::HitParade, 4.5f, true},
  };
  for (const Case& c : cases) {
    EnemyController* bot = Bot(c.kind, Vec3(0, 1, 0), 90);
    // The wall's near face at the given distance along +z.
    SceneObject* wall = Box("Wall", Vec3(0, 1, c.wallDistance + 0.5f), Vec3(4, 4, 1), Layers::kGround);
    Physics::SyncTransforms();
    EXPECT_EQ(bot->CheckForwardWall(), c.hit)
        << Catalogue::Of(c.kind).templateKey << " at " << c.wallDistance;
    // The same wall in the same place is tried again on another layer, so the layer is the one
    // thing that can change the answer.
    wall->SetLayer(Layers::kDefault);
    Physics::SyncTransforms();
    EXPECT_FALSE(bot->CheckForwardWall()) << "only the level layer counts";
    Destroy(wall);
    Destroy(bot->gameObject());
    // Destroyed objects go away when a frame runs. Without this frame the old wall could still
    // stand in the way of the next case's ray.
    Frames(1);
  }
}

TEST_F(BotTest, ForwardGroundLooksDownFiveUnitsAhead) {
  EnemyController* bot = Bot(M::JumpClub, Vec3(0, 1, 0), 90);
  // The bot stands at height 1 facing +z. The second floor is 40 deep around z -17, so its edge is
  // at z 3, short of the point 5 ahead. The third has its top at -4.5, which is 5.5 below the bot
  // and out of the ray's reach.
  struct Case {
    const char* name;
    Vec3 floorCentre, floorSize;
    bool ground;
  } cases[] = {
      {"floor all around", {0, -0.5f, 0}, {40, 1, 40}, true},
      {"the floor ends 3 units ahead", {0, -0.5f, -17}, {40, 1, 40}, false},
      {"a floor more than 5 below the point ahead", {0, -5, 0}, {40, 1, 40}, false},
  };
  for (const Case& c : cases) {
    SceneObject* floor = Box("Floor", c.floorCentre, c.floorSize, Layers::kGround);
    Physics::SyncTransforms();
    EXPECT_EQ(bot->CheckForwardGround(), c.ground) << c.name;
    Destroy(floor);
    Frames(1);
  }
}

// ---------------------------------------------------------------- per-kind steering

TEST_F(BotTest, WanderingBotsJumpAfterTwoSecondsOfFreeWalking) {
  Floor();
  EnemyController* bot = Bot(M::JumpShowDown, Vec3(0, 1, 0), 90);
  const Vec3 before = bot->moveDirection;
  // A default frame lasts 0.02 s, so 95 frames are 1.9 s, just short of the two seconds. The ten
  // frames further down bring the total to 2.1 s.
  Frames(95);
  EXPECT_EQ(Body(bot)._EnemyJumpTrigger, 0);
  EXPECT_EQ(bot->moveDirection, before) << "nothing ahead: the direction is kept";
  Frames(10);
  EXPECT_EQ(Body(bot)._EnemyJumpTrigger, 1);
  // The jump restarts the timer, so it holds only the time since then, about 0.1 s, instead of 2.1
  // s.
  EXPECT_LT(bot->DirectionTimer, 0.2f);
}

TEST_F(BotTest, WallOrEdgeAheadTurnsTheBotBack) {
  struct Case {
    const char* name;
    M kind;
    bool wall, floor;
    bool turns;
  } cases[] = {
      {"jump club: edge ahead", M::JumpClub, false, false, true},
      {"jump club: wall ahead", M::JumpClub, true, true, true},
      {"jump club: open floor", M::JumpClub, false, true, false},
      {"wander: wall ahead", M::JumpShowDown, true, true, true},
  };
  for (const Case& c : cases) {
    // Leaving out the floor is what makes the edge: the ray that looks down ahead of the bot then
    // finds nothing. The wall's near face is at z 2.
    SceneObject* floor = c.floor ? Floor() : nullptr;
    SceneObject* wall = c.wall ? Box("Wall", Vec3(0, 1, 2.5f), Vec3(4, 4, 1), Layers::kGround) : nullptr;
    EnemyController* bot = Bot(c.kind, Vec3(0, 1, 0), 90);
    bot->AimAt(90, 100);
    Frames(1);
    // The bot faces heading 90, so turning back draws a heading from 180 to 360, and those have a
    // negative z. The start direction aimed along +z, so the sign alone tells the two apart.
    const bool turnedBack = bot->moveDirection.z < 0;
    EXPECT_EQ(turnedBack, c.turns) << c.name;
    // Also checked where the bot does not turn: the steering step passes on the direction even if
    // it was kept.
    EXPECT_EQ(Body(bot).EnemyInput, Vec2(bot->moveDirection.x, bot->moveDirection.z)) << c.name;
    for (SceneObject* o : {floor, wall, bot->gameObject()})
      if (o) Destroy(o);
    Frames(1);
  }
}

TEST_F(BotTest, JumpClubBotsJumpStraightUp) {
  EnemyController* bot = Bot(M::JumpClub);
  EXPECT_FALSE(Body(bot)._isMovingJumpAllowed);
  // A bot of another kind serves as the contrast, which shows that the flag depends on the kind
  // and is not simply off for all bots.
  EXPECT_TRUE(Body(Bot(M::JumpShowDown))._isMovingJumpAllowed);
}

TEST_F(BotTest, BlockPartyHeadsSidewaysForTheGap) {
  // The block's children mark its gaps, and the bot moves along x only, towards the chosen one.
  // With gaps at -2 and 6 and the bot at 0, the distances are 2 and 6, so it goes left. On a tie
  // the second child wins, as its index is 1. Any other number than one or two leaves the
  // direction alone.
  struct Case {
    const char* name;
    float difficulty;
    std::vector<float> gapsX;
    float botX;
    Vec3 expected;  // null vector: the wander steering ran instead (direction kept)
    bool wandered;
  } cases[] = {
      {"one gap to the right", 100, {3}, 0, {1, 0, 0}, false},
      {"two gaps: the nearer", 100, {-2, 6}, 0, {-1, 0, 0}, false},
      {"two gaps equally near: child 1", 100, {-4, 4}, 0, {1, 0, 0}, false},
      {"in line with the gap: standing still", 100, {2}, 2, {0, 0, 0}, false},
      {"three children: the direction is kept", 100, {-4, 0, 4}, 1, {0, 0, 1}, false},
      {"difficulty 0 sees no block", 0, {3}, 0, {0, 0, 1}, true},
  };
  for (const Case& c : cases) {
    lm->DificultyPercentage = c.difficulty;
    SceneObject* floor = Floor();
    SceneObject* block = Box("Block", Vec3(0, 1, 10), Vec3(20, 4, 1), Layers::kPartyBlocks);
    for (float x : c.gapsX)
      SceneObject::Create("Gap", &block->transform())->transform().SetPosition(Vec3(x, 1, 10));
    EnemyController* bot = Bot(M::BlockParty, Vec3(c.botX, 1, 0), 90);
    // Both values are set by hand so that the result shows which steering ran. A kept +z alone
    // would not do, as the three-children case and the wander case both end with it; only the
    // timer differs.
    bot->moveDirection = Vec3(0, 0, 1);
    bot->DirectionTimer = 0;
    Frames(1);
    EXPECT_NEAR(bot->moveDirection.x, c.expected.x, 1e-5f) << c.name;
    EXPECT_NEAR(bot->moveDirection.y, c.expected.y, 1e-5f) << c.name;
    EXPECT_NEAR(bot->moveDirection.z, c.expected.z, 1e-5f) << c.name;
    EXPECT_EQ(bot->DirectionTimer > 0, c.wandered) << c.name << ": only the wander steering counts time";
    for (SceneObject* o : {floor, block, bot->gameObject()}) Destroy(o);
    Frames(1);
  }
}

TEST_F(BotTest, RollOutPullsBotsBackToTheMiddle) {
  Floor();
  // A bot 8 from the middle is sent back and one 3 away is left alone, so the limit lies somewhere
  // between. At difficulty 0 the roll fails and even the far bot keeps going.
  struct Case {
    float difficulty, x;
    float expectedSignX;  // 0: direction kept (+z)
  } cases[] = {{100, -8, 1}, {100, 8, -1}, {100, 3, 0}, {0, -8, 0}};
  for (const Case& c : cases) {
    lm->DificultyPercentage = c.difficulty;
    EnemyController* bot = Bot(M::RollOut, Vec3(c.x, 1, 0), 90);
    bot->moveDirection = Vec3(0, 0, 1);
    Frames(1);
    if (c.expectedSignX == 0) {
      EXPECT_EQ(bot->moveDirection, Vec3(0, 0, 1)) << "x " << c.x << " D " << c.difficulty;
    } else {
      // The aim goes to a ground point 40 to the side from height 1. That vector is (40, -1, 0)
      // with length sqrt(1600 + 1), which makes x about 0.9997 and not exactly 1.
      EXPECT_NEAR(bot->moveDirection.x, c.expectedSignX * 40 / std::sqrt(1601.0f), 1e-4f) << "x " << c.x;
      EXPECT_NEAR(bot->moveDirection.z, 0, 1e-5f) << "x " << c.x;
    }
    Destroy(bot->gameObject());
    Frames(1);
  }
}

TEST_F(BotTest, ObstacleSteeringDodgesHazardsAndTurnsByItsRule) {
  // The deviation flag stands for a volume that is guiding the bot. It holds back the wall turn in
  // the hit parade and the re-draw on the see-saw, but not the wall turn on the mountain.
  struct Case {
    const char* name;
    M kind;
    bool hazard, wall, deviation;
    bool turns;
  } cases[] = {
      {"hazard ahead", M::HitParade, true, false, false, true},
      {"wall ahead", M::HitParade, false, true, false, true},
      {"wall ahead while a volume guides", M::HitParade, false, true, true, false},
      {"mountain: a wall ahead turns even while guided", M::FallMountain, false, true, true, true},
      {"see-saw: ground ahead re-draws every frame", M::SeeSaw, false, false, false, true},
      {"see-saw: guided by a volume", M::SeeSaw, false, false, true, false},
      {"nothing ahead", M::DizzyHeights, false, false, false, false},
  };
  // At 100 every difficulty roll succeeds, so a bot that could see the hazard does see it, and the
  // cases do not depend on luck.
  lm->DificultyPercentage = 100;
  for (const Case& c : cases) {
    std::vector<SceneObject*> made = {Floor()};
    if (c.hazard) made.push_back(Box("Log", Vec3(0, 1, 20), Vec3(4, 2, 1), Layers::kObstacles));
    if (c.wall) made.push_back(Box("Wall", Vec3(0, 1, 0.7f), Vec3(4, 4, 0.2f), Layers::kGround));
    EnemyController* bot = Bot(c.kind, Vec3(0, 1, 0), 0);  // facing +x, along the wall
    Place(bot, Vec3(0, 1, 0), 90);
    // A direction of nearly unit length that a new draw will not hit. Its y is 0, while AimAt
    // points down to the ground from height 1, so even a draw of the same heading would differ
    // from it.
    const Vec3 marker(0.123f, 0, 0.9923f);
    bot->moveDirection = marker;
    bot->DaviationTrigger = c.deviation;
    Frames(1);
    EXPECT_EQ(bot->moveDirection != marker, c.turns) << c.name;
    // The hazard case is left out, as a dodge is not held to the forward range. For the others
    // atan2 of z and x undoes AimAt's heading, and 60 to 120 is the biased range at difficulty
    // 100.
    if (c.turns && !c.hazard) {
      const float h = std::atan2(bot->moveDirection.z, bot->moveDirection.x) * Math::kRad2Deg;
      EXPECT_GE(h, 60 - 0.5f) << c.name << ": a forward heading at difficulty 100";
      EXPECT_LE(h, 120 + 0.5f) << c.name;
    }
    made.push_back(bot->gameObject());
    for (SceneObject* o : made) Destroy(o);
    Frames(1);
  }
}

TEST_F(BotTest, FruitBotsNeverTurnAtDifficultyZero) {
  Floor();
  Box("Fruit", Vec3(0, 1, 10), Vec3(4, 2, 1), Layers::kObstacles);
  Box("Wall", Vec3(0, 1, 0.7f), Vec3(4, 4, 0.2f), Layers::kGround);
  lm->DificultyPercentage = 0;
  EnemyController* bot = Bot(M::FruitsChute, Vec3(0, 1, 0), 90);
  bot->moveDirection = Vec3(0, 0, 1);
  // A fruit and a wall are both ahead for 30 frames, and neither may change the direction. The
  // same bot is then run for one frame at 100, which proves the scene does offer something to turn
  // from.
  Frames(30);
  EXPECT_EQ(bot->moveDirection, Vec3(0, 0, 1));
  lm->DificultyPercentage = 100;
  Frames(1);
  EXPECT_NE(bot->moveDirection, Vec3(0, 0, 1)) << "a sure roll sees the fruit";
}

TEST_F(BotTest, HexagonBotsWalkToTheirNextTile) {
  EnemyController* bot = Bot(M::HaxMovement, Vec3(0, 1, 0));
  const Vec3 kept = bot->moveDirection;
  Frames(1);
  EXPECT_EQ(bot->moveDirection, kept) << "no tile yet: the direction is kept";
  SceneObject* tile = SceneObject::Create("Hax");
  // The tile is at the bot's own height, so the difference is (3, 0, 4) with length 5, and the
  // unit direction is (0.6, 0, 0.8).
  tile->transform().SetPosition(Vec3(3, 1, 4));
  bot->_NextHaxPlatform = tile->AddComponent<HaxPlatform>();
  Frames(1);
  EXPECT_NEAR(Math::Magnitude(bot->moveDirection - Vec3(0.6f, 0, 0.8f)), 0, 1e-5f);
  EXPECT_EQ(Body(bot).EnemyInput, Vec2(0.6f, 0.8f));
}

TEST_F(BotTest, TileBotsStartOnAStandingTileAndRunToTheEndOnceTold) {
  SceneObject* o = SceneObject::Create("TileLevel");
  auto* tiles = o->AddComponent<TipToeLevel>();
  SceneObject* finish = SceneObject::Create("Finish");
  finish->transform().SetPosition(Vec3(0, 0, 30));
  tiles->FinalLine = &finish->transform();
  for (int i = 0; i < 12; ++i) {
    SceneObject* t = SceneObject::Create("Tile");
    t->transform().SetPosition(Vec3(2.0f * i, 0, 5));
    auto* tile = t->AddComponent<SquareTile>();
    tile->_IsTriggered = i != 4 && i != 7;  // only two of the first ten still stand untriggered
    tiles->_AllSquareTiles.push_back(tile);
  }
  // The level's list keeps its entry for the destroyed tile, so choosing a start has to skip
  // entries whose tile is gone as well as triggered ones.
  Destroy(tiles->_AllSquareTiles[7]->gameObject());
  Frames(1);  // tile 7 is gone now: only tile 4 is usable
  // The choice is repeated with fresh bots, because a single one could land on tile 4 by luck.
  // Clearing the player list keeps earlier bots from piling up in it.
  for (int i = 0; i < 20; ++i) {
    EnemyController* bot = Bot(M::TicToe, Vec3(0, 1, 0));
    ASSERT_EQ(bot->_NextSquareTilePlatform.get(), tiles->_AllSquareTiles[4].get());
    Destroy(bot->gameObject());
    gc->AllPlayers.clear();
  }
  EnemyController* bot = Bot(M::TicToe, Vec3(0, 1, 0));
  Frames(1);
  // Tile 4 is at (8, 0, 5) and the bot at (0, 1, 0). The height difference of -1 stays in the
  // direction and is not flattened out.
  EXPECT_NEAR(Math::Magnitude(bot->moveDirection - Math::Normalized(Vec3(8, -1, 5))), 0, 1e-5f);

  bot->_MoveToEnd = true;
  // The end point is at the same height and x as the centre of mass set below, one unit ahead of
  // it, so the direction is exactly +z.
  bot->_NextPoint = Vec3(0, 1, 30);
  Body(bot).COMP->SetPosition(Vec3(0, 1, 29));
  Frames(1);
  EXPECT_NEAR(bot->moveDirection.z, 1, 1e-5f) << "straight for the end point";
  EXPECT_FALSE(Body(bot)._IsQualified);
  // At 30.5 the bot is past z 30, where both the end point and the finish line are. It is the
  // first to qualify, so the shared position count goes from 0 to 1.
  Body(bot).COMP->SetPosition(Vec3(0, 1, 30.5f));
  Frames(1);
  EXPECT_TRUE(Body(bot)._IsQualified);
  EXPECT_EQ(lm->CurrentPositionNumber, 1);
}

// ---------------------------------------------------------------- grabs and the finish

TEST_F(BotTest, GrabLastsTwoSecondsAndComesBackAfterFiveToTenSeconds) {
  EnemyController* bot = Bot(M::JumpShowDown);
  const float first = bot->grabTimer();
  EXPECT_GE(first, 5.1f);
  EXPECT_LE(first, 10.0f);
  int frames = 0;
  // The frame limit equals 50 s, five times the longest wait, so a grab that never starts fails
  // the checks below instead of hanging the test.
  while (Body(bot)._EnemyGrabTrigger == 0 && frames < 1000) {
    Frames(1, 0.05f);
    ++frames;
  }
  // The grab can only start on a frame, so it may be up to one step of 0.05 s late. A timer of
  // 7.32, for example, runs out on frame 147, at 7.35 s.
  EXPECT_NEAR(frames * 0.05f, first, 0.051f);
  Frames(39, 0.05f);  // 1.95 s
  EXPECT_EQ(Body(bot)._EnemyGrabTrigger, 1);
  Frames(2, 0.05f);
  EXPECT_EQ(Body(bot)._EnemyGrabTrigger, 0);
  // The timer is drawn anew when the grab ends, and one step may already have been taken off it by
  // now, hence the lower limit of 5.05.
  EXPECT_GE(bot->grabTimer(), 5.1f - 0.05f);
  EXPECT_LE(bot->grabTimer(), 10.0f);
}

TEST_F(BotTest, SteeringWaitsForTheRound) {
  EnemyController* bot = Bot(M::JumpShowDown);
  // A value no steering step would write, as a direction is at most one unit long. If it survives
  // the frame, nothing was pushed to the body.
  Body(bot).EnemyInput = Vec2(7, 7);
  for (int k = 0; k < 3; ++k) {
    // The three passes are a round not yet started, one complete, and one that is over. Each of
    // these states alone has to stop the steering.
    gc->IsGameStarted = k != 0;
    gc->IsGameComplete = k == 1;
    gc->IsGameOver = k == 2;
    Frames(1);
    EXPECT_EQ(Body(bot).EnemyInput, Vec2(7, 7)) << "case " << k;
  }
}

TEST_F(BotTest, CrossingTheFinishQualifiesOnceWithTheNextPosition) {
  SceneObject* finish = SceneObject::Create("Finish");
  finish->transform().SetPosition(Vec3(0, 0, 50));
  level->gameObject()->AddComponent<QualificationLevel>()->FinalLine = &finish->transform();
  // The races that anchor their own line.
  level->gameObject()->AddComponent<HitParadeLevel>()->FinalLine = &finish->transform();
  level->gameObject()->AddComponent<SeeSawLevel>()->FinalLine = &finish->transform();
  level->gameObject()->AddComponent<SlimbClimbLevel>()->FinalLine = &finish->transform();
  struct Case {
    const char* name;
    M kind;
    float z;
    bool dead;
    bool qualifies;
  } cases[] = {
      {"short of the line", M::HitParade, 49.9f, false, false},
      {"on the line is not over it", M::HitParade, 50, false, false},
      {"past the line", M::HitParade, 50.1f, false, true},
      {"a dead bot qualifies outside the climb", M::SeeSaw, 51, true, true},
      {"a dead climber never qualifies", M::SlimbClimb, 51, true, false},
      {"elimination rounds have no finish", M::JumpShowDown, 51, false, false},
  };
  // Starting at 3 shows that a qualifier takes the next number and not a fixed one: the first gets
  // 4 and the second 5. Bots that fail to qualify leave the count alone and keep position 0 on
  // their card.
  lm->CurrentPositionNumber = 3;
  int expectedPosition = 3;
  for (const Case& c : cases) {
    EnemyController* bot = Bot(c.kind, Vec3(0, 1, 0), 90);
    Body(bot)._IsDead = c.dead;
    // The finish is judged by the centre of mass, so moving that point is enough; the root stays
    // at z 0.
    Body(bot).COMP->SetPosition(Vec3(0, 1, c.z));
    Frames(1);
    EXPECT_EQ(Body(bot)._IsQualified, c.qualifies) << c.name;
    if (c.qualifies) ++expectedPosition;
    EXPECT_EQ(lm->CurrentPositionNumber, expectedPosition) << c.name;
    EXPECT_EQ(bot->GetComponent<IdCard>()->_info->_Position, c.qualifies ? expectedPosition : 0) << c.name;
    // The bot is still past the line in this second frame. Having qualified already, it must not
    // take another number.
    Frames(1);
    EXPECT_EQ(lm->CurrentPositionNumber, expectedPosition) << c.name << ": once only";
    gc->AllPlayers.clear();
    Destroy(bot->gameObject());
    Frames(1);
  }
}

// The falling-object rounds finish at their own level's line, whatever another finish says.
TEST_F(BotTest, FallingObjectBotsFinishAtTheirOwnLevelsLine) {
  auto line = [](const char* name, float z) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(Vec3(0, 0, z));
    return &o->transform();
  };
  // The general line at 10 lies before every tested position. A bot that used it would qualify in
  // the cases that expect no finish.
  level->gameObject()->AddComponent<QualificationLevel>()->FinalLine = line("Generic", 10);
  SceneObject::Create("Chute")->AddComponent<FruitChute>()->FinalLine = line("ChuteLine", 50);
  SceneObject::Create("Mountain")->AddComponent<FallMountain>()->FinalLine = line("MountainLine", 60);
  SceneObject::Create("Heights")->AddComponent<DizzyHeights>()->FinalLine = line("HeightsLine", 70);
  // Each kind is tried just short of its own line and just past it. The mountain's 55 is already
  // past the chute's 50, and the 65 for the heights is past both 50 and 60, so taking a
  // neighbour's line would show up too.
  struct Case {
    M kind;
    float z;
    bool qualifies;
  } cases[] = {{M::FruitsChute, 45, false}, {M::FruitsChute, 51, true},   {M::FallMountain, 55, false},
               {M::FallMountain, 61, true}, {M::DizzyHeights, 65, false}, {M::DizzyHeights, 71, true}};
  for (const Case& c : cases) {
    EnemyController* bot = Bot(c.kind, Vec3(0, 1, 0), 90);
    Body(bot).COMP->SetPosition(Vec3(0, 1, c.z));
    Frames(1);
    EXPECT_EQ(Body(bot)._IsQualified, c.qualifies) << static_cast<int>(c.kind) << " at z " << c.z;
    gc->AllPlayers.clear();
    Destroy(bot->gameObject());
    Frames(1);
  }
}

// ---------------------------------------------------------------- football

class BotFootballTest : public BotTest {
 protected:
  void SetUp() override {
    // The test framework calls only the overriding SetUp, so the shared setup has to be run from
    // here, before the pitch is built on top of it.
    BotTest::SetUp();
    SceneObject* o = SceneObject::Create("Pitch");
    pitch = o->AddComponent<BotTestPitch>();
    auto at = [](const char* name, const Vec3& p) {
      SceneObject* n = SceneObject::Create(name);
      n->transform().SetPosition(p);
      return &n->transform();
    };
    pitch->ball = at("Ball", Vec3(4, 0.5f, 10));
    pitch->spot = at("Spot", Vec3(0, 0.5f, 0));
    pitch->blueNet = at("BlueNet", Vec3(0, 0, -40));
    pitch->redNet = at("RedNet", Vec3(0, 0, 40));
  }
  BotTestPitch* pitch = nullptr;
};

// Blue attacks less often as the difficulty rises and red more often. The sides that nearly always
// attack are allowed 15 other draws in 300, while the opposite ends must give none at all.
TEST_F(BotFootballTest, AttackDecisionFollowsSideAndDifficulty) {
  struct Case {
    bool blue;
    float difficulty;
    int minAttacks, maxAttacks;  // of 300
  } cases[] = {{true, 0, 285, 300}, {false, 0, 0, 0}, {true, 100, 0, 0}, {false, 100, 285, 300}};
  EnemyController* bot = Bot(M::FootBall, Vec3(0, 1, 0));
  for (const Case& c : cases) {
    bot->IsBlueTeam = c.blue;
    lm->DificultyPercentage = c.difficulty;
    const Vec3 ball = pitch->ball->position();
    const Vec3 net = (c.blue ? pitch->redNet : pitch->blueNet)->position();
    // The run-up point is 5 behind the ball, seen from the net under attack. For blue, the ball at
    // (4, 0.5, 10) and the red net at z 40 give about (4.66, 0.58, 5.04), so a run from there
    // through the ball leads to the net.
    const Vec3 behind = ball + Math::Normalized(ball - net) * 5.0f;
    int attacks = 0;
    for (int i = 0; i < 300; ++i) {
      bot->SetAlignPos(false);
      EXPECT_FLOAT_EQ(bot->alignPos().y, 1) << "at the bot's height";
      // Heights are removed from both points, since the bot's point is held at its own height of 1
      // and the computed one is near 0.58.
      if (Math::Magnitude(Vec3(bot->alignPos().x, 0, bot->alignPos().z) - Vec3(behind.x, 0, behind.z)) <
          1e-3f)
        ++attacks;
    }
    EXPECT_GE(attacks, c.minAttacks) << (c.blue ? "blue" : "red") << " at D " << c.difficulty;
    EXPECT_LE(attacks, c.maxAttacks) << (c.blue ? "blue" : "red") << " at D " << c.difficulty;
  }
}

TEST_F(BotFootballTest, CentreAlignOrABallInTheNetSendsTheBotAroundTheSpot) {
  EnemyController* bot = Bot(M::FootBall, Vec3(0, 1, 0));
  bot->IsBlueTeam = true;
  lm->DificultyPercentage = 0;  // blue would attack on nearly every draw
  const Vec3 spot = pitch->spot->position();
  const Vec3 shift = Math::Normalized(spot - pitch->redNet->position()) * 3.0f;
  // Each pass has just one of the two reasons active: first the centre request with the ball in
  // play, then the ball in the net without the request. Either one must be enough.
  for (bool centre : {true, false}) {
    pitch->inNet = !centre;
    for (int i = 0; i < 100; ++i) {
      bot->SetAlignPos(centre);
      // The area is centred 3 units from the spot on the side away from the red net, here near z
      // -3, and reaches up to 25.5 either way in x and z.
      const Vec3 offset = bot->alignPos() - (spot + shift);
      EXPECT_LE(std::abs(offset.x), 25.5f + 1e-4f);
      EXPECT_LE(std::abs(offset.z), 25.5f + 1e-4f);
    }
  }
}

TEST_F(BotFootballTest, RunUpThenChargeAtWhereTheBallWas) {
  lm->DificultyPercentage = 0;
  EnemyController* bot = Bot(M::FootBall, Vec3(0, 1, 0));
  bot->IsBlueTeam = true;
  // Drawn again once team and difficulty are set, because the team decides which net the run-up
  // point faces.
  bot->SetAlignPos(false);
  const Vec3 align = bot->alignPos();
  Frames(1);
  EXPECT_FALSE(bot->IsFootBallAligned);
  EXPECT_NEAR(Math::Magnitude(bot->moveDirection - Math::Normalized(align - Vec3(0, 1, 0))), 0, 1e-4f);

  Body(bot).COMP->SetPosition(align + Vec3(2.9f, 0, 0));
  Frames(1);
  ASSERT_TRUE(bot->IsFootBallAligned) << "within 3 of the run-up point";
  // The charge point takes x and z from the ball and its height from the run-up point, so the bot
  // runs level. It is copied at the moment of alignment, which is why moving the ball afterwards
  // has no effect.
  EXPECT_EQ(bot->footBallPos(), Vec3(4, align.y, 10));
  pitch->ball->SetPosition(Vec3(-20, 0.5f, 0));  // the ball rolls away: the charge keeps its point
  Frames(1);
  EXPECT_EQ(bot->footBallPos(), Vec3(4, align.y, 10));

  // This is 2 short of the charge point at z 10, close enough to end the charge. The next run-up
  // is then worked out from the ball's new place at x -20.
  Body(bot).COMP->SetPosition(Vec3(4, align.y, 8));
  Frames(1);
  EXPECT_FALSE(bot->IsFootBallAligned) << "the charge is over";
  EXPECT_NE(bot->alignPos(), align) << "a new run-up point";
}

// ---------------------------------------------------------------- trigger volumes

TEST_F(BotTest, VolumesFindTheBotTwoLevelsAboveAnEnemyCollider) {
  EnemyController* bot = Bot(M::HitParade);
  Collider* sensor = Sensor(bot);
  EXPECT_EQ(JumpTriggers::BotOf(*sensor), bot);
  // Nothing but the tag changes on the collider that was just accepted, so the tag alone decides
  // this case.
  sensor->gameObject()->SetTag("Untagged");
  EXPECT_EQ(JumpTriggers::BotOf(*sensor), nullptr) << "only colliders tagged Enemy";
  SceneObject* stray = SceneObject::Create("Stray");
  stray->SetTag("Enemy");
  EXPECT_EQ(JumpTriggers::BotOf(*stray->AddComponent<SphereCollider>()), nullptr) << "no steering above it";
}

TEST_F(BotTest, VolumeRulesOnEnterAndStay) {
  // The volume's target stands at (3, 7, 4); its height is ignored.
  struct Volume {
    // While a bot stays inside a steering-only volume, the index names the side of the target on
    // which it is corrected: 0 for smaller z, 1 for smaller x, 2 for larger z and 3 for larger x.
    // The jump volume with index 1 instead acts on a bot at larger x, and heads for the target
    // although its straight flag is set.
    bool directionalOnly, jumpDirectional, straight;
    int directionIndex;
  };
  struct Want {
    Vec3 direction;  // (0, 0, 0): unchanged
    bool deviation;
    int jump;
  };
  const Volume steer{true, false, false, 0}, straight{true, false, true, 0}, both{true, true, false, 0},
      plain{false, false, false, 0}, jumpTo{false, true, true, 1};
  // The positions are picked to give 3-4-5 triangles. From (7, 1, 7) to the target at (3, 7, 4)
  // the flat difference is (-4, 0, -3) with length 5, hence (-0.8, 0, -0.6).
  struct Case {
    const char* name;
    M kind;
    Volume volume;
    Vec3 comp;
    bool stay;
    Want want;
  } cases[] = {
      {"steer toward the target", M::HitParade, steer, {0, 1, 0}, false, {{0.6f, 0, 0.8f}, true, 0}},
      {"steer straight on", M::HitParade, straight, {0, 1, 0}, false, {{0, 0, 1}, true, 0}},
      {"a steering-only jump volume does nothing", M::HitParade, both, {0, 1, 0}, false, {{}, false, 0}},
      {"plain jump on entry", M::HitParade, plain, {0, 1, 0}, false, {{}, false, 1}},
      {"plain volume inside: no jump in a hit parade", M::HitParade, plain, {0, 1, 0}, true, {{}, false, 0}},
      {"plain volume inside the mountain", M::FallMountain, plain, {0, 1, 0}, true, {{}, false, 1}},
      {"plain volume inside the whirlygig", M::TheWhirlygig, plain, {0, 1, 0}, true, {{}, false, 1}},
      {"behind the target (index 0)", M::HitParade, steer, {-1, 1, 1}, true, {{0.8f, 0, 0.6f}, true, 0}},
      {"past the target (index 0) is fine", M::HitParade, steer, {0, 1, 5}, true, {{}, false, 0}},
      {"left of it (index 1)", M::HitParade, {true, false, true, 1}, {-1, 1, 0}, true, {{0, 0, 1}, true, 0}},
      {"beyond it (index 2)",
       M::HitParade,
       {true, false, false, 2},
       {0, 1, 8},
       true,
       {{0.6f, 0, -0.8f}, true, 0}},
      {"right of it (index 3)",
       M::HitParade,
       {true, false, false, 3},
       {7, 1, 7},
       true,
       {{-0.8f, 0, -0.6f}, true, 0}},
      {"a jump volume on the right side steers to the target",
       M::HitParade,
       jumpTo,
       {6, 1, 0},
       true,
       {{-0.6f, 0, 0.8f}, true, 0}},
  };
  SceneObject* target = SceneObject::Create("Target");
  target->transform().SetPosition(Vec3(3, 7, 4));  // its height is ignored
  for (const Case& c : cases) {
    EnemyController* bot = Bot(c.kind, c.comp);
    SceneObject* o = SceneObject::Create("Volume");
    auto* volume = o->AddComponent<JumpTriggers>();
    volume->IsDirectionalOnly = c.volume.directionalOnly;
    volume->IsJumpDirectional = c.volume.jumpDirectional;
    volume->isStraightForward = c.volume.straight;
    volume->directionIndex = c.volume.directionIndex;
    volume->_target = &target->transform();
    Collider* sensor = Sensor(bot);
    // The direction and triggers are cleared so that the outcome belongs to this volume alone. The
    // jump axis starts as used, because a jump has to release it and the check below could not
    // tell otherwise.
    bot->moveDirection = Vec3(0);
    bot->DaviationTrigger = false;
    Body(bot)._EnemyJumpTrigger = 0;
    Body(bot).jumpAxisUsed = true;
    if (c.stay)
      volume->OnTriggerStay(*sensor);
    else
      volume->OnTriggerEnter(*sensor);
    const Vec3 d = bot->moveDirection;
    EXPECT_NEAR(Math::Magnitude(d - c.want.direction), 0, 1e-4f) << c.name << ": got " << d.x << ", " << d.z;
    EXPECT_EQ(bot->DaviationTrigger, c.want.deviation) << c.name;
    EXPECT_EQ(Body(bot)._EnemyJumpTrigger, c.want.jump) << c.name;
    if (c.want.jump) {
      EXPECT_FALSE(Body(bot).jumpAxisUsed) << c.name;
    }
    // Leaving clears the flag whether or not this volume had set it, so the check runs for every
    // case.
    volume->OnTriggerExit(*sensor);
    EXPECT_FALSE(bot->DaviationTrigger) << c.name << ": leaving ends the guidance";
    Destroy(o);
    Destroy(bot->gameObject());
    Frames(1);
  }
}

TEST_F(BotTest, DirectionalJumpVolumeJumpsAQuarterSecondAfterTheLastEntry) {
  SceneObject* target = SceneObject::Create("Target");
  target->transform().SetPosition(Vec3(0, 0, 10));
  auto* volume = SceneObject::Create("Volume")->AddComponent<JumpTriggers>();
  volume->IsJumpDirectional = true;
  volume->_target = &target->transform();
  EnemyController* first = Bot(M::HitParade, Vec3(-2, 1, 0));
  EnemyController* second = Bot(M::HitParade, Vec3(2, 1, 0));
  auto sensor = [](EnemyController* b) { return Sensor(b); };
  volume->OnTriggerEnter(*sensor(first));
  EXPECT_TRUE(first->DaviationTrigger);
  EXPECT_EQ(Body(first)._EnemyJumpTrigger, 0) << "not at once";
  Frames(5);  // 0.1 s
  volume->OnTriggerEnter(*sensor(second));
  // The first bot's jump would have been due at 0.25 s. A volume holds one pending jump, and the
  // entry at 0.1 s replaced it with one for the second bot, due at 0.35 s.
  Frames(10);  // 0.3 s after the first, 0.2 s after the second
  EXPECT_EQ(Body(first)._EnemyJumpTrigger, 0) << "the second bot took the pending jump";
  EXPECT_EQ(Body(second)._EnemyJumpTrigger, 0);
  // Four more frames bring the time to 0.38 s, just past that due time.
  Frames(4);
  EXPECT_EQ(Body(second)._EnemyJumpTrigger, 1);
}

}  // namespace
}  // namespace wobble
