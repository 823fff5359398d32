// Door and gate lanes as the bots run them: lanes passed and marked open, the re-targeting after a wall,
// bouncing off a closed door, retreating from a gate and the gate preference by difficulty.
#include <gtest/gtest.h>

#include <vector>

#include "bots/bot_fixture.hpp"
#include "core/layers.hpp"
#include "levels/door_dash_level.hpp"
#include "levels/gate_crash.hpp"
#include "levels/movers.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"

namespace wobble {
namespace {

// A test builds its level with DoorLevel or GateLevel before it calls Bot, because a bot picks its
// first target in the frame that Bot runs. Obstacles are then put in front of the bot with Box and
// synced into the physics, and the next frame shows how the bot reacts.
class BotLanesTest : public BotTest {
 protected:
  // Lanes at z = 10, 20, ... of `doors` doors each, 3 units apart, each door of two kinematic halves on the
  // level layer; the finish line at z = 60.
  DoorDashLevel* DoorLevel(const std::vector<int>& doors, const std::vector<int>& openCounts) {
    SceneObject* o = SceneObject::Create("DoorLevel");
    // Held inactive until the lanes, counts and finish line are set, since the level draws its
    // open doors from them once it is active.
    o->SetActive(false);
    auto* doorLevel = o->AddComponent<DoorDashLevel>();
    for (size_t i = 0; i < doors.size(); ++i) {
      SceneObject* lane = SceneObject::Create("Lane", &o->transform());
      lane->transform().SetPosition(Vec3(0, 0, 10.0f * (i + 1)));
      for (int d = 0; d < doors[i]; ++d) {
        SceneObject* door = SceneObject::Create("Door", &lane->transform());
        // The row is centred on x = 0: three doors stand at -3, 0 and 3, two at -1.5 and 1.5.
        door->transform().SetPosition(Vec3(3.0f * d - 1.5f * (doors[i] - 1), 0, 10.0f * (i + 1)));
        for (const char* name : {"Door_Piece_1", "Door_Piece_2"}) {
          SceneObject* half = SceneObject::Create(name, &door->transform());
          half->SetLayer(Layers::kGround);
          half->AddComponent<RigidBody>()->isKinematic = true;
        }
      }
      doorLevel->DoorLanes.push_back(&lane->transform());
    }
    doorLevel->NumberOfOpenDorrsPerLane = openCounts;
    doorLevel->FinalLine = &Marker("Finish", Vec3(0, 0, 60))->transform();
    o->SetActive(true);
    Frames(1);  // the level draws its open doors
    return doorLevel;
  }

  // Lanes at z = 10, 20, ... of gates alternating up (even index) and down (odd index).
  GateCrash* GateLevel(int lanes, int gates) {
    // The lane objects stay at the origin here, unlike those of DoorLevel; only the gates carry
    // the depth, so a lane's own position says nothing about where it is.
    SceneObject* o = SceneObject::Create("GateLevel");
    auto* gateLevel = o->AddComponent<GateCrash>();
    for (int i = 0; i < lanes; ++i) {
      SceneObject* lane = SceneObject::Create("Lane", &o->transform());
      for (int g = 0; g < gates; ++g) {
        SceneObject* gate = SceneObject::Create("Gate", &lane->transform());
        gate->transform().SetPosition(Vec3(3.0f * g, 0, 10.0f * (i + 1)));
        auto* slide = gate->AddComponent<SlidingDoor>();
        // With four gates, 0 and 2 move up while 1 and 3 move down, so a gate's direction can be
        // told from its index.
        slide->isMoveUp = g % 2 == 0;
        slide->SetEnabled(false);  // frozen in its direction
      }
      gateLevel->DoorLanes.push_back(&lane->transform());
    }
    gateLevel->FinalLine = &Marker("Finish", Vec3(0, 0, 60))->transform();
    return gateLevel;
  }

  static SceneObject* Marker(const char* name, const Vec3& at) {
    SceneObject* o = SceneObject::Create(name);
    o->transform().SetPosition(at);
    return o;
  }

