// The physics layer's joints: drives reaching targets, soft and capped drives, limits,
// fixed joints that hold and break.
#include "platform/physics_fixture.hpp"

namespace wobble {
namespace {

using namespace physics_test;

// ---------------------------------------------------------------- drives

struct DriveCase {
  Vec3 targetEuler;
  Vec3 axis, secondary;
};

class DriveTest : public PhysicsTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveTest, DriveTurnsTheBodyToTheTargetAtStiffSpringsWithoutDamping) {
  const DriveCase& p = GetParam();
  SceneObject* o = Box("part", Vec3(0, 3, 0), Vec3(0.3f, 0.6f, 0.2f), 1);
  auto* j = o->AddComponent<ConfigurableJoint>();
  j->axis = p.axis;
  j->secondaryAxis = p.secondary;
  // Spring 500 with no damper: any settling has to come from how the drive is solved, not from
  // configured damping.
  j->angularXDrive = {500, 0};
  j->angularYZDrive = {500, 0};
  const Quat target = Math::Euler(p.targetEuler);
  j->SetTargetRotation(target);
  Steps(150);
  // The body is at rest * W * target^-1 * W^-1, W being the joint frame.
  const Vec3 x = Math::Normalized(p.axis);
  // Builds a right-handed frame whose x is the axis; y is recomputed as z cross x, so the
  // secondary axis need not be exactly perpendicular. For axis (1,0,0) and secondary (0,1,0) the
  // frame is the identity, and a target of 30 degrees about x leaves the body at -30.
  const Vec3 z = Math::Normalized(glm::cross(x, p.secondary));
  const Quat w = glm::quat_cast(glm::mat3(x, glm::cross(z, x), z));
  const Quat expected = w * glm::inverse(target) * glm::inverse(w);
  EXPECT_LT(Math::Angle(o->transform().rotation(), expected), 1.0f);
  EXPECT_LT(glm::length(o->transform().position() - Vec3(0, 3, 0)), 0.02f) << "linear motion is locked";
  // The angle alone could match while the body swings through the target, so it must also have
  // come to rest.
  EXPECT_LT(glm::length(o->GetComponent<RigidBody>()->angularVelocity()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Targets, DriveTest,
                         ::testing::Values(DriveCase{{30, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                           DriveCase{{0, 120, 0}, {1, 0, 0}, {0, 1, 0}},
                                           DriveCase{{0, 0, -70}, {1, 0, 0}, {0, 1, 0}},
                                           DriveCase{{20, 170, 10}, {1, 0, 0}, {0, 1, 0}},
                                           DriveCase{{35, -40, 15}, {0, 0, 1}, {0, 1, 0}},
                                           DriveCase{{-25, 60, 5}, {0.6f, 0.8f, 0}, {0, 0, 1}}));

TEST_F(PhysicsTest, DrivesAndTargetsChangedEveryStepTakeEffect) {
  SceneObject* o = Box("part", Vec3(0, 3, 0), Vec3(0.4f), 1);
  auto* j = o->AddComponent<ConfigurableJoint>();
  Steps(2);
  // Limp: gravity-free spin stays; stiff again: it is pulled back.
  o->GetComponent<RigidBody>()->SetAngularVelocity(Vec3(0, 3, 0));
  // Ten steps are 0.2 s; at 3 rad/s that is about 34 degrees of free turning, well over the 20
  // required.
  Steps(10);
  EXPECT_GT(Math::Angle(o->transform().rotation(), Math::Identity()), 20.0f)
      << "no drive, the body turns freely";
  for (int i = 0; i < 100; ++i) {
    j->angularXDrive = j->angularYZDrive = {300.0f + i, 0};
    // The target moves half a degree per step while the spring stiffens from 300 to 399. The last
    // pass has i = 99, hence the 49.5 degrees expected below, inverted as for every target here.
    j->SetTargetRotation(Math::Euler(0, 0.5f * i, 0));
    Steps(1);
  }
  Steps(60);
  EXPECT_LT(Math::Angle(o->transform().rotation(), glm::inverse(Math::Euler(0, 49.5f, 0))), 1.0f);
}

TEST_F(PhysicsTest, WorldSpaceJointTurnsByTheTargetAboutWorldAxes) {
  SceneObject* o = Box("part", Vec3(0, 3, 0), Vec3(0.3f, 0.6f, 0.2f), 1);
  // A quarter turn about y takes the body's x axis away from the world's, so the two readings of
  // the target give different results. In world space the inverse target multiplies from the left;
  // about the body's own axes it would stand on the right of start.
  const Quat start = Math::Euler(0, 90, 0);
  o->transform().SetRotation(start);
  auto* j = o->AddComponent<ConfigurableJoint>();
  j->configuredInWorldSpace = true;
  j->angularXDrive = j->angularYZDrive = {500, 0};
  const Quat target = Math::Euler(30, 0, 0);
  j->SetTargetRotation(target);
  Steps(150);
  EXPECT_LT(Math::Angle(o->transform().rotation(), glm::inverse(target) * start), 1.0f);
}

struct SoftCase {
  JointDrive drive;
  float mass;
  // Not read when holds is false; such a case is judged by its deepest swing instead.
  float toleranceDegrees;  // of the final angle from the target
  bool holds;
};

class SoftDriveTest : public PhysicsTest, public ::testing::WithParamInterface<SoftCase> {};

// A one-metre bar held at one end, pulled level by its drive against gravity.
TEST_P(SoftDriveTest, SoftAndCappedDrivesHoldWhatTheyCan) {
  const SoftCase& p = GetParam();
  SceneObject* bar = Box("bar", Vec3(0.5f, 3, 0), Vec3(1, 0.1f, 0.1f), p.mass);
  auto* j = bar->AddComponent<ConfigurableJoint>();
  // The bar's centre is at x = 0.5 and it is one long, so this anchor puts the pivot at its left
  // end, at (0, 3, 0).
  j->anchor = Vec3(-0.5f, 0, 0);
  j->angularXDrive = j->angularYZDrive = p.drive;
  float deepest = 0;
  for (int i = 0; i < 400; ++i) {
    Steps(1);
    // The peak is kept because a bar that swings has no settled angle: its last one would depend
    // on when the loop ends.
    deepest = std::max(deepest, Math::Angle(bar->transform().rotation(), Math::Identity()));
  }
  const float sag = Math::Angle(bar->transform().rotation(), Math::Identity());
  if (p.holds) {
    EXPECT_LT(sag, p.toleranceDegrees);
    EXPECT_LT(glm::length(bar->GetComponent<RigidBody>()->angularVelocity()), 0.05f);
  } else {
    // Released level against a cap of 2 N m, the bar swings down until the weight's work, 4.9 sin(a), equals
    // the drive's, 2 a: a = 121 degrees (180 with no drive).
    EXPECT_NEAR(deepest, 121, 4) << "the cap limits the drive's torque";
  }
  // Whatever the drive manages to hold, the pivot itself must not drift.
  EXPECT_LT(j->AnchorSeparation(), 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, SoftDriveTest,
    ::testing::Values(
        // Weight torque 4.9 N m for a kilogram: 500 sags about half a degree.
        SoftCase{{500, 0}, 1, 0.8f, true}, SoftCase{{500, 0, 1e6f}, 1, 0.8f, true},
        SoftCase{{500, 0, 2}, 1, 0, false},
        // Soft and heavy: the explicit spring settles with its damper, sagging by 4.9 * 10 / 2000 rad.
        SoftCase{{2000, 300}, 10, 1.6f, true}, SoftCase{{25, 40}, 0.05f, 6, true}));

TEST_F(PhysicsTest, LimitedAngularMotionStaysWithinItsLimits) {
  Physics::SetGravity(Vec3(0));
  SceneObject* door = Box("door", Vec3(0, 1, 0), Vec3(0.1f, 2, 1), 5);
  auto* j = door->AddComponent<ConfigurableJoint>();
  // The door is one unit deep in z, so the hinge runs along its edge rather than through its
  // middle.
  j->anchor = Vec3(0, 0, -0.5f);
  // The joint's x axis is the vertical here, so the angular X limits bound the door's swing and
  // the locked Y and Z keep it upright.
  j->axis = Vec3(0, 1, 0);
  j->secondaryAxis = Vec3(1, 0, 0);
  j->angularXMotion = ConfigurableJointMotion::Limited;
  j->lowAngularXLimit = -30;
  j->highAngularXLimit = 30;
  j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Locked;
  Steps(2);
  door->GetComponent<RigidBody>()->SetAngularVelocity(Vec3(0, 3, 0));
  float widest = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    widest = std::max(widest, Math::Angle(door->transform().rotation(), Math::Identity()));
    ASSERT_NEAR(door->transform().up().y, 1, 1e-3f) << "only the hinge axis turns";
  }
  // The lower bound shows that the door really swung out to a limit; without it a door that hardly
  // moved would pass too. The upper bound leaves three degrees for overshoot.
  EXPECT_GT(widest, 25.0f);
  EXPECT_LT(widest, 33.0f);
}

// ---------------------------------------------------------------- fixed joints

struct BreakCase {
  float breakForce;
  float gravity;
  bool breaks;
};

class FixedJointTest : public PhysicsTest, public ::testing::WithParamInterface<BreakCase> {};

TEST_P(FixedJointTest, HoldsItsLoadOrBreaksAndLeavesItsObject) {
  const BreakCase& p = GetParam();
  Physics::SetGravity(Vec3(0, -p.gravity, 0));
  SceneObject* weight = Box("weight", Vec3(2, 5, 0), Vec3(0.5f), 10);
  auto* j = weight->AddComponent<FixedJoint>();
  j->breakForce = p.breakForce;
  Steps(50);
  // A broken joint is removed from its object, so j may be used only in the branch where the joint
  // held.
  EXPECT_EQ(weight->GetComponent<FixedJoint>() == nullptr, p.breaks);
  if (p.breaks) {
    // Fifty steps are one second of fall; allowing for only 0.9 s leaves room for the step at
    // which it breaks. With 9.81 the weight must be below about 1.04. With zero gravity the bound
    // is 5.01, and the joint's removal is the real check.
    EXPECT_LT(weight->transform().position().y, 5 - 0.5f * p.gravity * 0.9f * 0.9f + 0.01f);
  } else {
    EXPECT_LT(glm::length(weight->transform().position() - Vec3(2, 5, 0)), 0.02f);
    EXPECT_LT(j->AnchorSeparation(), 0.02f);
  }
}

// The load is 10 kg times 9.81, about 98 N: under 500, over 50. The last case has no load at all,
// and a break force of zero must still break.
INSTANTIATE_TEST_SUITE_P(Loads, FixedJointTest,
                         ::testing::Values(BreakCase{Physics::kInfinity, 9.81f, false},
                                           BreakCase{500, 9.81f, false}, BreakCase{50, 9.81f, true},
                                           BreakCase{0, 0, true}));

TEST_F(PhysicsTest, FixedJointHoldsTwoBodiesTogetherAndBreakForceZeroBreaksAtTheNextStep) {
  Ground();
  SceneObject* hand = Box("hand", Vec3(0, 3, 0), Vec3(0.3f), 1);
  SceneObject* held = Box("held", Vec3(0.5f, 3, 0), Vec3(0.4f), 3);
  // Kinematic, so the hand stays where it is put and the joint alone has to carry the 3 kg box.
  hand->GetComponent<RigidBody>()->isKinematic = true;
  auto* j = hand->AddComponent<FixedJoint>();
  j->connectedBody = held->GetComponent<RigidBody>();
  Steps(30);
  EXPECT_LT(glm::length(held->transform().position() - Vec3(0.5f, 3, 0)), 0.03f);
  // Carried along by the moving hand.
  for (int i = 0; i < 25; ++i) {
    // Moves 0.04 a step up to x = 1; the held box keeps its 0.5 offset, hence the 1.5 expected
    // below.
    hand->GetComponent<RigidBody>()->MovePosition(Vec3(0.04f * (i + 1), 3, 0));
    Steps(1);
  }
  EXPECT_NEAR(held->transform().position().x, 1.5f, 0.05f);
  j->breakForce = 0;
  Steps(1);
  EXPECT_EQ(hand->GetComponent<FixedJoint>(), nullptr);
  // Half a second of free fall is about 1.2 units, so from height 3 the box is clearly under 2.5.
  Steps(25);
  EXPECT_LT(held->transform().position().y, 2.5f) << "let go, it falls";
}

}  // namespace
}  // namespace wobble
