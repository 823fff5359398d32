// The physics layer: drives and joints, rays, contact and trigger notices, layers, kinematic pushes,
// colliders that go away, force modes and template fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/joints.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/app.hpp"
#include "platform/runtime/log.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/template_document.hpp"

namespace wobble {
namespace {

constexpr float kStep = 0.02f;

// Counts the notices an object hears, and keeps the last collision of each kind.
class ContactLog : public Component {
 public:
  int enters = 0, stays = 0, exits = 0;
  int triggerEnters = 0, triggerStays = 0, triggerExits = 0;
  std::vector<std::string> order;
  Collision firstEnter, lastExit;
  Ref<Collider> lastTrigger;
  void OnCollisionEnter(const Collision& c) override {
    if (enters++ == 0) firstEnter = c;
    order.push_back("enter");
  }
  void OnCollisionStay(const Collision&) override {
    ++stays;
    order.push_back("stay");
  }
  void OnCollisionExit(const Collision& c) override {
    ++exits;
    lastExit = c;
    order.push_back("exit");
  }
  void OnTriggerEnter(Collider& c) override {
    ++triggerEnters;
    lastTrigger = &c;
    order.push_back("tenter");
  }
  void OnTriggerStay(Collider&) override {
    ++triggerStays;
    order.push_back("tstay");
  }
  void OnTriggerExit(Collider&) override {
    ++triggerExits;
    order.push_back("texit");
  }
};

// The joint target function game code writes: the joint's body reaches a local rotation.
void SetTargetRotationLocal(ConfigurableJoint& joint, const Quat& target, const Quat& start) {
  const Vec3 right = joint.axis;
  const Vec3 forward = Math::Normalized(glm::cross(joint.axis, joint.secondaryAxis));
  const Vec3 up = Math::Normalized(glm::cross(forward, right));
  const Quat w = Math::LookRotation(forward, up);
  joint.SetTargetRotation(glm::inverse(w) * (glm::inverse(target) * start) * w);
}

class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetEcho(false);
    Log::ClearCapture();
  }
  void TearDown() override {
    Physics::ResetLayerCollisionMatrix();
    Log::SetEcho(true);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) app.Step(kStep);
  }
  // A box; mass 0 makes it static.
  SceneObject* Box(const char* name, Vec3 position, Vec3 size, float mass, int layer = 0) {
    SceneObject* o = SceneObject::Create(name);
    o->SetLayer(layer);
    o->transform().SetPosition(position);
    o->AddComponent<BoxCollider>()->size = size;
    if (mass > 0) o->AddComponent<RigidBody>()->mass = mass;
    return o;
  }
  SceneObject* Ground(int layer = Layers::kGround) {
    return Box("ground", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), 0, layer);
  }
  App app;
};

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
  j->angularXDrive = {500, 0};
  j->angularYZDrive = {500, 0};
  const Quat target = Math::Euler(p.targetEuler);
  j->SetTargetRotation(target);
  Steps(150);
  // The body is at rest * W * target^-1 * W^-1, W being the joint frame.
  const Vec3 x = Math::Normalized(p.axis);
  const Vec3 z = Math::Normalized(glm::cross(x, p.secondary));
  const Quat w = glm::quat_cast(glm::mat3(x, glm::cross(z, x), z));
  const Quat expected = w * glm::inverse(target) * glm::inverse(w);
  EXPECT_LT(Math::Angle(o->transform().rotation(), expected), 1.0f);
  EXPECT_LT(glm::length(o->transform().position() - Vec3(0, 3, 0)), 0.02f) << "linear motion is locked";
  EXPECT_LT(glm::length(o->GetComponent<RigidBody>()->angularVelocity()), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Targets, DriveTest,
                         ::testing::Values(DriveCase{{30, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                                           DriveCase{{0, 120, 0}, {1, 0, 0}, {0, 1, 0}},
                                           DriveCase{{0, 0, -70}, {1, 0, 0}, {0, 1, 0}},
                                           DriveCase{{20, 170, 10}, {1, 0, 0}, {0, 1, 0}},
                                           DriveCase{{35, -40, 15}, {0, 0, 1}, {0, 1, 0}},
                                           DriveCase{{-25, 60, 5}, {0.6f, 0.8f, 0}, {0, 0, 1}}));

struct LocalCase {
  Vec3 parentEuler, startEuler, targetEuler;
  Vec3 axis, secondary;
};

class LocalTargetTest : public PhysicsTest, public ::testing::WithParamInterface<LocalCase> {};

TEST_P(LocalTargetTest, SetTargetRotationLocalReachesTheLocalRotation) {
  const LocalCase& p = GetParam();
  // A turned kinematic parent, and a part under it held by a joint to it.
  SceneObject* parent = Box("parent", Vec3(0, 4, 0), Vec3(0.5f), 1);
  parent->transform().SetRotation(Math::Euler(p.parentEuler));
  parent->GetComponent<RigidBody>()->isKinematic = true;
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
  Steps(5);
  const Quat target = Math::Euler(p.targetEuler);
  SetTargetRotationLocal(*j, target, start);
  Steps(150);
  EXPECT_LT(Math::Angle(part->transform().localRotation(), target), 1.5f);
}

INSTANTIATE_TEST_SUITE_P(
    Rotations, LocalTargetTest,
    ::testing::Values(LocalCase{{0, 0, 0}, {0, 0, 0}, {40, 0, 0}, {1, 0, 0}, {0, 1, 0}},
                      LocalCase{{0, 0, 20}, {10, 0, 0}, {40, 20, 0}, {1, 0, 0}, {0, 1, 0}},
                      LocalCase{{0, 90, 0}, {0, 30, 0}, {-30, 60, 10}, {0, 1, 0}, {0, 0, 1}},
                      LocalCase{{15, 0, -10}, {5, 5, 5}, {0, -90, 30}, {0, 0, 1}, {1, 0, 0}}));

TEST_F(PhysicsTest, DrivesAndTargetsChangedEveryStepTakeEffect) {
  SceneObject* o = Box("part", Vec3(0, 3, 0), Vec3(0.4f), 1);
  auto* j = o->AddComponent<ConfigurableJoint>();
  Steps(2);
  // Limp: gravity-free spin stays; stiff again: it is pulled back.
  o->GetComponent<RigidBody>()->SetAngularVelocity(Vec3(0, 3, 0));
  Steps(10);
  EXPECT_GT(Math::Angle(o->transform().rotation(), Math::Identity()), 20.0f)
      << "no drive, the body turns freely";
  for (int i = 0; i < 100; ++i) {
    j->angularXDrive = j->angularYZDrive = {300.0f + i, 0};
    j->SetTargetRotation(Math::Euler(0, 0.5f * i, 0));
    Steps(1);
  }
  Steps(60);
  EXPECT_LT(Math::Angle(o->transform().rotation(), glm::inverse(Math::Euler(0, 49.5f, 0))), 1.0f);
}

TEST_F(PhysicsTest, WorldSpaceJointTurnsByTheTargetAboutWorldAxes) {
  SceneObject* o = Box("part", Vec3(0, 3, 0), Vec3(0.3f, 0.6f, 0.2f), 1);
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
  float toleranceDegrees;  // of the final angle from the target
  bool holds;
};

class SoftDriveTest : public PhysicsTest, public ::testing::WithParamInterface<SoftCase> {};

// A one-metre bar held at one end, pulled level by its drive against gravity.
TEST_P(SoftDriveTest, SoftAndCappedDrivesHoldWhatTheyCan) {
  const SoftCase& p = GetParam();
  SceneObject* bar = Box("bar", Vec3(0.5f, 3, 0), Vec3(1, 0.1f, 0.1f), p.mass);
  auto* j = bar->AddComponent<ConfigurableJoint>();
  j->anchor = Vec3(-0.5f, 0, 0);
  j->angularXDrive = j->angularYZDrive = p.drive;
  float deepest = 0;
  for (int i = 0; i < 400; ++i) {
    Steps(1);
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
  j->anchor = Vec3(0, 0, -0.5f);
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
  EXPECT_EQ(weight->GetComponent<FixedJoint>() == nullptr, p.breaks);
  if (p.breaks) {
    EXPECT_LT(weight->transform().position().y, 5 - 0.5f * p.gravity * 0.9f * 0.9f + 0.01f);
  } else {
    EXPECT_LT(glm::length(weight->transform().position() - Vec3(2, 5, 0)), 0.02f);
    EXPECT_LT(j->AnchorSeparation(), 0.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(Loads, FixedJointTest,
                         ::testing::Values(BreakCase{Physics::kInfinity, 9.81f, false},
                                           BreakCase{500, 9.81f, false}, BreakCase{50, 9.81f, true},
                                           BreakCase{0, 0, true}));

TEST_F(PhysicsTest, FixedJointHoldsTwoBodiesTogetherAndBreakForceZeroBreaksAtTheNextStep) {
  Ground();
  SceneObject* hand = Box("hand", Vec3(0, 3, 0), Vec3(0.3f), 1);
  SceneObject* held = Box("held", Vec3(0.5f, 3, 0), Vec3(0.4f), 3);
  hand->GetComponent<RigidBody>()->isKinematic = true;
  auto* j = hand->AddComponent<FixedJoint>();
  j->connectedBody = held->GetComponent<RigidBody>();
  Steps(30);
  EXPECT_LT(glm::length(held->transform().position() - Vec3(0.5f, 3, 0)), 0.03f);
  // Carried along by the moving hand.
  for (int i = 0; i < 25; ++i) {
    hand->GetComponent<RigidBody>()->MovePosition(Vec3(0.04f * (i + 1), 3, 0));
    Steps(1);
  }
  EXPECT_NEAR(held->transform().position().x, 1.5f, 0.05f);
  j->breakForce = 0;
  Steps(1);
  EXPECT_EQ(hand->GetComponent<FixedJoint>(), nullptr);
  Steps(25);
  EXPECT_LT(held->transform().position().y, 2.5f) << "let go, it falls";
}

// ---------------------------------------------------------------- rays

TEST_F(PhysicsTest, RayHitsTheNearestColliderOfTheMaskedLayersOnly) {
  Box("near", Vec3(5, 0, 0), Vec3(1), 0, 0);
  SceneObject* mid = Box("mid", Vec3(10, 0, 0), Vec3(1), 0, Layers::kGround);
  Box("far", Vec3(15, 0, 0), Vec3(1), 0, 0);
  Box("very far", Vec3(3000, 0, 0), Vec3(1), 0, Layers::kObstacles);
  struct Case {
    Vec3 origin;
    int mask;
    float maxDistance;
    const char* hit;  // null: nothing
    float distance;
  } cases[] = {
      {{0, 0, 0}, Physics::kAllLayers, Physics::kInfinity, "near", 4.5f},
      {{0, 0, 0}, 1 << Layers::kGround, Physics::kInfinity, "mid", 9.5f},
      {{0, 0, 0}, LayerMask::GetMask("Ground"), 9.0f, nullptr, 0},
      {{0, 0, 0}, 1 << Layers::kObstacles, Physics::kInfinity, "very far", 2999.5f},
      {{5, 0, 0}, Physics::kAllLayers, Physics::kInfinity, "mid", 4.5f},  // starts inside "near"
      {{10.2f, 0, 0}, Physics::kAllLayers, 100, "far", 4.3f},             // starts inside "mid"
      {{0, 2, 0}, Physics::kAllLayers, Physics::kInfinity, nullptr, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("ray from x ") + std::to_string(c.origin.x) + " mask " + std::to_string(c.mask));
    auto hit = Physics::Raycast(c.origin, Vec3(1, 0, 0), c.maxDistance, c.mask);
    ASSERT_EQ(hit.has_value(), c.hit != nullptr);
    if (!hit) continue;
    EXPECT_EQ(hit->gameObject->name(), c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f * std::max(1.0f, c.distance));
    EXPECT_NEAR(hit->point.x, c.origin.x + c.distance, 1e-3f * std::max(1.0f, c.distance));
    EXPECT_NEAR(hit->normal.x, -1, 1e-4f);
    EXPECT_EQ(hit->collider.get(), hit->gameObject->GetComponent<Collider>());
  }
  const auto all = Physics::RaycastAll(Vec3(0), Vec3(2, 0, 0), 20);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].gameObject->name(), "near");
  EXPECT_EQ(all[1].gameObject.get(), mid);
  EXPECT_EQ(all[2].gameObject->name(), "far");
}

TEST_F(PhysicsTest, RaysSeeShapesBodiesTriggersAndMeshFrontFaces) {
  SceneObject* trigger = Box("trigger", Vec3(0, 0, 3), Vec3(1), 0);
  trigger->GetComponent<BoxCollider>()->isTrigger = true;
  SceneObject* body = SceneObject::Create("body");
  body->transform().SetPosition(Vec3(0, 0, 10));
  body->AddComponent<RigidBody>()->useGravity = false;
  SceneObject* child = SceneObject::Create("child", &body->transform());
  child->transform().SetLocalPosition(Vec3(0, 0, -1));
  child->AddComponent<SphereCollider>()->radius = 0.5f;
  SceneObject* other = SceneObject::Create("other", &body->transform());
  other->transform().SetLocalPosition(Vec3(0, 3, 0));
  other->AddComponent<CapsuleCollider>();
  SceneObject* tile = SceneObject::Create("tile");
  tile->transform().SetPosition(Vec3(0, -3, 0));
  tile->AddComponent<MeshCollider>()->SetHexagonalPrism(1, 0.4f);
  tile->GetComponent<MeshCollider>()->convex = true;
  SceneObject* floor = SceneObject::Create("floor");
  floor->transform().SetPosition(Vec3(0, -10, 0));
  floor->AddComponent<MeshCollider>()->SetMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}},
                                               {0, 2, 1, 0, 3, 2});

  auto hit = Physics::Raycast(Vec3(0), Vec3(0, 0, 1));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), trigger);
  hit = Physics::Raycast(Vec3(0), Vec3(0, 0, 1), Physics::kInfinity, Physics::kAllLayers,
                         QueryTriggerInteraction::Ignore);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), child);
  EXPECT_EQ(hit->rigidbody.get(), body->GetComponent<RigidBody>());
  EXPECT_EQ(hit->transform.get(), &body->transform());
  EXPECT_NEAR(hit->distance, 8.5f, 1e-3f);
  // From the side of the body's second collider.
  hit = Physics::Raycast(Vec3(-5, 3, 10), Vec3(1, 0, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), other);
  EXPECT_NEAR(hit->distance, 4.5f, 2e-3f);
  // Down onto the hexagon (its top at y = -2.8, hull margin included), from inside it onto the floor.
  hit = Physics::Raycast(Vec3(0.3f, 0, 0.2f), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), tile);
  EXPECT_NEAR(hit->distance, 2.8f, 0.015f);
  hit = Physics::Raycast(Vec3(0.3f, -3, 0.2f), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), floor);
  EXPECT_NEAR(hit->distance, 7, 1e-3f);
  EXPECT_NEAR(hit->normal.y, 1, 1e-4f);
  // The floor's back face is not hit from below.
  EXPECT_FALSE(Physics::Raycast(Vec3(2, -20, 2), Vec3(0, 1, 0), 15));
}

