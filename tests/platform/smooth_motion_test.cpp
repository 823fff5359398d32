// Smooth motion: a body moving at constant speed under 60 Hz frames with 50 Hz physics is drawn (and read by
// a camera) moving by equal steps, while its physics pose, which game logic reads, keeps to the steps; what
// code puts somewhere is drawn there at once.
#include <gtest/gtest.h>

#include <vector>

#include "physics_fixture.hpp"
#include "platform/runtime/time.hpp"

namespace wobble::physics_test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kSpeed = 6.0f;

class SmoothMotionTest : public PhysicsTest {
 protected:
  // A weightless box gliding along +x at kSpeed, with a drawn child.
  SceneObject* Glider() {
    SceneObject* o = SceneObject::Create("Glider");
    o->AddComponent<BoxCollider>()->size = Vec3(1);
    auto* rb = o->AddComponent<RigidBody>();
    rb->useGravity = false;
    rb->drag = 0;
    SceneObject* look = SceneObject::Create("Look", &o->transform());
    look->transform().SetLocalPosition(Vec3(0, 1, 0));
    Frame();
    rb->SetVelocity(Vec3(kSpeed, 0, 0));
    return o;
  }
  void Frame() { app.Step(kFrame); }
};

TEST_F(SmoothMotionTest, ABodyAtConstantSpeedIsDrawnMovingByEqualStepsAt60Hz) {
  SceneObject* o = Glider();
  Transform& look = *o->transform().GetChild(0);
  for (int i = 0; i < 12; ++i) Frame();  // past the first step's start
  std::vector<float> drawn, physics, child;
  for (int i = 0; i < 30; ++i) {
    Frame();
    drawn.push_back(o->transform().renderPosition().x);
    physics.push_back(o->transform().position().x);
    child.push_back(look.renderMatrix()[3].x);
    EXPECT_NEAR(look.renderPosition().x, child.back(), 1e-5f);
    EXPECT_NEAR(glm::distance(look.renderPosition(), o->transform().renderPosition() + Vec3(0, 1, 0)), 0,
                1e-4f);
  }
  int standing = 0;
  for (size_t i = 1; i < drawn.size(); ++i) {
    EXPECT_NEAR(drawn[i] - drawn[i - 1], kSpeed * kFrame, 1e-3f) << "frame " << i;
    EXPECT_NEAR(child[i] - child[i - 1], kSpeed * kFrame, 1e-3f) << "frame " << i;
    // The physics state moves only in frames that hold a step, by a whole step's way.
    const float moved = physics[i] - physics[i - 1];
    if (moved < 1e-4f)
      ++standing;
    else
      EXPECT_NEAR(moved, kSpeed * Time::kFixedDeltaTime, 1e-3f) << "frame " << i;
    EXPECT_LE(drawn[i], physics[i] + 1e-4f) << "drawn between the last two states";
    EXPECT_GE(drawn[i], physics[i] - kSpeed * Time::kFixedDeltaTime - 1e-4f);
  }
  EXPECT_EQ(standing, 5) << "one frame in six holds no fixed step";
}

TEST_F(SmoothMotionTest, APoseSetByCodeIsDrawnWhereItWasPut) {
  SceneObject* o = Glider();
  for (int i = 0; i < 7; ++i) Frame();
  o->transform().SetPosition(Vec3(50, 0, 0));
  EXPECT_EQ(o->transform().renderPosition(), Vec3(50, 0, 0));
  EXPECT_EQ(Vec3(o->transform().GetChild(0)->renderMatrix()[3]), Vec3(50, 1, 0));
  // After the next step it glides on from there, never from where it was before.
  Frame();
  Frame();
  EXPECT_GE(o->transform().renderPosition().x, 50.0f);
  EXPECT_LT(o->transform().renderPosition().x, 50.0f + 2 * kSpeed * Time::kFixedDeltaTime);
}

TEST_F(SmoothMotionTest, ABodyAtRestOrWithoutPhysicsIsDrawnAtItsPose) {
  SceneObject* still = Box("Still", Vec3(0, 0.5f, 0), Vec3(1), 1);
  Ground();
  SceneObject* plain = SceneObject::Create("Plain");
  plain->transform().SetPosition(Vec3(3, 4, 5));
  for (int i = 0; i < 200; ++i) Frame();  // settled and asleep
  EXPECT_NEAR(glm::distance(still->transform().renderPosition(), still->transform().position()), 0, 1e-4f);
  EXPECT_EQ(plain->transform().renderPosition(), Vec3(3, 4, 5));
  EXPECT_EQ(plain->transform().renderMatrix(), plain->transform().localToWorldMatrix());
}

}  // namespace
}  // namespace wobble::physics_test
