// Characters ride what moves under them: a floor sliding along, a disc turning, a see-saw tipping, and
// walk on over a narrow gap between two tiles.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "game_fixture.hpp"

#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joints.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {
namespace {

constexpr float kRideSeconds = 3;

class RidingTest : public GameTest {
 protected:
  static SceneObject& Slab(const char* name, const Vec3& at, const Vec3& size) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(Layers::kGround);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->size = size;
    return *o;
  }
  static VelkController& Spawn(const char* key, const Vec3& at) {
    return *FromTemplate(key, at).GetComponent<VelkController>();
  }
  static Vec3 Flat(const Vec3& v) { return Vec3(v.x, 0, v.z); }

  struct Ride {
    double carried = 0;  // the share of the surface's travel under him that the rider went along with
    int balancedFrames = 0;
  };

  // Runs the frames of the ride, moving the surface by its transform before each one as the movers do.
  // The surface's travel is what its velocity under the rider adds up to; a walking bot's own travel is
  // along z, so only x is compared for him.
  Ride RideOn(VelkController& rider, const std::function<void(float dt)>& move,
              const std::function<Vec3(const Vec3& at)>& surfaceVelocity, float seconds) {
    const Vec3 keep = rider.useControls ? Vec3(1, 0, 1) : Vec3(1, 0, 0);
    const Vec3 start = rider.COMP->position();
    Vec3 travel(0);
    Ride ride;
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      travel += surfaceVelocity(rider.COMP->position()) * (1 / 60.0f);
      move(1 / 60.0f);
      Frames(1);
      ride.balancedFrames += rider.balanced;
    }
    const Vec3 went = (rider.COMP->position() - start) * keep;
    travel *= keep;
    ride.carried = glm::dot(went, travel) / glm::dot(travel, travel);
    return ride;
  }
  // The ride on a disc turning at 30 degrees/s about world up through its centre at the origin.
  Ride RideTurning(VelkController& rider, SceneObject& disc, float seconds) {
    const Vec3 spin(0, 30 * Math::kDeg2Rad, 0);
    return RideOn(
        rider,
        [&](float dt) {
          disc.transform().SetRotation(disc.transform().rotation() * Math::Euler(0, 30 * dt, 0));
        },
        [&](const Vec3& at) { return glm::cross(spin, Flat(at)); }, seconds);
  }
};

struct RideCase {
  const char* name;
  const char* rider;  // "Player" stands still; "Bot" walks ahead
  friend void PrintTo(const RideCase& c, std::ostream* os) { *os << c.name; }
};

class MovingFloorTest : public RidingTest, public ::testing::WithParamInterface<RideCase> {};

// A floor at 2 units/s along x for 3 s: the rider goes its 6 units along x, whatever he does along z.
TEST_P(MovingFloorTest, CarriesItsRiderAlongWithIt) {
  const RideCase& c = GetParam();
  SceneObject& floor = Slab("Floor", Vec3(0, -0.5f, 0), Vec3(60, 1, 60));
  VelkController& rider = Spawn(c.rider, Vec3(0, 0, -10));
  if (!rider.useControls) rider.EnemyInput = Vec2(0, 1);
  Frames(60);  // standing, or walking, before the floor moves
  ASSERT_TRUE(rider.balanced);
  const float z0 = rider.COMP->position().z;
  const Ride ride = RideOn(
      rider,
      [&](float dt) { floor.transform().SetPosition(floor.transform().position() + Vec3(2 * dt, 0, 0)); },
      [](const Vec3&) { return Vec3(2, 0, 0); }, kRideSeconds);
  EXPECT_NEAR(ride.carried, 1, 0.05) << "within 5 % of the floor's travel";
  EXPECT_GE(ride.balancedFrames, 0.95 * kRideSeconds * 60);
  if (!rider.useControls) {
    EXPECT_GT(rider.COMP->position().z - z0, 10) << "the bot walked on";
  }
}

// A disc turning at 30 degrees/s about its centre: a rider 4 units out goes round with it. A walking bot
// rides for half the time, before he walks off the edge.
TEST_P(MovingFloorTest, TurningDiscTakesItsRiderRound) {
  const RideCase& c = GetParam();
  SceneObject& disc = Slab("Disc", Vec3(0, -0.5f, 0), Vec3(60, 1, 60));
  VelkController& rider = Spawn(c.rider, Vec3(4, 0, 0));
  const float seconds = rider.useControls ? kRideSeconds : kRideSeconds / 2;
  Frames(60);
  ASSERT_TRUE(rider.balanced);
  if (!rider.useControls) rider.EnemyInput = Vec2(0, 1);
  const Ride ride = RideTurning(rider, disc, seconds);
  // Walking outwards, the bot meets an ever faster surface (5 units/s more each second), and his body's
  // drag on the disc lags it by about a tenth.
  EXPECT_NEAR(ride.carried, 1, rider.useControls ? 0.05 : 0.2) << "of the disc's travel under him";
  EXPECT_GE(ride.balancedFrames, 0.95 * seconds * 60);
}