// ---------------------------------------------------------------- contacts

TEST_F(PhysicsTest, LandingRestingAndLiftingGiveOneBeginAStayEachStepAndOneEnd) {
  SceneObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactLog>();
  SceneObject* box = Box("box", Vec3(0, 1.5f, 0), Vec3(1), 2);
  auto* log = box->AddComponent<ContactLog>();
  int landedAt = -1;
  for (int i = 0; i < 60 && landedAt < 0; ++i) {
    Steps(1);
    if (log->enters) landedAt = i;
  }
  ASSERT_GE(landedAt, 0);
  EXPECT_EQ(log->enters, 1);
  EXPECT_EQ(log->firstEnter.gameObject.get(), ground);
  EXPECT_GT(log->firstEnter.contactCount, 0);
  EXPECT_NEAR(log->firstEnter.GetContact(0).normal.y, 1, 1e-3f);
  EXPECT_NEAR(log->firstEnter.GetContact(0).point.y, 0, 0.1f) << "within a step's fall";
  EXPECT_NEAR(glm::length(log->firstEnter.relativeVelocity), std::sqrt(2 * 9.81f * 1.0f), 0.25f);
  EXPECT_GT(log->firstEnter.relativeVelocity.y, 0) << "the ground comes up at the falling box";
  EXPECT_EQ(groundLog->enters, 1);
  EXPECT_NEAR(groundLog->firstEnter.GetContact(0).normal.y, -1, 1e-3f);
  EXPECT_EQ(groundLog->firstEnter.gameObject.get(), box);
  EXPECT_EQ(groundLog->firstEnter.rigidbody.get(), box->GetComponent<RigidBody>());

  // Resting (the box goes to sleep on the way): one stay per step.
  const int staysBefore = log->stays;
  Steps(200);
  EXPECT_EQ(log->stays - staysBefore, 200);
  EXPECT_EQ(log->enters, 1);
  EXPECT_EQ(log->exits, 0);
  EXPECT_TRUE(box->GetComponent<RigidBody>()->IsSleeping());

  // Lifted clear: one end, and no more stays.
  box->transform().SetPosition(Vec3(0, 3, 0));
  Steps(1);
  EXPECT_EQ(log->exits, 1);
  EXPECT_EQ(groundLog->exits, 1);
  const int staysAtEnd = log->stays;
  Steps(5);
  EXPECT_EQ(log->stays, staysAtEnd);
  EXPECT_EQ(log->order.front(), "enter");
  EXPECT_EQ(log->order.back(), "exit");
}

