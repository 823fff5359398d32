// The door and gate rounds: the door choice, the lane targets the bots get, and the two templates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "game_fixture.hpp"

#include "core/layers.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "levels/door_dash_level.hpp"
#include "levels/gate_crash.hpp"
#include "levels/movers.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/template_loader.hpp"

namespace wobble {
namespace {

// Builds small door and gate lanes by hand, with spacings the tests divide by to get from a target
// point back to a door or gate index.
class DoorRoundsTest : public GameTest {
 protected:
  // A fixed seed, since the tests below judge random choices by counting hundreds of draws.
  DoorRoundsTest() { randomSeed = 4242; }
  void SetUp() override {
    GameTest::SetUp();
    // The levels under test read the difficulty from the LevelManager's instance, so one has to
    // exist before any of them is asked for a target.
    lm = &StartedLevelManager();
  }

  // A lane at depth z with `doors` doors 4 units apart, each with two kinematic halves on the geometry layer.
  static Transform* DoorLane(Transform* parent, float z, int doors) {
    SceneObject* lane = SceneObject::Create("Lane", parent);
    lane->transform().SetLocalPosition({0, 0, z});
    for (int d = 0; d < doors; ++d) {
      SceneObject* door = SceneObject::Create("Door", &lane->transform());
      // Door d stands at x = 4d, so a target at x = 12 means door 3.
      door->transform().SetLocalPosition({4.0f * d, 0, 0});
      for (const char* name : {"Door_Piece_1", "Door_Piece_2"}) {
        SceneObject* half = SceneObject::Create(name, &door->transform());
        // The geometry layer and a kinematic body together make a shut half. Opening changes both,
        // and IsOpen looks for that.
        half->SetLayer(Layers::kGround);
        half->AddComponent<RigidBody>()->isKinematic = true;
      }
    }
    return &lane->transform();
  }

  // A gate lane: one gate per entry, moving up when the entry is true, 3 units apart.
  static Transform* GateLane(Transform* parent, float z, std::initializer_list<bool> movingUp) {
    SceneObject* lane = SceneObject::Create("Lane", parent);
    lane->transform().SetLocalPosition({0, 0, z});
    float x = 0;
    for (bool up : movingUp) {
      SceneObject* gate = SceneObject::Create("Gate", &lane->transform());
      // Gates stand at x = 0, 3, 6 and so on, so the index is x / 3.
      gate->transform().SetLocalPosition({x, 0, 0});
      gate->AddComponent<SlidingDoor>()->isMoveUp = up;
      x += 3;
    }
    return &lane->transform();
  }

  // A door is open when each half is free to move, on the default layer and tagged as grabbable:
  // one half that fails any of the three makes it shut. Each child must have a RigidBody.
  static bool IsOpen(const Transform& door) {
    for (size_t i = 0; i < door.childCount(); ++i) {
      const SceneObject* half = door.GetChild(i)->gameObject();
      if (half->GetComponent<RigidBody>()->isKinematic || half->layer() != Layers::kDefault ||
          half->tag() != "CanBeGrabbed")
        return false;
    }
    return true;
  }

  // Tests set DificultyPercentage through this to steer which targets the levels prefer.
  LevelManager* lm = nullptr;
};

// ---------------------------------------------------------------- the door choice

TEST_F(DoorRoundsTest, DoorChoiceDrawsDistinctDoorsNeverMoreThanTheLaneHas) {
  struct Case {
    // The number set for the lane, which counts only from 2 to 4. Anything else means one door,
    // and the lane's own door count caps the result.
    int doors, authored;
    size_t expected;
  };
  const Case cases[] = {
      {5, 0, 1},  // not 2..4: one door
      {5, 7, 1},  //
      {5, 1, 1},  //
      {6, 3, 3},  //
      {7, 4, 4},  //
      {3, 3, 3},  // every door of the lane
      {2, 3, 2},  // more asked than there are: both, no endless re-draw
      {1, 4, 1},  //
      {0, 2, 0},  // an empty lane is skipped
  };
  for (const Case& c : cases) {
    // Repeated because the choice is random: one draw with no duplicate would prove little.
    for (int draw = 0; draw < 200; ++draw) {
      const std::vector<int> open = DoorDashLevel::DrawOpenDoors(c.doors, c.authored);
      ASSERT_EQ(open.size(), c.expected) << c.doors << " doors, " << c.authored << " asked";
      // A set drops duplicates, so equal sizes mean that no door was drawn twice.
      const std::set<int> distinct(open.begin(), open.end());
      ASSERT_EQ(distinct.size(), open.size()) << c.doors << " doors, " << c.authored << " asked";
      for (int i : open) ASSERT_TRUE(i >= 0 && i < c.doors);
    }
  }
}

TEST_F(DoorRoundsTest, EveryDoorOfAnOddLaneGetsDrawn) {
  std::set<int> seen;
  // Two of five doors are opened per draw, so a fair draw passes over a given door with a chance
  // of 3/5. Over 300 draws that is practically nil, and a missing index means the range is cut
  // short, at its end for instance.
  for (int draw = 0; draw < 300; ++draw)
    for (int i : DoorDashLevel::DrawOpenDoors(5, 2)) seen.insert(i);
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4}));
}