// The rounds' spinning platforms are kinematic bodies turned through their transform. A player standing
// on one goes round with it, and his body turns with it too instead of twisting on his feet: after a
// quarter turn of the platform he faces a quarter turn further round.
TEST_F(RidingTest, StandingPlayerTurnsWithAKinematicPlatform) {
  SceneObject& disc = Slab("Spinner", Vec3(0, -0.5f, 0), Vec3(30, 1, 30));
  disc.AddComponent<RigidBody>()->isKinematic = true;
  VelkController& rider = Spawn("Player", Vec3(4, 0, 0));
  Frames(60);
  ASSERT_TRUE(rider.balanced);
  auto heading = [&rider] {
    const Vec3 f = rider.Root->transform().forward();
    return std::atan2(f.x, f.z) * Math::kRad2Deg;
  };
  const float from = heading();
  const Ride ride = RideTurning(rider, disc, kRideSeconds);
  EXPECT_NEAR(heading() - from, 90, 5) << "turned with the platform";
  EXPECT_NEAR(ride.carried, 1, 0.1) << "of the platform's travel under him";
  EXPECT_GE(ride.balancedFrames, 0.95 * kRideSeconds * 60);
}

INSTANTIATE_TEST_SUITE_P(Riders, MovingFloorTest,
                         ::testing::Values(RideCase{"PlayerStanding", "Player"},
                                           RideCase{"BotWalking", "Bot"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A see-saw board on a hinge that the rider's own weight tips by up to 20 degrees: he rides the tilt down and
// stays up on his feet.
TEST_F(RidingTest, SeeSawTipsUnderItsRiderWhoStaysBalanced) {
  SceneObject& board = Slab("SeeSaw", Vec3(0, 2, 0), Vec3(20, 1, 6));
  auto* body = board.AddComponent<RigidBody>();
  body->mass = 200;
  body->useGravity = false;
  // A hinge about z through the middle: every other motion locked.
  auto* hinge = board.AddComponent<ConfigurableJoint>();
  hinge->axis = Vec3(0, 0, 1);
  hinge->xMotion = hinge->yMotion = hinge->zMotion = ConfigurableJointMotion::Locked;
  hinge->angularYMotion = hinge->angularZMotion = ConfigurableJointMotion::Locked;
  hinge->angularXMotion = ConfigurableJointMotion::Limited;  // 20 degrees either way, as the rounds' see-saws
  hinge->lowAngularXLimit = -20;
  hinge->highAngularXLimit = 20;
  Slab("Ground", Vec3(0, -5, 0), Vec3(60, 1, 60));
  VelkController& rider = Spawn("Player", Vec3(6, 2.5f, 0));
  Frames(20);  // down on the board
  // Where he stands on it: his feet (his upright body leans against the tilting board).
  auto feet = [&rider] {
    return (rider.RightFoot->transform().position() + rider.LeftFoot->transform().position()) * 0.5f;
  };
  Transform& t = board.transform();
  const Vec3 onBoard = t.InverseTransformPoint(feet());
  const Vec3 start = feet();
  // The board tips over the first 1.5 s, then rests on its stop with him on it.
  const Ride tipping = RideOn(
      rider, [](float) {}, [](const Vec3&) { return Vec3(0); }, kRideSeconds / 2);
  EXPECT_GT(std::abs(t.rotation().z), 0.1f) << "his weight tipped the board";
  // As on the other floors: how much of the way the board's spot under him went, he went too.
  const Vec3 travel = t.TransformPoint(onBoard) - start;
  ASSERT_GT(glm::length(travel), 1);
  EXPECT_NEAR(glm::dot(feet() - start, travel) / glm::dot(travel, travel), 1, 0.05);
  const Ride resting = RideOn(
      rider, [](float) {}, [](const Vec3&) { return Vec3(0); }, kRideSeconds / 2);
  EXPECT_GE(tipping.balancedFrames + resting.balancedFrames, 0.95 * kRideSeconds * 60);
}

// Feet on two tiles 6 cm apart and nothing under the hips: a walking bot is on the ground, not in the air.
TEST_F(RidingTest, NarrowGapUnderTheHipsIsNoFall) {
  Slab("Left", Vec3(-5.03f, -0.5f, 0), Vec3(10, 1, 60));
  Slab("Right", Vec3(5.03f, -0.5f, 0), Vec3(10, 1, 60));
  VelkController& bot = Spawn("Bot", Vec3(0, 0, -20));
  bot.moveSpeed = 11;
  Frames(30);
  bot.EnemyInput = Vec2(0, 1);
  const float z0 = bot.COMP->position().z;
  int air = 0;
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    air += bot.inAir;
  }
  EXPECT_LE(air, 6) << "frames read as in the air";
  EXPECT_GT(bot.COMP->position().z - z0, 10) << "the bot walks on over the gap";
}

}  // namespace
}  // namespace wobble