TEST_F(PhysicsTest, TriggerReportsEnterStayAndExitOnBothSidesAndPushesNothing) {
  SceneObject* zone = Box("zone", Vec3(0, 0, 5), Vec3(2), 0);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  SceneObject* ball = SceneObject::Create("ball");
  ball->AddComponent<SphereCollider>()->radius = 0.25f;
  auto* rb = ball->AddComponent<RigidBody>();
  rb->useGravity = false;
  rb->angularDrag = 0;
  auto* ballLog = ball->AddComponent<ContactLog>();
  rb->SetVelocity(Vec3(0, 0, 5));
  Steps(100);
  // 2.5 units of overlap at 5 units per second: 25 steps, give or take the edges.
  for (ContactLog* l : {zoneLog, ballLog}) {
    EXPECT_EQ(l->triggerEnters, 1);
    EXPECT_EQ(l->triggerExits, 1);
    EXPECT_NEAR(l->triggerStays, 24, 2);
    EXPECT_EQ(l->enters, 0);
    EXPECT_EQ(l->order.front(), "tenter");
    EXPECT_EQ(l->order.back(), "texit");
  }
  EXPECT_EQ(zoneLog->lastTrigger.get(), ball->GetComponent<Collider>());
  EXPECT_EQ(ballLog->lastTrigger.get(), zone->GetComponent<Collider>());
  EXPECT_NEAR(rb->velocity().z, 5, 1e-3f);
}