  // World positions in child order, so an entry's place in the list is the door's index in its
  // lane.
  static std::vector<Vec3> DoorsOf(const Transform& lane) {
    std::vector<Vec3> out;
    for (size_t i = 0; i < lane.childCount(); ++i) out.push_back(lane.GetChild(i)->position());
    return out;
  }
};

TEST_F(BotLanesTest, DoorStartAimsAtALaneZeroDoor) {
  DoorDashLevel* doors = DoorLevel({3, 2}, {1, 1});
  EnemyController* bot = Bot(M::DoorDash, Vec3(0, 1, 0));
  EXPECT_EQ(bot->DoorLaneIndex, 0);
  const std::vector<Vec3> lane0 = DoorsOf(*doors->DoorLanes[0]);
  EXPECT_NE(std::find(lane0.begin(), lane0.end(), bot->_NextPoint), lane0.end());
  // The direction runs from the centre of mass at height 1 to the door at height 0, so it dips
  // slightly: for the door at (-3, 0, 10) it is about (-0.286, -0.095, 0.953).
  EXPECT_NEAR(Math::Magnitude(bot->moveDirection - Math::Normalized(bot->_NextPoint - Vec3(0, 1, 0))), 0,
              1e-5f);

  // A bot whose centre of mass is 4 or more from its object keeps the random first direction.
  EnemyController* far = Bot(M::DoorDash, Vec3(0, 5, 0));
  // The index stays at -1 because no lane was chosen: the centre of mass is 5 units from the
  // object, beyond the limit of 4.
  EXPECT_EQ(far->DoorLaneIndex, -1);
}

TEST_F(BotLanesTest, AfterTheFirstBotPassesALaneAWallSendsOthersToAnOpenDoor) {
  // The authored counts include 0 and counts above the number of doors; whatever the level makes
  // of them, at least one door must be open.
  struct Case {
    const char* name;
    int doors, authored;
  } cases[] = {
      {"three doors, an odd count opens one", 3, 7},
      {"five doors, count 0 opens one", 5, 0},
      {"two doors asked to open three", 2, 3},
      {"a lane of one door", 1, 4},
  };
  lm->DificultyPercentage = 0;  // the level's own choice is any door
  for (const Case& c : cases) {
    DoorDashLevel* doors = DoorLevel({c.doors}, {c.authored});
    const std::vector<int>& open = doors->OpenDoorLanes[0].LanesOpenDoorsIndexes;
    ASSERT_FALSE(open.empty()) << c.name;
    std::vector<Vec3> openPositions;
    for (int i : open) openPositions.push_back(doors->DoorLanes[0]->GetChild(i)->position());

    // Both bots start on the same spot and aim at lane 0; the first is carried through to open the
    // lane, and the second has to make use of that.
    EnemyController* first = Bot(M::DoorDash, Vec3(0, 1, 0));
    EnemyController* second = Bot(M::DoorDash, Vec3(0, 1, 0));
    ASSERT_EQ(second->DoorLaneIndex, 0) << c.name;
    EXPECT_FALSE(doors->LaneOpened[0]) << c.name;
    // The lane is at z = 10, so a centre of mass at 11 counts as having passed it.
    Body(first).COMP->SetPosition(Vec3(0, 1, 11));  // through the lane
    Frames(1);
    EXPECT_TRUE(doors->LaneOpened[0]) << c.name;
    EXPECT_EQ(first->DoorLaneIndex, 1) << c.name;
    EXPECT_TRUE(first->doorDashWallHit()) << c.name << ": runs straight on for a while";
    EXPECT_GT(first->moveDirection.z, 0.99f) << c.name;

    // The new target is drawn at random, so one good pick proves little: with one open door in
    // three, a blind choice would be right 20 times running about once in 3.5 billion.
    for (int k = 0; k < 20; ++k) {
      // The near face is at z = 0.5, half a unit ahead of the bot.
      SceneObject* wall = Box("Wall", Vec3(0, 1, 0.6f), Vec3(4, 4, 0.2f), Layers::kGround);
      Physics::SyncTransforms();
      Frames(1);
      EXPECT_TRUE(second->doorDashWallHit()) << c.name;
      // Switched off before it is destroyed, so that the wall cannot be hit again and restart the
      // wait.
      wall->SetActive(false);
      Destroy(wall);
      // 99 frames of 0.02 s come to 1.98 s, and the two that follow take it to 2.02 s, past the 2
      // s mark.
      Frames(99);
      EXPECT_TRUE(second->doorDashWallHit()) << c.name << ": 1.98 s after the wall";
      Frames(2);
      EXPECT_FALSE(second->doorDashWallHit()) << c.name << ": re-targeted 2 s after the wall";
      EXPECT_NE(std::find(openPositions.begin(), openPositions.end(), second->_NextPoint),
                openPositions.end())
          << c.name << ": a door known to open";
    }
    for (EnemyController* b : {first, second}) Destroy(b->gameObject());
    Destroy(doors->gameObject());
    // Bot adds each body to this list, so it is emptied or the next case would still hold the bots
    // destroyed here.
    gc->AllPlayers.clear();
    Frames(1);
  }
}

TEST_F(BotLanesTest, AClosedDoorHalfKnocksTheBotBack) {
  DoorLevel({3}, {1});
  // Only the first two names count as door halves. Door_Piece_3 is here to show that the match is
  // on the full name and not on its beginning.
  struct Case {
    const char* name;
    bool knocked;
  } cases[] = {{"Door_Piece_2", true}, {"Door_Piece_1", true}, {"Wall", false}, {"Door_Piece_3", false}};
  for (const Case& c : cases) {
    // At x = 40 the bot is far from the level's own doors, which stand between -3 and 3, so the
    // box is the only thing it can run into.
    EnemyController* bot = Bot(M::DoorDash, Vec3(40, 1, 30), 90);
    RigidBody* root = Body(bot).Velk_RBParts[0].get();
    SceneObject* wall = Box(c.name, Vec3(40, 1, 30.6f), Vec3(4, 4, 0.2f), Layers::kGround);
    Physics::SyncTransforms();
    Frames(1);
    EXPECT_EQ(Body(bot).isRagdoll, c.knocked) << c.name;
    EXPECT_LT(bot->moveDirection.z, 0) << c.name << ": turned back either way";
    // The knock shows up in the body's velocity after one more frame.
    Frames(1);
    const Vec3 v = root->velocity();
    // The push is an impulse of 50 against +z, so the speed depends on the mass: a body of mass 10
    // would leave at -5.
    EXPECT_NEAR(v.z, c.knocked ? -50.0f / root->mass : 0, 0.2f) << c.name;
    EXPECT_NEAR(v.x, 0, 0.2f) << c.name;
    Destroy(wall);
    Destroy(bot->gameObject());
    gc->AllPlayers.clear();
    Frames(1);
  }
}

TEST_F(BotLanesTest, GateBotPastTheLastLaneGoesStraightOnAtAWall) {
  GateLevel(2, 4);
  struct Case {
    // The level has two lanes, 0 and 1, so from index 2 on there is no lane left to run for.
    int lane;
    bool straightOn;
  } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}};
  for (const Case& c : cases) {
    EnemyController* bot = Bot(M::GateCrash, Vec3(40, 1, 30), 0);  // facing +x, at the wall
    bot->DoorLaneIndex = c.lane;
    bot->_NextPoint = Vec3(40, 1, 100);
    SceneObject* wall = Box("Wall", Vec3(40.6f, 1, 30), Vec3(0.2f, 4, 4), Layers::kGround);
    Physics::SyncTransforms();
    Frames(1);
    // atan2 gives -180 to 180 degrees, so a turn to 200 reads as -160; this is why turned back,
    // away from +x, means 90 and above or -90 and below.
    const float heading = std::atan2(bot->moveDirection.z, bot->moveDirection.x) * Math::kRad2Deg;
    if (c.straightOn)
      EXPECT_NEAR(heading, 90, 0.01f) << "lane " << c.lane;
    else
      EXPECT_TRUE(heading >= 90 || heading <= -90) << "lane " << c.lane << ": turned back, " << heading;
    EXPECT_TRUE(bot->doorDashWallHit());
    Destroy(wall);
    Destroy(bot->gameObject());
    Frames(1);
  }
}

