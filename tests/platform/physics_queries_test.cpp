// Sphere overlap, push-out and sweep against boxes, a convex hexagon, a body's solids and a trigger.
#include <gtest/gtest.h>

#include <string>

#include "physics_fixture.hpp"

namespace wobble::physics_test {
namespace {

// A scene of separate pieces 10 units apart, so that a short query near one cannot touch another.
// The expected numbers in both tables follow from the sizes given in SetUp.
class SphereQueryTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // Its top and bottom are at y = 0.5 and -0.5, its sides at 2 and -2 in x and z.
    Box("slab", Vec3(0, 0, 0), Vec3(4, 1, 4), 0, Layers::kGround);
    // Half a unit thick, so its faces are at z = 9.75 and 10.25.
    Box("wall", Vec3(0, 0, 10), Vec3(4, 4, 0.5f), 0, Layers::kObstacles);
    SceneObject* trigger = Box("trigger", Vec3(0, 0, -10), Vec3(2), 0, Layers::kGround);
    trigger->GetComponent<BoxCollider>()->isTrigger = true;
    SceneObject* hex = SceneObject::Create("hex");
    hex->SetLayer(Layers::kGround);
    hex->transform().SetPosition(Vec3(10, 0, 0));
    auto* mesh = hex->AddComponent<MeshCollider>();
    // 0.6 high and centred on the object, so the top face is at y = 0.3.
    mesh->SetHexagonalPrism(1, 0.6f);
    mesh->convex = true;
    // A body whose two solids sit on different layers.
    SceneObject* body = SceneObject::Create("body");
    body->transform().SetPosition(Vec3(-10, 0, 0));
    // The body's two cubes are child objects with layers of their own, so a mask has to be matched
    // against each solid, not against the body as a whole.
    body->AddComponent<RigidBody>()->isKinematic = true;
    SceneObject* ground = SceneObject::Create("bodyGround", &body->transform());
    ground->SetLayer(Layers::kGround);
    ground->AddComponent<BoxCollider>()->size = Vec3(1);
    SceneObject* other = SceneObject::Create("bodyOther", &body->transform());
    other->SetLayer(Layers::kObstacles);
    other->transform().SetLocalPosition(Vec3(0, 3, 0));
    other->AddComponent<BoxCollider>()->size = Vec3(1);
  }
  static constexpr int kGroundMask = 1 << Layers::kGround;
};