TEST_F(PhysicsTest, StaticTriggersIgnoreStaticCollidersAndBodiesMayCarryTriggers) {
  Ground();
  SceneObject* zone = Box("zone", Vec3(0, 0, 0), Vec3(4), 0);
  zone->GetComponent<BoxCollider>()->isTrigger = true;
  auto* zoneLog = zone->AddComponent<ContactLog>();
  // A body with a trigger child: the child's notices come to the child and to the body's object.
  SceneObject* body = Box("body", Vec3(0, 1, 8), Vec3(0.5f), 1);
  auto* bodyLog = body->AddComponent<ContactLog>();
  SceneObject* sensor = SceneObject::Create("sensor", &body->transform());
  sensor->AddComponent<SphereCollider>()->isTrigger = true;
  sensor->GetComponent<SphereCollider>()->radius = 0.2f;
  auto* sensorLog = sensor->AddComponent<ContactLog>();
  Steps(20);
  EXPECT_EQ(zoneLog->triggerEnters, 0) << "the ground is static";
  body->GetComponent<RigidBody>()->SetPosition(Vec3(0, 0.5f, 1));
  Steps(2);
  EXPECT_EQ(sensorLog->triggerEnters, 1);
  EXPECT_EQ(sensorLog->lastTrigger.get(), zone->GetComponent<Collider>());
  EXPECT_EQ(bodyLog->triggerEnters, 2) << "its own box and its sensor both entered";
  EXPECT_EQ(zoneLog->triggerEnters, 2);
}

TEST_F(PhysicsTest, CompoundBodyHearsAboutItsChildCollidersContacts) {
  Ground();
  SceneObject* body = SceneObject::Create("body");
  body->transform().SetPosition(Vec3(0, 1, 0));
  body->AddComponent<RigidBody>()->mass = 3;
  auto* bodyLog = body->AddComponent<ContactLog>();
  SceneObject* foot = SceneObject::Create("foot", &body->transform());
  foot->transform().SetLocalPosition(Vec3(0, -0.5f, 0));
  foot->AddComponent<BoxCollider>()->size = Vec3(1, 0.2f, 1);
  auto* footLog = foot->AddComponent<ContactLog>();
  SceneObject* head = SceneObject::Create("head", &body->transform());
  head->transform().SetLocalPosition(Vec3(0, 0.5f, 0));
  head->AddComponent<SphereCollider>()->radius = 0.3f;
  auto* headLog = head->AddComponent<ContactLog>();
  Steps(60);
  EXPECT_EQ(footLog->enters, 1);
  EXPECT_EQ(headLog->enters, 0);
  EXPECT_EQ(bodyLog->enters, 1);
  EXPECT_EQ(bodyLog->firstEnter.GetContact(0).thisCollider.get(), foot->GetComponent<Collider>());
  EXPECT_EQ(bodyLog->firstEnter.gameObject->name(), "ground");
  EXPECT_NEAR(body->transform().position().y, 0.6f, 0.02f) << "rests on its foot";
}