TEST_F(DoorRoundsTest, StartOpensTheDrawnDoorsOfEachLaneAndLeavesTheOthersSolid) {
  SceneObject* root = SceneObject::Create("DoorLevel");
  // Activation has to wait until the lanes and their counts are filled in, as the level draws its
  // doors from them.
  root->SetActive(false);
  auto* level = root->AddComponent<DoorDashLevel>();
  const int doors[] = {5, 3, 2, 1, 4};  // a fifth lane is beyond the round's limit
  // Against the doors above: 3 of 5 opens three, 7 is outside 2 to 4 and opens one, 3 of 2 is
  // capped at two, and 2 of 1 at one. The fifth pair is dropped with its lane.
  const int asked[] = {3, 7, 3, 2, 2};
  for (int i = 0; i < 5; ++i) {
    level->DoorLanes.emplace_back(DoorLane(&root->transform(), 10.0f + 10 * i, doors[i]));
    level->NumberOfOpenDorrsPerLane.push_back(asked[i]);
  }
  root->SetActive(true);
  Frames(1);

  EXPECT_EQ(DoorDashLevel::Instance(), level);
  ASSERT_EQ(level->DoorLanes.size(), 4u) << "lanes past the fourth are dropped";
  EXPECT_TRUE(Logger::CapturedContains("only the first 4"));
  const size_t expected[] = {3, 1, 2, 1};
  for (size_t lane = 0; lane < 4; ++lane) {
    // OpenDoorLanes runs parallel to DoorLanes: the same index names the same lane in both.
    const std::vector<int>& open = level->OpenDoorLanes[lane].LanesOpenDoorsIndexes;
    EXPECT_EQ(open.size(), expected[lane]) << "lane " << lane;
    const Transform& t = *level->DoorLanes[lane];
    for (size_t d = 0; d < t.childCount(); ++d) {
      const bool drawn = std::find(open.begin(), open.end(), static_cast<int>(d)) != open.end();
      // Checked both ways: a drawn door that stayed shut fails, and so does an opened door that is
      // not on the list.
      EXPECT_EQ(IsOpen(*t.GetChild(d)), drawn) << "lane " << lane << " door " << d;
      // IsOpen is false as soon as one condition fails, so a half-opened door would pass above.
      // Layer and body are therefore checked directly for a door that was not drawn.
      if (!drawn) {
        const SceneObject* half = t.GetChild(d)->GetChild(0)->gameObject();
        EXPECT_TRUE(half->GetComponent<RigidBody>()->isKinematic);
        EXPECT_EQ(half->layer(), Layers::kGround);
      }
    }
  }
}

// ---------------------------------------------------------------- lane targets

TEST_F(DoorRoundsTest, DoorTargetsAreOpenDoorsAtFullDifficultyAndAnyDoorAtNone) {
  SceneObject* root = SceneObject::Create("DoorLevel");
  root->SetActive(false);
  auto* level = root->AddComponent<DoorDashLevel>();
  level->DoorLanes.emplace_back(DoorLane(&root->transform(), 20, 5));
  SceneObject* line = SceneObject::Create("FinalLine", &root->transform());
  line->transform().SetLocalPosition({0, 0, 60});
  level->FinalLine = &line->transform();
  root->SetActive(true);
  // Activation has already made the lane's entry, as no frame runs in between. Fixed indexes
  // replace its random draw, so that the expected set is known.
  level->OpenDoorLanes[0].LanesOpenDoorsIndexes = {1, 3};

  // Turns a target back into a door index and checks on the way that it lies on the lane's depth
  // and exactly at a door, not between two.
  auto doorAt = [&](const Vec3& p) {
    const float index = p.x / 4;
    EXPECT_FLOAT_EQ(p.z, 20);
    EXPECT_FLOAT_EQ(index, std::round(index)) << "exactly at a door";
    return static_cast<int>(index);
  };
  for (float difficulty : {100.0f, 0.0f}) {
    lm->DificultyPercentage = difficulty;
    std::set<int> seen;
    for (int i = 0; i < 300; ++i) seen.insert(doorAt(level->GetNextTargetPoint(0)));
    // At full difficulty the bots go for the open doors alone. At none they pick among all five,
    // open ones included, so the set is the whole lane and not just the shut doors.
    const std::set<int> expected = difficulty == 100 ? std::set<int>{1, 3} : std::set<int>{0, 1, 2, 3, 4};
    EXPECT_EQ(seen, expected) << "difficulty " << difficulty;
  }

  // With one lane, index 1 is already past the end, so the target lies 1 unit behind the finish
  // line (60 + 1) at a whole x offset.
  std::set<int> offsets;
  for (int i = 0; i < 300; ++i) {
    const Vec3 p = level->GetNextTargetPoint(1);  // past the last lane
    EXPECT_FLOAT_EQ(p.z, 61);
    EXPECT_FLOAT_EQ(p.x, std::round(p.x));
    offsets.insert(static_cast<int>(p.x));
  }
  // The set is sorted, so its ends are the extremes: both -5 and 5 must turn up. With eleven
  // possible offsets, 300 draws practically cannot miss either.
  EXPECT_EQ(*offsets.begin(), -5);
  EXPECT_EQ(*offsets.rbegin(), 5);
}