TEST_F(BotLanesTest, GateBotRetreatsFromAGatePieceAndRetargetsASecondLater) {
  GateCrash* gates = GateLevel(2, 4);
  EnemyController* bot = Bot(M::GateCrash, Vec3(40, 1, 5), 90);
  bot->DoorLaneIndex = 1;
  bot->_NextPoint = Vec3(40, 1, 100);
  // The near face is at z = 9, 4 units ahead of the bot, much farther than the half unit at which
  // the walls of the other tests stand.
  SceneObject* piece = Box("Door_Piece_3", Vec3(40, 1, 9.5f), Vec3(4, 4, 1), Layers::kGround);
  Physics::SyncTransforms();
  Frames(1);
  EXPECT_NEAR(bot->moveDirection.z, -1, 1e-3f) << "straight back, heading 270";
  EXPECT_FALSE(bot->doorDashWallHit()) << "a gate retreat does not lock the heading";
  piece->SetActive(false);
  Destroy(piece);
  Frames(1);
  // Heading for the old target again, until the re-targeting picks a gate of lane 1.
  EXPECT_EQ(bot->_NextPoint, Vec3(40, 1, 100));
  // 50 frames are one second, counted on top of the frame already run since the piece went away.
  Frames(50);
  std::vector<Vec3> targets;
  // A gate bot aims 2 units beyond the gate, so for lane 1 at z = 20 the targets lie at z = 22.
  for (const Vec3& g : DoorsOf(*gates->DoorLanes[1])) targets.push_back(g + Vec3(0, 0, 2));
  EXPECT_NE(std::find(targets.begin(), targets.end(), bot->_NextPoint), targets.end());
}