// ---------------------------------------------------------------- layers

TEST_F(PhysicsTest, LayerTableNamesTheGameLayers) {
  struct Case {
    const char* name;
    int layer;
  } cases[] = {{"Default", 0},
               {"Bot", 10},
               {"Player_1", 11},
               {"Ragdoll", 12},
               {"Ground", 14},
               {"PartyBlocks", 17},
               {"Obstacles", 18},
               {"DullHit", 19},
               {"Drowned", 21},
               {"MenuCharacter", 27},
               {"Pandulum", Layers::kPandulum},
               {"NoSuchLayer", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
    if (c.layer >= 0) {
      EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
    }
  }
  EXPECT_EQ(LayerMask::GetMask("Ground", "PartyBlocks", "NoSuchLayer"), (1 << 14) | (1 << 17));
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(Layers::kDrowned, Layers::kGround));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(Layers::kRagdoll, Layers::kGround));
}

struct MatrixCase {
  int falling, floor;
  bool ignore;  // set in the matrix before the drop
  bool lands;
};

class MatrixTest : public PhysicsTest, public ::testing::WithParamInterface<MatrixCase> {};

TEST_P(MatrixTest, LayersThatDoNotCollidePassThroughEachOther) {
  const MatrixCase& p = GetParam();
  if (p.ignore) Physics::IgnoreLayerCollision(p.falling, p.floor);
  Ground(p.floor);
  SceneObject* box = Box("box", Vec3(0, 1, 0), Vec3(0.5f), 1, p.falling);
  Steps(50);
  if (p.lands)
    EXPECT_NEAR(box->transform().position().y, 0.25f, 0.02f);
  else
    EXPECT_LT(box->transform().position().y, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(Pairs, MatrixTest,
                         ::testing::Values(MatrixCase{Layers::kBot, Layers::kGround, false, true},
                                           MatrixCase{Layers::kDrowned, Layers::kGround, false, false},
                                           MatrixCase{Layers::kRagdoll, Layers::kGround, false, true},
                                           MatrixCase{8, 9, true, false}, MatrixCase{8, 9, false, true}));

TEST_F(PhysicsTest, MovingAnObjectToAnotherLayerTakesEffectAtOnce) {
  Ground();
  SceneObject* box = Box("box", Vec3(0, 0.25f, 0), Vec3(0.5f), 1, Layers::kBot);
  auto* log = box->AddComponent<ContactLog>();
  Steps(10);
  EXPECT_EQ(log->enters, 1);
  box->SetLayer(Layers::kRagdoll);
  Steps(10);
  EXPECT_EQ(log->exits, 0) << "still on a layer that stands on the ground";
  box->SetLayer(Layers::kDrowned);
  EXPECT_FALSE(Physics::Raycast(Vec3(0, 3, 0), Vec3(0, -1, 0), 10, 1 << Layers::kBot));
  Steps(1);
  EXPECT_EQ(log->exits, 1);
  Steps(30);
  EXPECT_LT(box->transform().position().y, -0.5f);
}

TEST_F(PhysicsTest, IgnoredColliderPairsPassThrough) {
  SceneObject* ground = Ground();
  SceneObject* a = Box("a", Vec3(0, 1, 0), Vec3(0.5f), 1);
  SceneObject* b = Box("b", Vec3(3, 1, 0), Vec3(0.5f), 1);
  Physics::IgnoreCollision(*a->GetComponent<Collider>(), *ground->GetComponent<Collider>());
  EXPECT_TRUE(Physics::GetIgnoreCollision(*ground->GetComponent<Collider>(), *a->GetComponent<Collider>()));
  Steps(50);
  EXPECT_LT(a->transform().position().y, -1.0f);
  EXPECT_NEAR(b->transform().position().y, 0.25f, 0.02f);
}

// ---------------------------------------------------------------- kinematic and static movers

TEST_F(PhysicsTest, KinematicBodyPushesDynamicBodiesAndTurnsDynamicInPlace) {
  Ground();
  SceneObject* pusher = Box("pusher", Vec3(-3, 0.5f, 0), Vec3(1), 5);
  auto* k = pusher->GetComponent<RigidBody>();
  k->isKinematic = true;
  SceneObject* crate = Box("crate", Vec3(0, 0.25f, 0), Vec3(0.5f), 1);
  Steps(5);
  for (int i = 1; i <= 150; ++i) {
    k->MovePosition(Vec3(-3 + 0.04f * i, 0.5f, 0));
    Steps(1);
    ASSERT_NEAR(pusher->transform().position().x, -3 + 0.04f * i, 1e-4f);
  }
  // The pusher's front is at x = 3.5 now; the crate was shoved ahead of it.
  EXPECT_GT(crate->transform().position().x, 3.6f);
  EXPECT_NEAR(pusher->transform().position().y, 0.5f, 1e-5f) << "kinematic bodies ignore gravity";
  // Off the ground edge and dynamic: it falls from where it stands.
  k->MovePosition(Vec3(30, 5, 0));
  Steps(1);
  k->isKinematic = false;
  Steps(1);
  EXPECT_NEAR(pusher->transform().position().x, 30, 1e-3f);
  Steps(50);
  EXPECT_LT(pusher->transform().position().y, 2);
}

TEST_F(PhysicsTest, StaticColliderMovedThroughItsTransformCarriesWhatRestsOnIt) {
  SceneObject* lift = Box("lift", Vec3(0, -0.5f, 0), Vec3(4, 1, 4), 0);
  SceneObject* crate = Box("crate", Vec3(0, 0.25f, 0), Vec3(0.5f), 1);
  Steps(150);  // long enough for the crate to fall asleep
  EXPECT_TRUE(crate->GetComponent<RigidBody>()->IsSleeping());
  for (int i = 1; i <= 50; ++i) {
    lift->transform().SetPosition(Vec3(0, -0.5f + 0.02f * i, 0));
    Steps(1);
  }
  EXPECT_NEAR(crate->transform().position().y, 1.25f, 0.05f);
  auto hit = Physics::Raycast(Vec3(1.5f, 5, 1.5f), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, 1, 1e-3f);
  // Moved away from under it: the crate falls.
  lift->transform().SetPosition(Vec3(20, 0, 0));
  Steps(40);
  EXPECT_LT(crate->transform().position().y, 0);
}

// ---------------------------------------------------------------- colliders that go

TEST_F(PhysicsTest, DestroyedColliderEndsItsContactsAndDropsWhatStoodOnIt) {
  SceneObject* tile = Box("tile", Vec3(0, -0.5f, 0), Vec3(2, 1, 2), 0);
  SceneObject* other = Box("other", Vec3(5, -0.5f, 0), Vec3(2, 1, 2), 0);
  SceneObject* a = Box("a", Vec3(0, 0.25f, 0), Vec3(0.5f), 1);
  SceneObject* b = Box("b", Vec3(5, 0.25f, 0), Vec3(0.5f), 1);
  auto* logA = a->AddComponent<ContactLog>();
  auto* logB = b->AddComponent<ContactLog>();
  Steps(150);
  ASSERT_TRUE(a->GetComponent<RigidBody>()->IsSleeping());
  // Destroyed during a frame: gone at its end, so the next step ends the contact and the box falls.
  Destroy(tile);
  Steps(1);
  EXPECT_EQ(logA->exits, 0);
  Steps(1);
  EXPECT_EQ(logA->exits, 1);
  EXPECT_FALSE(logA->lastExit.collider) << "the other collider is gone";
  EXPECT_LT(a->GetComponent<RigidBody>()->velocity().y, -0.1f);
  // Destroyed at once: the contact ends at the next step.
  DestroyImmediate(other->GetComponent<BoxCollider>());
  const float y = b->transform().position().y;
  Steps(1);
  EXPECT_EQ(logB->exits, 1);
  EXPECT_LT(b->transform().position().y, y);
  // A disabled collider ends its contacts too, and comes back when enabled.
  SceneObject* floor = Box("floor", Vec3(0, -20.5f, 0), Vec3(20, 1, 20), 0);
  Steps(150);
  EXPECT_EQ(logA->enters, 2);
  floor->GetComponent<Collider>()->SetEnabled(false);
  Steps(1);
  EXPECT_EQ(logA->exits, 2);
}

TEST_F(PhysicsTest, DestroyedBodyEndsItsContactsOnTheOtherSideOnly) {
  SceneObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactLog>();
  SceneObject* box = Box("box", Vec3(0, 0.25f, 0), Vec3(0.5f), 1);
  Steps(10);
  EXPECT_EQ(groundLog->enters, 1);
  Destroy(box);
  Steps(2);
  EXPECT_EQ(groundLog->exits, 1);
  EXPECT_FALSE(groundLog->lastExit.gameObject);
}

TEST_F(PhysicsTest, BodiesComeAndGoUnderTheirColliders) {
  Ground();
  SceneObject* crate = Box("crate", Vec3(0, 2, 0), Vec3(0.5f), 0);
  Steps(10);
  EXPECT_NEAR(crate->transform().position().y, 2, 1e-6f) << "static without a body";
  auto* rb = crate->AddComponent<RigidBody>();
  Steps(60);
  EXPECT_NEAR(crate->transform().position().y, 0.25f, 0.02f) << "the body takes the collider along";
  DestroyImmediate(rb);
  crate->transform().SetPosition(Vec3(0, 3, 0));
  Steps(10);
  EXPECT_NEAR(crate->transform().position().y, 3, 1e-6f) << "static again";
  auto hit = Physics::Raycast(Vec3(0, 5, 0), Vec3(0, -1, 0));
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), crate);
  EXPECT_FALSE(hit->rigidbody);
}