// A push is the sphere's radius plus the centre's signed depth behind the nearest face. At height
// 0.8 with radius 0.5 the lowest point is 0.3, so it rises 0.2 to clear the slab's top at 0.5.
// With the centre inside at 0.3 the push is 0.2 + 0.5 = 0.7 up; at -0.4 the bottom is nearer,
// giving 0.1 + 0.5 = 0.6 down.
TEST_F(SphereQueryTest, OverlapsAndPushOutFollowTheMaskAndTheNearestFace) {
  struct Case {
    const char* name;
    Vec3 center;
    float radius;
    int mask;
    QueryTriggerInteraction triggers;
    Vec3 push;  // zero: no overlap
  } cases[] = {
      {"above the slab, clear", {0, 1.2f, 0}, 0.5f, kGroundMask, QueryTriggerInteraction::Ignore, {0, 0, 0}},
      {"dipping into the top",
       {0, 0.8f, 0},
       0.5f,
       kGroundMask,
       QueryTriggerInteraction::Ignore,
       {0, 0.2f, 0}},
      {"inside, near the top",
       {1, 0.3f, 0},
       0.5f,
       kGroundMask,
       QueryTriggerInteraction::Ignore,
       {0, 0.7f, 0}},
      {"inside, near the bottom",
       {0, -0.4f, 0},
       0.5f,
       kGroundMask,
       QueryTriggerInteraction::Ignore,
       {0, -0.6f, 0}},
      {"against the side", {2.3f, 0, 0}, 0.5f, kGroundMask, QueryTriggerInteraction::Ignore, {0.2f, 0, 0}},
      {"wall off the mask", {0, 0, 10}, 0.5f, kGroundMask, QueryTriggerInteraction::Ignore, {0, 0, 0}},
      {"wall on the mask",
       {0, 0, 10.5f},
       0.5f,
       1 << Layers::kObstacles,
       QueryTriggerInteraction::Ignore,
       {0, 0, 0.25f}},
      {"trigger ignored", {0, 0, -10}, 0.5f, kGroundMask, QueryTriggerInteraction::Ignore, {0, 0, 0}},
      {"trigger asked for",
       {0, 0.9f, -10},
       0.5f,
       kGroundMask,
       QueryTriggerInteraction::Collide,
       {0, 0.6f, 0}},
      {"into the hexagon's top",
       {10, 0.5f, 0},
       0.3f,
       kGroundMask,
       QueryTriggerInteraction::Ignore,
       {0, 0.1f, 0}},
      {"body solid on the mask",
       {-10, 0.8f, 0},
       0.5f,
       kGroundMask,
       QueryTriggerInteraction::Ignore,
       {0, 0.2f, 0}},
      {"body solid off the mask",
       {-10, 2.2f, 0},
       0.5f,
       kGroundMask,
       QueryTriggerInteraction::Ignore,
       {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The zero vector doubles as the mark for no overlap, so one field drives both expectations.
    const bool overlaps = c.push != Vec3(0);
    EXPECT_EQ(Physics::CheckSphere(c.center, c.radius, c.mask, c.triggers), overlaps);
    const Vec3 push = Physics::SpherePushOut(c.center, c.radius, c.mask, c.triggers);
    EXPECT_NEAR(push.x, c.push.x, 0.02f);
    EXPECT_NEAR(push.y, c.push.y, 0.02f);
    EXPECT_NEAR(push.z, c.push.z, 0.02f);
    if (overlaps) {
      // Stricter than the tolerances above: a push that falls a hair short is within 0.02 yet
      // still overlaps here.
      EXPECT_FALSE(Physics::CheckSphere(c.center + push, c.radius, c.mask, c.triggers));
    }
  }
}

// The distance is how far the centre travels before the surface touches. From height 5 onto the
// top at 0.5 with radius 0.5 that is 4. At x = 2.3 the sphere meets the edge at x = 2 with its
// centre 0.3 outside and 0.4 above it, so it travels 4.1 and the normal is (0.6, 0.8, 0). Starting
// at z = 2, touching the slab, it must still reach the wall: 9.75 - 0.5 - 2 = 7.25.
TEST_F(SphereQueryTest, ASweepStopsAtTheFirstColliderItDidNotStartIn) {
  struct Case {
    const char* name;
    Vec3 origin, direction;
    float radius, maxDistance;
    int mask;
    const char* hit;  // null: nothing
    float distance;
    Vec3 normal;
  } cases[] = {
      {"down onto the slab", {0.5f, 5, 0}, {0, -1, 0}, 0.5f, 10, kGroundMask, "slab", 4, {0, 1, 0}},
      {"grazing its edge", {2.3f, 5, 0}, {0, -1, 0}, 0.5f, 10, kGroundMask, "slab", 4.1f, {0.6f, 0.8f, 0}},
      {"short of it", {0, 5, 0}, {0, -1, 0}, 0.5f, 3, kGroundMask, nullptr, 0, {}},
      {"beside it", {2.6f, 5, 0}, {0, -1, 0}, 0.5f, 10, kGroundMask, nullptr, 0, {}},
      {"out of the slab it starts in", {0, 0, 0}, {0, 1, 0}, 0.5f, 10, kGroundMask, nullptr, 0, {}},
      {"out of the slab into the wall",
       {0, 0, 2},
       {0, 0, 1},
       0.5f,
       20,
       kGroundMask | (1 << Layers::kObstacles),
       "wall",
       7.25f,
       {0, 0, -1}},
      {"the wall off the mask", {0, 0, 2}, {0, 0, 1}, 0.5f, 20, kGroundMask, nullptr, 0, {}},
      {"onto the hexagon", {10, 3, 0}, {0, -1, 0}, 0.5f, 10, kGroundMask, "hex", 2.2f, {0, 1, 0}},
      {"past the body's solid off the mask", {-10, 3, -5}, {0, 0, 1}, 0.5f, 10, kGroundMask, nullptr, 0, {}},
      {"onto its solid on the mask",
       {-10, 0, -5},
       {0, 0, 1},
       0.5f,
       10,
       kGroundMask,
       "bodyGround",
       4,
       {0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hit = Physics::SphereCast(c.origin, c.radius, c.direction, c.maxDistance, c.mask,
                                   QueryTriggerInteraction::Ignore);
    // Ends the test on a mismatch, so past the next line both the hit and the expected name are
    // known to exist.
    ASSERT_EQ(hit.has_value(), c.hit != nullptr);
    if (!hit) continue;
    EXPECT_EQ(hit->gameObject->name(), c.hit);
    EXPECT_NEAR(hit->distance, c.distance, 0.03f);
    EXPECT_NEAR(glm::dot(hit->normal, glm::normalize(c.normal)), 1, 1e-3f);
    // The sphere's centre at the moment of contact; the reported point must lie one radius from
    // it, which ties point and distance together.
    const Vec3 center = c.origin + glm::normalize(c.direction) * hit->distance;
    EXPECT_NEAR(glm::length(hit->point - center), c.radius, 0.03f) << "the contact is on the sphere";
  }
}

}  // namespace
}  // namespace wobble::physics_test
