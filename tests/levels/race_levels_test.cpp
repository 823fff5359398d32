// The see-saw boards of the tilting race and the slime of the climb: the feet's torques of one physics
// step add up and are applied once, a board never tilts past 20 degrees, and the slime rises by its fixed
// amount per frame only while the round runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game_fixture.hpp"

#include "core/layers.hpp"
#include "levels/race_levels.hpp"
#include "levels/seesaw_platform.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joints.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene/scene_object.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

constexpr float kStep = 0.02f;  // one frame, one physics step

class SeeSawBoardTest : public GameTest {
 protected:
  // A board as the templates author it: 270 degrees about x and turned round, so that its up axis (the
  // hinge, along the course) is +z; 12 wide, 14 long, hinged through its middle.
  SeeSawPlatform& Board() {
    board = SceneObject::Create("SeeSaw");
    board->SetTag("SeeSawPlatform");
    board->SetLayer(Layers::kGround);
    board->transform().SetPosition(Vec3(0, 3, 0));
    board->transform().SetRotation(Math::Euler(270, 180, 0));
    board->AddComponent<BoxCollider>()->size = Vec3(12, 14, 0.5f);
    auto* rb = board->AddComponent<RigidBody>();
    rb->mass = 200;
    rb->useGravity = false;
    auto* hinge = board->AddComponent<ConfigurableJoint>();
    hinge->axis = Vec3(0, 1, 0);
    hinge->angularYMotion = hinge->angularZMotion = ConfigurableJointMotion::Locked;
    return *board->AddComponent<SeeSawPlatform>();
  }
  // How far the board's left end (-x) has gone down: positive when it tips to the left.
  float LeftDown() const {
    const Vec3 right = board->transform().rotation() * Vec3(1, 0, 0);
    return right.y * (board->transform().right().x < 0 ? -1.0f : 1.0f);
  }
  SceneObject* board = nullptr;
};

TEST_F(SeeSawBoardTest, FeetTipItTowardTheirSideAndOppositeFeetCancelInOneStep) {
  SeeSawPlatform& seesaw = Board();
  Frames(2);
  // One foot 6 units left of the middle, every physics step for half a second.
  for (int i = 0; i < 30; ++i) {
    seesaw.FootResting(Vec3(-6, 3.3f, 0));
    seesaw.FootResting(Vec3(-6, 3.3f, 1));
    EXPECT_FLOAT_EQ(seesaw.Speed, 2 * 160) << "two feet at 6 of 15 units add up";
    Frames(1, kStep);
    EXPECT_EQ(seesaw.Speed, 0) << "applied by the physics step and cleared";
  }
  // 320 N m on a board of inertia 200 (12^2 + 0.5^2) / 12 about its hinge for 0.6 s: 0.024 rad down on the
  // left; a sum applied twice, or per foot and again as the sum, would go twice as far.
  EXPECT_NEAR(LeftDown(), 0.024f, 0.004f) << "the left end went down";

  // Two characters as far out on either side: nothing turns it in that step.
  const Quat before = board->transform().rotation();
  board->GetComponent<RigidBody>()->SetAngularVelocity(Vec3(0));
  for (int i = 0; i < 30; ++i) {
    seesaw.FootResting(Vec3(-4, 3.3f, 0));
    seesaw.FootResting(Vec3(4, 3.3f, 0));
    seesaw.FootResting(Vec3(0, 3.3f, 0));  // right above the middle: no torque
    EXPECT_FLOAT_EQ(seesaw.Speed, 0);
    Frames(1, kStep);
  }
  EXPECT_LT(Math::Angle(before, board->transform().rotation()), 0.5f);
}

TEST_F(SeeSawBoardTest, NeverTiltsMoreThanTwentyDegreesEitherWay) {
  SeeSawPlatform& seesaw = Board();
  Frames(2);
  for (float side : {-14.0f, 14.0f}) {
    float most = 0;
    for (int i = 0; i < 180; ++i) {
      seesaw.FootResting(Vec3(side, 3.3f, 0));
      Frames(1);
      const Vec3 e = board->transform().localEulerAngles();
      EXPECT_GE(e.x, 230 - 0.01f);
      EXPECT_LE(e.x, 290 + 0.01f);
      most = std::max(most, std::abs(std::asin(std::clamp(LeftDown(), -1.0f, 1.0f))) * Math::kRad2Deg);
    }
    EXPECT_GT(most, 15) << "pushed hard it reaches the stop";
    EXPECT_LT(most, 20.5f) << "and goes no further";
  }
}

struct WaterCase {
  const char* name;
  bool started, complete, over;
  float risen;  // after 30 frames
  friend void PrintTo(const WaterCase& c, std::ostream* os) { *os << c.name; }
};

class WaterRisingTest : public GameTest, public ::testing::WithParamInterface<WaterCase> {};

// The slime's parent is turned so that its z points up, as in the climb.
TEST_P(WaterRisingTest, RisesByItsAmountPerFrameOnlyWhileTheRoundRuns) {
  const WaterCase& c = GetParam();
  GameController& gc = IdleRound(c.started);
  gc.IsGameComplete = c.complete;
  gc.IsGameOver = c.over;
  SceneObject* pivot = SceneObject::Create("WaterPivot");
  pivot->transform().SetRotation(Math::Euler(270, 0, 0));
  SceneObject* water = SceneObject::Create("water");
  water->transform().SetParent(&pivot->transform(), false);
  water->AddComponent<WaterRising>();
  const float y0 = water->transform().position().y;
  Frames(30);
  EXPECT_NEAR(water->transform().localPosition().z, c.risen, 1e-4f);
  EXPECT_NEAR(water->transform().position().y - y0, c.risen, 1e-4f) << "straight up";
  // At 30 frames a second the same 30 frames take a second: 0.15 units.
  Frames(30, 1 / 30.0f);
  EXPECT_NEAR(water->transform().localPosition().z, 2 * c.risen, 1e-4f) << "per frame, not per second";
}

INSTANTIATE_TEST_SUITE_P(Rounds, WaterRisingTest,
                         ::testing::Values(WaterCase{"Running", true, false, false, 0.15f},
                                           WaterCase{"NotStarted", false, false, false, 0},
                                           WaterCase{"Won", true, true, false, 0},
                                           WaterCase{"Lost", true, false, true, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