// Destroys whatever it touches first.
class Crusher : public Component {
 public:
  void OnCollisionEnter(const Collision& c) override {
    if (c.gameObject) DestroyImmediate(c.gameObject.get());
  }
};

TEST_F(PhysicsTest, ObjectsDestroyedFromANoticeAreDroppedFromTheRest) {
  SceneObject* ground = Ground();
  auto* groundLog = ground->AddComponent<ContactLog>();
  ground->AddComponent<Crusher>();
  std::vector<SceneObject*> boxes;
  for (int i = 0; i < 4; ++i) boxes.push_back(Box("box", Vec3(2.0f * i, 0.26f, 0), Vec3(0.5f), 1));
  for (SceneObject* b : boxes) b->AddComponent<ContactLog>();
  Steps(5);
  EXPECT_EQ(groundLog->enters, 4);
  EXPECT_EQ(groundLog->exits, 4);
  EXPECT_EQ(groundLog->stays, 0);
}

TEST_F(PhysicsTest, JointRestsWhenItsConnectedBodyGoesAndCopiesHoldTheirOwnBodies) {
  Physics::SetGravity(Vec3(0, -10, 0));
  SceneObject* pair = SceneObject::Create("pair");
  pair->transform().SetPosition(Vec3(0, 5, 0));
  SceneObject* anchor = SceneObject::Create("anchor", &pair->transform());
  anchor->AddComponent<SphereCollider>()->radius = 0.2f;
  anchor->AddComponent<RigidBody>()->isKinematic = true;
  SceneObject* weight = SceneObject::Create("weight", &pair->transform());
  weight->transform().SetLocalPosition(Vec3(1, 0, 0));
  weight->AddComponent<SphereCollider>()->radius = 0.2f;
  weight->AddComponent<RigidBody>();
  weight->AddComponent<FixedJoint>()->connectedBody = anchor->GetComponent<RigidBody>();
  SceneObject* copy = Instantiate(*pair, Vec3(10, 5, 0), Math::Identity());
  Steps(20);
  for (SceneObject* p : {pair, copy}) {
    const Vec3 w = p->transform().Find("weight")->position();
    EXPECT_NEAR(w.y, 5, 0.03f);
    EXPECT_NEAR(w.x, p->transform().position().x + 1, 0.03f);
    EXPECT_TRUE(p->transform().Find("weight")->gameObject()->GetComponent<FixedJoint>()->isActive());
  }
  DestroyImmediate(anchor);
  Steps(20);
  EXPECT_FALSE(weight->GetComponent<FixedJoint>()->isActive());
  EXPECT_LT(weight->transform().position().y, 4.5f) << "nothing holds it";
  EXPECT_NEAR(copy->transform().Find("weight")->position().y, 5, 0.03f) << "the copy holds its own";
}

