// The local joint target: the rotation a joint's target must be for its body to reach a local rotation.
#include <gtest/gtest.h>

#include "characters/body_fixture.hpp"
#include "characters/velk_controller.hpp"

#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"

namespace wobble {
namespace {

using BodyJointTest = GameTest;

TEST_F(BodyJointTest, LocalTargetOfAPlainFrameIsTheInverseTargetTimesTheStart) {
  SceneObject* o = SceneObject::Create("part");
  auto* j = o->AddComponent<ConfigurableJoint>();
  const Quat start = Math::Euler(0, 20, 0), target = Math::Euler(80, 20, 0);
  VelkController::SetTargetRotationLocal(*j, target, start);
  EXPECT_LT(Math::Angle(j->targetRotation, glm::inverse(target) * start), 0.01f);
  EXPECT_FALSE(Logger::CapturedContains("SetTargetRotationLocal should not be used"));
  j->configuredInWorldSpace = true;
  VelkController::SetTargetRotationLocal(*j, Math::Identity(), start);
  EXPECT_TRUE(Logger::CapturedContains(
      "SetTargetRotationLocal should not be used with joints that are configured in world space."));
  EXPECT_LT(Math::Angle(j->targetRotation, start), 0.01f);  // set anyway
}

// A turn of the part about one of the joint's axes is a target about the matching axis of the joint's own
// frame: x for the axis, y for the secondary axis, z for their cross product.
TEST_F(BodyJointTest, ATurnAboutAJointAxisIsATargetAboutThatAxisOfTheJointFrame) {
  struct Case {
    Vec3 axis, secondary;
  } cases[] = {{{0, 1, 0}, {0, 0, 1}}, {{0, 0, -1}, {-1, 0, 0}}, {{0, 0, 1}, {1, 0, 0}}};
  auto* j = SceneObject::Create("part")->AddComponent<ConfigurableJoint>();
  for (const Case& c : cases) {
    j->axis = c.axis;
    j->secondaryAxis = c.secondary;
    const Vec3 frame[3] = {c.axis, c.secondary, glm::cross(c.axis, c.secondary)};
    for (int k = 0; k < 3; ++k) {
      // From the start, the part turns by the inverse of the target: 30 degrees about frame[k].
      VelkController::SetTargetRotationLocal(*j, Math::AngleAxis(-30, frame[k]), Math::Identity());
      Vec3 jointAxis(0);
      jointAxis[k] = 1;
      EXPECT_LT(Math::Angle(j->targetRotation, Math::AngleAxis(30, jointAxis)), 0.01f)
          << "axis " << c.axis.x << c.axis.y << c.axis.z << ", turn about frame axis " << k;
    }
  }
}

struct LocalCase {
  const char* name;
  Vec3 parentEuler, startEuler, targetEuler;
  Vec3 axis, secondary;
};

class LocalTargetTest : public GameTest, public ::testing::WithParamInterface<LocalCase> {
 protected:
  LocalTargetTest() { frameSeconds = Time::kFixedDeltaTime; }
};

TEST_P(LocalTargetTest, TheJointsBodyReachesTheLocalRotation) {
  const LocalCase& p = GetParam();
  // A turned kinematic parent, and a part under it held by a joint to it.
  SceneObject* parent = SceneObject::Create("parent");
  parent->transform().SetPosition(Vec3(0, 4, 0));
  parent->transform().SetRotation(Math::Euler(p.parentEuler));
  parent->AddComponent<BoxCollider>()->size = Vec3(0.5f);
  parent->AddComponent<RigidBody>()->isKinematic = true;
  SceneObject* part = SceneObject::Create("part", &parent->transform());
  part->transform().SetLocalPosition(Vec3(0, -1, 0));
  part->transform().SetLocalRotation(Math::Euler(p.startEuler));
  part->AddComponent<CapsuleCollider>()->radius = 0.15f;
  part->GetComponent<CapsuleCollider>()->height = 0.8f;
  part->AddComponent<RigidBody>()->mass = 2;
  auto* j = part->AddComponent<ConfigurableJoint>();
  j->connectedBody = parent->GetComponent<RigidBody>();
  j->anchor = Vec3(0, 0.4f, 0);
  j->axis = p.axis;
  j->secondaryAxis = p.secondary;
  j->angularXDrive = {500, 0};
  j->angularYZDrive = {500, 0};
  const Quat start = part->transform().localRotation();
  Frames(5);
  const Quat target = Math::Euler(p.targetEuler);
  VelkController::SetTargetRotationLocal(*j, target, start);
  Frames(150);
  EXPECT_LT(Math::Angle(part->transform().localRotation(), target), 1.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Rotations, LocalTargetTest,
    ::testing::Values(LocalCase{"plain", {0, 0, 0}, {0, 0, 0}, {40, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                      LocalCase{"turnedParent", {0, 0, 20}, {10, 0, 0}, {40, 20, 0}, {1, 0, 0}, {0, 1, 0}},
                      LocalCase{"axisY", {0, 90, 0}, {0, 30, 0}, {-30, 60, 10}, {0, 1, 0}, {0, 0, 1}},
                      LocalCase{"axisZ", {15, 0, -10}, {5, 5, 5}, {0, -90, 30}, {0, 0, 1}, {1, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble
