// The rolling hazards on small scenes built here: a log pushed along the fruit chute, a ball driven down
// the course while it touches the ground, and both gone at a death collider. The hazards' header and the
// log's share this file on purpose: the Log component and the logging namespace once clashed.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/layers.hpp"
#include "game_fixture.hpp"

#include "levels/rolling.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {
namespace {

constexpr float kLogMass = 2;    // a chute push of 200 N gives 2 m/s per fixed step
constexpr float kBallMass = 30;  // a ground impulse of 300 N s gives 10 m/s

void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class RollingTest : public GameTest {
 protected:
  RollingTest() { frameSeconds = 0.02f; }  // one fixed step a frame

  static SceneObject* Block(const char* tag, const Vec3& at, const Vec3& size) {
    SceneObject* o = SceneObject::Create(tag);
    o->SetTag(tag);
    o->SetLayer(Layers::kGround);
    o->transform().SetPosition(at);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
  }

  // The chute's push direction is the forward of the chute's direction marker, turned by these angles.
  static void Chute(const Vec3& eulerDegrees) {
    SceneObject* o = SceneObject::Create("FruitChute");
    SceneObject* marker = SceneObject::Create("LogForceDirection", &o->transform());
    marker->transform().SetRotation(Math::Euler(eulerDegrees));
    o->AddComponent<FruitChute>()->LogForceDirectionTrans = &marker->transform();
  }

  // An inactive object on the obstacle layer with a body of this mass: the test adds the collider and the
  // hazard, then wakes it.
  static SceneObject* Body(const char* name, const Vec3& at, float mass, bool gravity) {
    SceneObject* o = SceneObject::Create(name);
    o->SetActive(false);
    o->SetLayer(Layers::kObstacles);
    o->transform().SetPosition(at);
    auto* rb = o->AddComponent<RigidBody>();
    rb->mass = mass;
    rb->useGravity = gravity;
    return o;
  }

  // A log lying across the course (its long axis x), floating free of gravity.
  static RigidBody* MakeLog(const Vec3& at, const Vec3& velocity = Vec3(0)) {
    SceneObject* o = Body("Log", at, kLogMass, false);
    auto* shape = o->AddComponent<CapsuleCollider>();
    shape->radius = 0.4f;
    shape->height = 3;
    shape->direction = 0;
    o->AddComponent<Log>();
    o->SetActive(true);
    auto* rb = o->GetComponent<RigidBody>();
    rb->SetVelocity(velocity);
    return rb;
  }

  static RigidBody* MakeBall(const Vec3& at) {
    SceneObject* o = Body("Ball", at, kBallMass, true);
    o->AddComponent<SphereCollider>()->radius = 0.5f;
    o->AddComponent<Ball>();
    o->SetActive(true);
    return o->GetComponent<RigidBody>();
  }
};

// ---------------------------------------------------------------- the log

struct PushCase {
  const char* name;
  bool chute;
  Vec3 chuteEuler;
  Vec3 startVelocity;
  Vec3 velocityAfterASecond;
};

class LogPushTest : public RollingTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(LogPushTest, PushedAlongTheChuteUntilItRunsThirtyAlongZAndRolledAboutItsOwnAxis) {
  const PushCase& c = GetParam();
  if (c.chute) Chute(c.chuteEuler);
  RigidBody* log = MakeLog(Vec3(0, 5, 0), c.startVelocity);
  Frames(50);
  // Within one fixed step's push, however the frames fall on the fixed steps.
  ExpectNear(log->velocity(), c.velocityAfterASecond, 2.1f, c.name);
  const Vec3 spin = log->angularVelocity();
  EXPECT_GT(std::abs(spin.x), 1) << c.name << ": the roll about its right axis";
  EXPECT_NEAR(spin.y, 0, 1e-3f) << c.name;
  EXPECT_NEAR(spin.z, 0, 1e-3f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Chutes, LogPushTest,
    ::testing::Values(
        // 50 steps of 2 m/s along +x: nothing along z, so the push never stops.
        PushCase{"TurnedToPlusX", true, {0, 90, 0}, Vec3(0), {100, 0, 0}},
        // Down a 30 degree slope (0, -0.5, 0.866): the 18th step takes z past 30 and is the last push.
        PushCase{"PitchedDown", true, {30, 0, 0}, Vec3(0), Vec3(0, -0.5f, 0.8660254f) * 36.0f},
        PushCase{"AlreadyAtThirtyAlongZ", true, {0, 0, 0}, {0, 0, 30}, {0, 0, 30}},
        PushCase{"NoChute", false, {0, 0, 0}, Vec3(0), Vec3(0)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the ball

TEST_F(RollingTest, ABallOnTheGroundIsDrivenTowardMinusZAndOnAnyOtherFloorIsNot) {
  struct Case {
    const char* floorTag;
    float speedZ;
  } cases[] = {{"Ground", -300 / kBallMass}, {"Untagged", 0}};
  for (const Case& c : cases) {
    SceneObject* floor = Block(c.floorTag, Vec3(0, -0.5f, 0), Vec3(100, 1, 100));
    RigidBody* ball = MakeBall(Vec3(0, 0.5f, 0));
    Frames(5);
    // Measured by its travel: the impulse of each touch lands in the next step, so the speed read between
    // steps is the zero the touch set.
    const float z0 = ball->transform().position().z;
    Frames(20);
    const float speedZ = (ball->transform().position().z - z0) / (20 * frameSeconds);
    EXPECT_NEAR(speedZ, c.speedZ, 0.5f) << c.floorTag;
    EXPECT_NEAR(ball->transform().position().x, 0, 1e-3f) << c.floorTag << ": straight down the course";
    Destroy(floor);
    Destroy(ball->gameObject());
    Frames(1);
  }
}

// ---------------------------------------------------------------- death colliders

TEST_F(RollingTest, LogsAndBallsAreGoneOnceTheyTouchADeathColliderAndStayAtAnythingElse) {
  struct Case {
    const char* what;
    const char* tag;
    bool gone;
  } cases[] = {{"Log", "DeathCollider", true},
               {"Log", "Untagged", false},
               {"Ball", "DeathCollider", true},
               {"Ball", "Untagged", false}};
  Chute(Vec3(0));  // logs run along +z
  for (const Case& c : cases) {
    const std::string name = std::string(c.what) + " at " + c.tag;
    const bool log = std::string(c.what) == "Log";
    // A wall across the chute ahead of the log; a floor under the falling ball.
    SceneObject* target =
        log ? Block(c.tag, Vec3(0, 5, 4), Vec3(20, 20, 2)) : Block(c.tag, Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    Ref<SceneObject> hazard = (log ? MakeLog(Vec3(0, 5, 0)) : MakeBall(Vec3(0, 2, 0)))->gameObject();
    Frames(50);
    EXPECT_EQ(!hazard, c.gone) << name;
    if (hazard) {
      const float reach = log ? hazard->transform().position().z : hazard->transform().position().y;
      EXPECT_LT(std::abs(reach - (log ? 2.6f : 0.5f)), 0.3f) << name << ": it did reach the collider";
      Destroy(hazard.get());
    }
    Destroy(target);
    Frames(1);
  }
  EXPECT_FALSE(Logger::CapturedContains("error: ")) << "nothing went wrong on the way";
}

}  // namespace
}  // namespace wobble