// ---------------------------------------------------------------- bodies

struct ForceCase {
  ForceMode mode;
  float expectedSpeed;  // of a 2 kg body pushed with 10 for one step
  float expectedSpin;   // of a 1 x 1 x 1 box (inertia 2/6) turned with 10
};

class ForceTest : public PhysicsTest, public ::testing::WithParamInterface<ForceCase> {};

TEST_P(ForceTest, ForceModesScaleByMassAndStep) {
  const ForceCase& p = GetParam();
  Physics::SetGravity(Vec3(0));
  SceneObject* o = Box("body", Vec3(0), Vec3(1), 2);
  auto* rb = o->GetComponent<RigidBody>();
  rb->angularDrag = 0;
  rb->maxAngularVelocity = 1000;
  Steps(1);
  rb->AddForce(Vec3(10, 0, 0), p.mode);
  rb->AddTorque(Vec3(0, 10, 0), p.mode);
  EXPECT_EQ(rb->velocity(), Vec3(0)) << "applied at the step";
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, p.expectedSpeed, 1e-3f * p.expectedSpeed);
  EXPECT_NEAR(rb->angularVelocity().y, p.expectedSpin, 1e-3f * p.expectedSpin);
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, p.expectedSpeed, 1e-3f * p.expectedSpeed) << "once only";
}

INSTANTIATE_TEST_SUITE_P(Modes, ForceTest,
                         ::testing::Values(ForceCase{ForceMode::Force, 10 / 2.0f * kStep,
                                                     10 / (2 / 6.0f) * kStep},
                                           ForceCase{ForceMode::Acceleration, 10 * kStep, 10 * kStep},
                                           ForceCase{ForceMode::Impulse, 10 / 2.0f, 10 / (2 / 6.0f)},
                                           ForceCase{ForceMode::VelocityChange, 10, 10}));

TEST_F(PhysicsTest, BodyFieldsTakeEffectAtTheNextStep) {
  Physics::SetGravity(Vec3(0));
  SceneObject* o = Box("body", Vec3(0), Vec3(1), 1);
  auto* rb = o->GetComponent<RigidBody>();
  rb->SetVelocity(Vec3(1, 0, 0));
  rb->SetAngularVelocity(Vec3(0, 20, 0));
  Steps(1);
  EXPECT_NEAR(glm::length(rb->angularVelocity()), 7, 1e-3f) << "the default angular speed cap";
  rb->drag = 10;
  Steps(1);
  EXPECT_NEAR(rb->velocity().x, 1 / (1 + 10 * kStep), 1e-3f);
  rb->useGravity = true;
  rb->drag = 0;
  Physics::SetGravity(Vec3(0, -10, 0));
  Steps(1);
  EXPECT_NEAR(rb->velocity().y, -10 * kStep, 1e-4f);
  rb->constraints = RigidbodyConstraints::kFreezePositionY | RigidbodyConstraints::kFreezeRotation;
  rb->SetVelocity(Vec3(1, 0, 0));
  const Vec3 before = o->transform().position();
  Steps(10);
  EXPECT_NEAR(o->transform().position().y, before.y, 1e-5f);
  EXPECT_NEAR(o->transform().position().x - before.x, 0.2f, 1e-3f);
  EXPECT_EQ(rb->mass, 1);
  EXPECT_LT(glm::length(rb->centerOfMass()), 1e-5f);
  rb->SetVelocity(Vec3(NAN, 0, 0));
  EXPECT_TRUE(Log::CapturedContains("velocity is not a number"));
  EXPECT_TRUE(Math::IsFinite(rb->velocity()));
}

TEST_F(PhysicsTest, FastSmallBodiesDoNotSkipThroughThinWallsWithContinuousDetection) {
  Physics::SetGravity(Vec3(0));
  Box("wall", Vec3(0, 0, 10), Vec3(4, 4, 0.1f), 0);
  for (CollisionDetectionMode mode :
       {CollisionDetectionMode::Discrete, CollisionDetectionMode::ContinuousDynamic}) {
    SceneObject* ball = SceneObject::Create("ball");
    ball->AddComponent<SphereCollider>()->radius = 0.1f;
    auto* rb = ball->AddComponent<RigidBody>();
    rb->collisionDetectionMode = mode;
    rb->SetVelocity(Vec3(0, 0, 150));  // 3 units per step
    Steps(10);
    if (mode == CollisionDetectionMode::Discrete)
      EXPECT_GT(ball->transform().position().z, 11) << "tunnels through";
    else
      EXPECT_LT(ball->transform().position().z, 10);
    DestroyImmediate(ball);
  }
}