TEST_F(BotLanesTest, RetargetingBeforeTheFirstLaneOnlyClearsTheLock) {
  GateLevel(2, 4);
  EnemyController* bot = Bot(M::GateCrash, Vec3(0, 1, 0));
  // A gate bot starts at -1, before the first lane, where a door bot begins with lane 0. There is
  // no lane to pick from at -1, so target and heading must come through unchanged.
  ASSERT_EQ(bot->DoorLaneIndex, -1);
  const Vec3 point = bot->_NextPoint;
  const Vec3 direction = bot->moveDirection;
  bot->GetAnotherGate();
  EXPECT_EQ(bot->_NextPoint, point);
  EXPECT_EQ(bot->moveDirection, direction);
}

TEST_F(BotLanesTest, GateTargetsPreferGatesByDifficulty) {
  GateCrash* gates = GateLevel(3, 6);
  // The preference turns round between the ends of the course: at difficulty 100 the bot favours
  // gates moving down in lanes 0 and 1 and up in the last, at 0 it favours up in lane 0 and down
  // in the last.
  struct Case {
    float difficulty;
    int lane;
    bool movingUp;  // what every target's gate does
  } cases[] = {{100, 0, false}, {100, 1, false}, {100, 2, true}, {0, 0, true}, {0, 2, false}};
  // One bot serves all cases, since difficulty and lane are set anew before each batch of draws.
  EnemyController* bot = Bot(M::GateCrash, Vec3(0, 1, 0));
  for (const Case& c : cases) {
    lm->DificultyPercentage = c.difficulty;
    bot->DoorLaneIndex = c.lane;
    // Ten re-draws miss the preferred half of the gates once in about two thousand targets.
    int preferred = 0;
    for (int i = 0; i < 50; ++i) {
      bot->GetAnotherGate();
      const Transform* lane = gates->DoorLanes[c.lane].get();
      int found = -1;
      // Gates stand 3 units apart, so at most one matches; its index then gives its direction,
      // even for up.
      for (size_t g = 0; g < lane->childCount(); ++g)
        if (lane->GetChild(g)->position() + Vec3(0, 0, 2) == bot->_NextPoint) found = static_cast<int>(g);
      ASSERT_GE(found, 0) << "2 units beyond a gate of lane " << c.lane;
      if ((found % 2 == 0) == c.movingUp) ++preferred;
    }
    // About 0.02 misses are expected in 50 draws, so two are allowed for chance, while a choice
    // without preference would land near 25 and fail.
    EXPECT_GE(preferred, 48) << "D " << c.difficulty << " lane " << c.lane;
  }
  // Past the last lane: the end point, straight ahead at the finish line's depth.
  bot->DoorLaneIndex = 3;
  bot->GetAnotherGate();
  // x and y are those of the bot's centre of mass and z is the finish line's, so the bot runs
  // straight ahead and not towards the line's middle.
  EXPECT_EQ(bot->_NextPoint, Vec3(0, 1, 60));
}

}  // namespace
}  // namespace wobble
