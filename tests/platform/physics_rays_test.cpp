// Rays against single balls, capsules and convex hulls, solved directly rather than by Bullet's iterative
// cast: where they enter, the normal there, misses just past the surface, turned shapes, and rays that start
// inside (never reported).
#include <gtest/gtest.h>

#include <tuple>

#include "physics_fixture.hpp"

namespace wobble::physics_test {
namespace {

enum class Shape { kBall, kUpright, kLying, kHex, kTurnedBody };

struct RayCase {
  const char* name;
  Shape shape;
  Vec3 from, direction;
  float distance;  // below 0: no hit
  Vec3 normal;
};

// Each shape at the origin: a ball of radius 0.5; capsules of radius 0.5 and height 2, upright or lying
// along x; a hexagonal prism of corner radius 1 and height 0.4 (hull margin 0.01); an upright capsule on a
// body turned to lie along x.
SceneObject* Make(Shape shape) {
  SceneObject* o = SceneObject::Create("shape");
  switch (shape) {
    case Shape::kBall:
      o->AddComponent<SphereCollider>()->radius = 0.5f;
      break;
    case Shape::kUpright:
    case Shape::kLying:
    case Shape::kTurnedBody: {
      auto* c = o->AddComponent<CapsuleCollider>();
      c->radius = 0.5f;
      c->height = 2;
      c->direction = shape == Shape::kLying ? 0 : 1;
      if (shape == Shape::kTurnedBody) {
        o->transform().SetEulerAngles(Vec3(0, 0, 90));
        o->AddComponent<RigidBody>()->isKinematic = true;
      }
      break;
    }
    case Shape::kHex: {
      auto* m = o->AddComponent<MeshCollider>();
      m->SetHexagonalPrism(1, 0.4f);
      m->convex = true;
      break;
    }
  }
  return o;
}

class RayShapeTest : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RayShapeTest, TheRayEntersWhereTheSurfaceIs) {
  const RayCase c = GetParam();
  SceneObject* o = Make(c.shape);
  auto hit = Physics::Raycast(c.from, c.direction, 20);
  if (c.distance < 0) {
    EXPECT_FALSE(hit) << "hit at " << (hit ? hit->distance : 0);
    return;
  }
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->gameObject.get(), o);
  EXPECT_NEAR(hit->distance, c.distance, 2e-3f);
  EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0, 2e-3f)
      << hit->normal.x << " " << hit->normal.y << " " << hit->normal.z;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, RayShapeTest,
    ::testing::Values(
        RayCase{"BallOffCentre", Shape::kBall, {-5, 0.3f, 0}, {1, 0, 0}, 4.6f, {-0.8f, 0.6f, 0}},
        RayCase{"BallMissedJustAbove", Shape::kBall, {-5, 0.51f, 0}, {1, 0, 0}, -1, {}},
        RayCase{"BallFromInside", Shape::kBall, {0.1f, 0, 0}, {1, 0, 0}, -1, {}},
        RayCase{"UprightSide", Shape::kUpright, {-5, 0.4f, 0}, {1, 0, 0}, 4.5f, {-1, 0, 0}},
        RayCase{"UprightTop", Shape::kUpright, {0, 5, 0}, {0, -1, 0}, 4, {0, 1, 0}},
        RayCase{"UprightRoundEnd", Shape::kUpright, {-5, 0.8f, 0}, {1, 0, 0}, 4.6f, {-0.8f, 0.6f, 0}},
        RayCase{"UprightFromInside", Shape::kUpright, {0, 0.9f, 0}, {0, 1, 0}, -1, {}},
        RayCase{"LyingRoundEnd", Shape::kLying, {0.9f, 5, 0}, {0, -1, 0}, 4.7f, {0.8f, 0.6f, 0}},
        RayCase{"LyingMissedPastTheEnd", Shape::kLying, {1.01f, 5, 0}, {0, -1, 0}, -1, {}},
        RayCase{"TurnedBodySide", Shape::kTurnedBody, {0.3f, 5, 0}, {0, -1, 0}, 4.5f, {0, 1, 0}},
        RayCase{"HexTop", Shape::kHex, {0.2f, 5, 0.3f}, {0, -1, 0}, 4.79f, {0, 1, 0}},
        RayCase{"HexFlatSide", Shape::kHex, {0, 0, -5}, {0, 0, 1}, 5 - 0.866f - 0.01f, {0, 0, -1}},
        RayCase{"HexMissedBelow", Shape::kHex, {0, -0.22f, -5}, {0, 0, 1}, -1, {}},
        RayCase{"HexFromInside", Shape::kHex, {0, 0, 0}, {0, 0, 1}, -1, {}},
        RayCase{"HexSlanted", Shape::kHex, {0, 5.21f, -5}, {0, -1, 1}, 5 * 1.41421f, {0, 1, 0}}),
    [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace wobble::physics_test

namespace wobble::physics_test {
namespace {

// Tiles of one vertex list share the work of their hull; a scaled one still gets its own.
TEST_F(PhysicsTest, HullsOfOneVertexListAtTwoScalesKeepTheirOwnSize) {
  SceneObject* small = Make(Shape::kHex);
  SceneObject* large = Make(Shape::kHex);
  large->transform().SetPosition(Vec3(10, 0, 0));
  large->transform().SetLocalScale(Vec3(2));
  SceneObject* again = Make(Shape::kHex);
  again->transform().SetPosition(Vec3(-10, 0, 0));
  for (auto [o, x, distance] :
       {std::tuple{small, 0.0f, 4.79f}, {large, 10.0f, 4.59f}, {again, -10.0f, 4.79f}}) {
    auto hit = Physics::Raycast(Vec3(x + 0.2f, 5, 0.3f), Vec3(0, -1, 0), 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject.get(), o);
    EXPECT_NEAR(hit->distance, distance, 2e-3f);
  }
  // The large one's side is twice as far out.
  auto side = Physics::Raycast(Vec3(10, 0, -5), Vec3(0, 0, 1), 20);
  ASSERT_TRUE(side);
  EXPECT_NEAR(side->distance, 5 - 2 * 0.866f - 0.01f, 2e-3f);
}

}  // namespace
}  // namespace wobble::physics_test