TEST_F(DoorRoundsTest, GateTargetsPreferGatesByDirectionWithTheLastLaneReversed) {
  struct Case {
    float difficulty;
    int lane;
    // The direction preferred for this lane and difficulty. It flips with the difficulty and flips
    // again for the last lane, so the four cases cover each combination.
    bool wantUp;
  };
  // Lane 0 of two, and the last one, at full difficulty and at none.
  const Case cases[] = {{100, 0, false}, {100, 1, true}, {0, 0, true}, {0, 1, false}};
  for (const Case& c : cases) {
    SceneObject* root = SceneObject::Create("GateLevel");
    root->SetActive(false);
    auto* level = root->AddComponent<GateCrash>();
    // The lane under test holds one gate of the wanted direction among three of the other: the preference
    // must find it (ten re-draws miss it about once in twenty-four).
    const bool w = c.wantUp;
    // The wanted gate is the second one, at x = 3. Both lanes are built alike, so a mix-up between
    // them shows in the depth check.
    for (int lane = 0; lane < 2; ++lane)
      level->DoorLanes.emplace_back(GateLane(&root->transform(), 20.0f + 20 * lane, {!w, w, !w, !w}));
    SceneObject* line = SceneObject::Create("FinalLine", &root->transform());
    line->transform().SetLocalPosition({0, 0, 60});
    level->FinalLine = &line->transform();
    root->SetActive(true);
    EXPECT_EQ(GateCrash::Instance(), level);

    lm->DificultyPercentage = c.difficulty;
    const Transform& lane = *level->DoorLanes[c.lane];
    int wanted = 0;
    for (int i = 0; i < 200; ++i) {
      const Vec3 p = level->GetNextTargetPoint(c.lane);
      // Rounded, so that a small float error in x cannot push the index down to the gate before.
      const int index = static_cast<int>(std::round(p.x / 3));
      ASSERT_TRUE(index >= 0 && index < 4);
      EXPECT_FLOAT_EQ(p.z, lane.position().z + 2) << "2 units beyond the gate";
      // The comparison adds 1 for a gate of the wanted direction and 0 for any other.
      wanted += lane.GetChild(index)->gameObject()->GetComponent<SlidingDoor>()->isMoveUp == w;
    }
    // Without the preference a quarter of the draws would find it.
    EXPECT_GE(wanted, 180) << "difficulty " << c.difficulty << ", lane " << c.lane;
    // Two lanes make index 2 the first one past the end, which aims behind the finish line as in
    // the door level.
    const Vec3 past = level->GetNextTargetPoint(2);
    EXPECT_FLOAT_EQ(past.z, 61);
    EXPECT_LE(std::abs(past.x), 5);
    // Removed at once, so that the next case's level can become the instance, which is checked on
    // each pass.
    DestroyImmediate(root);
  }
}

// ---------------------------------------------------------------- the templates