TEST_F(PhysicsTest, MaterialsAverageFrictionAndBounciness) {
  Ground();
  SceneObject* slider = Box("slider", Vec3(0, 0.25f, 0), Vec3(0.5f), 1);
  SceneObject* ice = Box("ice", Vec3(0, 0.25f, 5), Vec3(0.5f), 1);
  ice->GetComponent<Collider>()->dynamicFriction = 0;
  ice->GetComponent<Collider>()->frictionCombine = PhysicMaterialCombine::Minimum;
  SceneObject* ball = SceneObject::Create("ball");
  ball->transform().SetPosition(Vec3(5, 2, 0));
  ball->AddComponent<SphereCollider>()->bounciness = 1;
  ball->GetComponent<SphereCollider>()->bounceCombine = PhysicMaterialCombine::Maximum;
  ball->AddComponent<RigidBody>();
  Steps(5);
  slider->GetComponent<RigidBody>()->SetVelocity(Vec3(2, 0, 0));
  ice->GetComponent<RigidBody>()->SetVelocity(Vec3(2, 0, 0));
  Steps(25);
  // Friction 0.6 stops the first within 2^2 / (2 * 0.6 * 9.81) = 0.34 units; the second keeps going.
  EXPECT_NEAR(slider->transform().position().x, 0.34f, 0.08f);
  EXPECT_NEAR(ice->GetComponent<RigidBody>()->velocity().x, 2, 0.05f);
  float highest = 0;
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    highest = std::max(highest, ball->transform().position().y);
  }
  EXPECT_GT(highest, 1.2f) << "bounces back up";
}

// ---------------------------------------------------------------- templates

TEST_F(PhysicsTest, TemplatesAuthorBodiesCollidersAndJoints) {
  const char* doc = R"({
    "name": "Door", "layer": "Ground",
    "components": [ { "type": "BoxCollider", "fields": { "size": [2, 3, 0.5], "center": [0, 1.5, 0] } } ],
    "children": [ {
      "name": "Half", "position": [0, 5, 0],
      "components": [
        { "type": "RigidBody", "fields": { "mass": 3, "useGravity": false, "collisionDetectionMode": 2 } },
        { "type": "CapsuleCollider", "fields": { "radius": 0.2, "height": 1, "direction": 2, "dynamicFriction": 0.1 } },
        { "type": "ConfigurableJoint", "fields": { "connectedBody": "", "angularXDrive": { "positionSpring": 500 },
          "angularYZDrive": { "positionSpring": 1500, "maximumForce": "Infinity" }, "targetRotation": [0, 0, 0, 1],
          "xMotion": 2, "axis": [0, 1, 0] } },
        { "type": "FixedJoint", "fields": { "breakForce": 0 } }
      ] } ]
  })";
  std::string error;
  auto parsed = TemplateDocument::Parse(doc, "door.json", error);
  ASSERT_TRUE(parsed) << error;
  auto built = parsed->Build(error);
  ASSERT_TRUE(built) << error;
  SceneObject* door = built->Instantiate(Vec3(0), Math::Identity());
  EXPECT_EQ(door->layer(), Layers::kGround);
  EXPECT_EQ(door->GetComponent<BoxCollider>()->size, Vec3(2, 3, 0.5f));
  SceneObject* half = door->transform().Find("Half")->gameObject();
  auto* rb = half->GetComponent<RigidBody>();
  EXPECT_EQ(rb->mass, 3);
  EXPECT_FALSE(rb->useGravity);
  EXPECT_EQ(rb->collisionDetectionMode, CollisionDetectionMode::ContinuousDynamic);
  EXPECT_EQ(half->GetComponent<CapsuleCollider>()->direction, 2);
  EXPECT_FLOAT_EQ(half->GetComponent<CapsuleCollider>()->dynamicFriction, 0.1f);
  auto* j = half->GetComponent<ConfigurableJoint>();
  EXPECT_EQ(j->angularXDrive, (JointDrive{500, 0}));
  EXPECT_EQ(j->angularYZDrive.positionSpring, 1500);
  EXPECT_EQ(j->xMotion, ConfigurableJointMotion::Free);
  EXPECT_EQ(j->axis, Vec3(0, 1, 0));
  EXPECT_EQ(half->GetComponent<FixedJoint>()->breakForce, 0);
  // The copy is live: a ray finds the door's box with its centre, and the breakable joint goes.
  auto hit = Physics::Raycast(Vec3(0, 2.5f, -5), Vec3(0, 0, 1), 10, LayerMask::GetMask("Ground"));
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 4.75f, 1e-3f);
  Steps(1);
  EXPECT_EQ(half->GetComponent<FixedJoint>(), nullptr);
  EXPECT_NE(half->GetComponent<ConfigurableJoint>(), nullptr);

  auto bad = TemplateDocument::Parse(
      R"({"name": "X", "components": [{"type": "ConfigurableJoint", "fields": {"angularXDrive": {"spring": 1}}}]})",
      "bad.json", error);
  if (bad) {
    EXPECT_FALSE(bad->Build(error));
  }
  EXPECT_NE(error.find("unknown drive key \"spring\""), std::string::npos) << error;
}

}  // namespace
}  // namespace wobble
