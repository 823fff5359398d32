// Continuous collision: every part of a character, thrown down onto a hexagon tile as thin as the hexagon
// round's at the fastest speeds its parts reach in rounds (falls and flails up to 100 units per second),
// lands on the tile and stays on it; whether the tile stands still or is being shaken by code.
#include <gtest/gtest.h>

#include <string>

#include "physics_fixture.hpp"
#include "physics_ragdoll.hpp"

namespace wobble::physics_test {
namespace {

constexpr float kTileHalfHeight = 0.3f;

struct Drop {
  int part;
  float speed;
  bool shaken;  // the tile is moved by code every step, as a vanishing tile shakes
};

std::string Name(const ::testing::TestParamInfo<Drop>& info) {
  return std::string(kBodyPartNames[info.param.part]) + "_" + std::to_string(int(info.param.speed)) +
         (info.param.shaken ? "_shaken" : "_still");
}

// A hexagon tile of the round's size around the origin.
SceneObject* Tile() {
  SceneObject* tile = SceneObject::Create("Tile");
  tile->SetLayer(Layers::kGround);
  auto* mesh = tile->AddComponent<MeshCollider>();
  mesh->SetHexagonalPrism(1.7321f, 2 * kTileHalfHeight);
  mesh->convex = true;
  return tile;
}

class ContinuousDropTest : public PhysicsTest, public ::testing::WithParamInterface<Drop> {
 protected:
  // The part alone, its shape and mass as in the test character, falling from 4 units above the tile.
  SceneObject* Part(int index, CollisionDetectionMode mode) {
    const PartShape& shape = Parts()[index];
    SceneObject* o = SceneObject::Create(std::string(kBodyPartNames[index]));
    o->SetLayer(Layers::kBot);
    o->transform().SetPosition(Vec3(0.1f, kTileHalfHeight + 4, -0.1f));
    o->transform().SetEulerAngles(Vec3(25, 40, 10));
    switch (shape.shape) {
      case PartShape::kBox:
        o->AddComponent<BoxCollider>()->size = shape.size;
        break;
      case PartShape::kCapsule: {
        auto* c = o->AddComponent<CapsuleCollider>();
        c->radius = shape.size.x;
        c->height = shape.size.y;
        break;
      }
      case PartShape::kSphere:
        o->AddComponent<SphereCollider>()->radius = shape.size.x;
        break;
    }
    auto* rb = o->AddComponent<RigidBody>();
    rb->mass = shape.mass;
    rb->collisionDetectionMode = mode;
    return o;
  }

  // The lowest height the part's centre reached over 1.2 s after being thrown down.
  float LowestAfterThrow(SceneObject* part, SceneObject* tile, float speed, bool shaken) {
    Steps(1);
    part->GetComponent<RigidBody>()->SetVelocity(Vec3(0.2f, -speed, 0.1f));
    float lowest = part->transform().position().y;
    for (int i = 0; i < 60; ++i) {
      if (shaken) tile->transform().SetPosition(Vec3(0, (i % 2) ? -0.02f : 0.0f, 0));
      Steps(1);
      lowest = std::min(lowest, part->transform().position().y);
    }
    return lowest;
  }
};

TEST_P(ContinuousDropTest, APartThrownAtTheFastestSpeedLandsOnTheTile) {
  const Drop d = GetParam();
  SceneObject* tile = Tile();
  SceneObject* part = Part(d.part, CollisionDetectionMode::ContinuousDynamic);
  const float lowest = LowestAfterThrow(part, tile, d.speed, d.shaken);
  // Its centre never passes the tile's middle, and it rests on top.
  EXPECT_GT(lowest, 0.0f);
  EXPECT_GT(part->transform().position().y, kTileHalfHeight - 0.05f);
  EXPECT_LT(part->transform().position().y, kTileHalfHeight + 1.0f);
}

std::vector<Drop> Drops() {
  std::vector<Drop> drops;
  for (int part = 0; part < kBodyPartCount; ++part)
    for (float speed : {30.0f, 100.0f}) drops.push_back({part, speed, false});
  for (int part : {int(kHead), int(kRoot)}) drops.push_back({part, 100.0f, true});
  return drops;
}

INSTANTIATE_TEST_SUITE_P(BodyParts, ContinuousDropTest, ::testing::ValuesIn(Drops()), Name);

// The fixture can fail: without continuous detection the same throw goes through the tile.
TEST_F(PhysicsTest, ADiscretePartThrownAsFastPassesThroughTheTile) {
  Tile();
  SceneObject* head = SceneObject::Create("Head");
  head->transform().SetPosition(Vec3(0, 4, 0));
  head->AddComponent<SphereCollider>()->radius = Parts()[kHead].size.x;
  head->AddComponent<RigidBody>()->mass = Parts()[kHead].mass;
  Steps(1);
  head->GetComponent<RigidBody>()->SetVelocity(Vec3(0, -100, 0));
  Steps(10);
  EXPECT_LT(head->transform().position().y, -kTileHalfHeight);
}

}  // namespace
}  // namespace wobble::physics_test