TEST_F(DoorRoundsTest, DoorDashTemplateHasTwentySpawnsAFinishLineAndClosedDoorLanes) {
  std::shared_ptr<Template> t = Templates::LoadNow("DoorDash-Level");
  ASSERT_TRUE(t) << Logger::Captured().size();
  // The prototype is read without making a copy, so the doors are seen as the template sets them,
  // before any start opens some.
  const SceneObject& root = t->prototype();
  const Level* level = root.GetComponent<Level>();
  const DoorDashLevel* doors = root.GetComponent<DoorDashLevel>();
  ASSERT_TRUE(level && doors);
  EXPECT_EQ(level->_Type, MovementType::DoorDash);
  EXPECT_EQ(level->_QualificationSeats, 10);
  EXPECT_EQ(level->_NormalQualificationSeats, 10);
  EXPECT_TRUE(level->_CanResetPlayers);
  ASSERT_EQ(level->LevelEnemySpawnPoints.size(), 20u);
  // Keyed by x and z alone: two spawns on the same ground spot collapse into one entry even when
  // their heights differ.
  std::set<std::pair<float, float>> spots;
  for (const auto& s : level->LevelEnemySpawnPoints) {
    ASSERT_TRUE(s);
    spots.insert({s->position().x, s->position().z});
  }
  EXPECT_EQ(spots.size(), 20u) << "distinct spawn points";
  ASSERT_TRUE(doors->FinalLine);
  const float finish = doors->FinalLine->position().z;
  EXPECT_TRUE(finish >= 60 && finish <= 120) << finish;

  ASSERT_GE(doors->DoorLanes.size(), 1u);
  ASSERT_LE(doors->DoorLanes.size(), static_cast<size_t>(DoorDashLevel::kMaxLanes));
  // Each lane must lie strictly beyond the one before, and the first beyond z = 0. Targets are
  // asked for by lane index, so list order has to match course order.
  float z = 0;
  for (size_t i = 0; i < doors->DoorLanes.size(); ++i) {
    const Transform& lane = *doors->DoorLanes[i];
    EXPECT_GT(lane.position().z, z) << "lanes in course order";
    EXPECT_LT(lane.position().z, finish);
    z = lane.position().z;
    // Stops the test before the next check would index past the end of the list.
    ASSERT_LT(i, doors->NumberOfOpenDorrsPerLane.size());
    // OpenCount gives the number of doors that will really be asked for, and a lane must have at
    // least that many, so that the cap never has to step in.
    EXPECT_LE(DoorDashLevel::OpenCount(doors->NumberOfOpenDorrsPerLane[i]),
              static_cast<int>(lane.childCount()));
    for (size_t d = 0; d < lane.childCount(); ++d) {
      const Transform& door = *lane.GetChild(d);
      ASSERT_EQ(door.childCount(), 2u);
      for (size_t k = 0; k < 2; ++k) {
        const SceneObject* half = door.GetChild(k)->gameObject();
        EXPECT_EQ(half->name(), k == 0 ? "Door_Piece_1" : "Door_Piece_2");
        EXPECT_EQ(half->layer(), Layers::kGround);
        ASSERT_TRUE(half->GetComponent<RigidBody>());
        EXPECT_TRUE(half->GetComponent<RigidBody>()->isKinematic);
      }
    }
  }
  const SceneObject* fly = level->CamMovementObject.get();
  // The parent matters as much as the object: it is what the camera's flight turns around.
  ASSERT_TRUE(fly && fly->parent());
  const auto* orbit = fly->GetComponent<RotateAroundParent>();
  ASSERT_TRUE(orbit);
  EXPECT_TRUE(orbit->destroyAfterLoop);
}

TEST_F(DoorRoundsTest, GateCrashTemplateHasTwentySpawnsAFinishLineAndSlidingGates) {
  std::shared_ptr<Template> t = Templates::LoadNow("Gate_Crash");
  ASSERT_TRUE(t);
  const SceneObject& root = t->prototype();
  const Level* level = root.GetComponent<Level>();
  const GateCrash* gates = root.GetComponent<GateCrash>();
  ASSERT_TRUE(level && gates);
  EXPECT_EQ(level->_Type, MovementType::GateCrash);
  EXPECT_EQ(level->_QualificationSeats, 10);
  ASSERT_EQ(level->LevelEnemySpawnPoints.size(), 20u);
  for (const auto& s : level->LevelEnemySpawnPoints) EXPECT_TRUE(s);
  ASSERT_TRUE(gates->FinalLine);
  // The last lane's preference is reversed, so a course needs a second lane for the ordinary rule
  // to apply at all.
  ASSERT_GE(gates->DoorLanes.size(), 2u);
  for (const auto& lane : gates->DoorLanes) {
    ASSERT_TRUE(lane);
    ASSERT_GE(lane->childCount(), 2u);
    for (size_t g = 0; g < lane->childCount(); ++g) {
      const Transform& gate = *lane->GetChild(g);
      const auto* slide = gate.gameObject()->GetComponent<SlidingDoor>();
      ASSERT_TRUE(slide);
      // The gate needs a real range to slide in: equal or swapped limits would leave it none.
      EXPECT_LT(slide->minY, slide->maxY);
      const SceneObject* piece = gate.GetChild(0)->gameObject();
      // Searching back from position 0 can match only at the very start, so this is a prefix test:
      // any number may follow.
      EXPECT_EQ(piece->name().rfind("Door_Piece_", 0), 0u) << piece->name();
      EXPECT_EQ(piece->layer(), Layers::kGround);
    }
  }
  const SceneObject* fly = level->CamMovementObject.get();
  ASSERT_TRUE(fly && fly->GetComponent<RotateAroundParent>());
}

}  // namespace
}  // namespace wobble
