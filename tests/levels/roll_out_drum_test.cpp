// The roll-out drum is stood on through many small pieces in place of one hull per run between holes. A
// character thrown down onto the turning drum at the fastest speeds its parts reach in rounds (falls and
// flails up to 100 units per second) lands on it and stays on top: feet, head or side first, on a piece's
// middle or where two overlap. The round's characters collide discretely, as they do here; pieces a slat
// deep let half of these throws through, and deep ones meeting edge to edge a third of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/layers.hpp"
#include "game_fixture.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics_ragdoll.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/template_loader.hpp"

namespace wobble {
namespace {

struct Throw {
  float roll;  // degrees about the course: 0 feet first, 180 head first
  float x;     // across the drum's top
  float speed;
};

std::string Name(const ::testing::TestParamInfo<Throw>& info) {
  const Throw& t = info.param;
  return "roll" + std::to_string(int(t.roll)) + "_x" + std::to_string(int(t.x * 10)) + "_" +
         std::to_string(int(t.speed));
}

class DrumThrowTest : public GameTest, public ::testing::WithParamInterface<Throw> {
 protected:
  DrumThrowTest() { frameSeconds = 0.02f; }  // one physics step a frame
};

TEST_P(DrumThrowTest, ACharacterThrownDownLandsOnTheDrumAndStaysOnTop) {
  const Throw t = GetParam();
  IdleRound(true);  // the drum turns while a round runs
  std::shared_ptr<Template> level = Templates::LoadNow("RollOut");
  ASSERT_TRUE(level);
  const Transform* drum = level->prototype().transform().Find("Drums/Drum 0");
  ASSERT_TRUE(drum);
  Instantiate(*drum->gameObject());
  const float z = drum->position().z;
  Frames(1);
  const int ground = LayerMask::GetMask("Ground");
  auto surface = [&](float x) {
    auto hit = Physics::Raycast(Vec3(x, 5, z), Vec3(0, -1, 0), 10, ground);
    return hit ? hit->point.y : -100.0f;
  };
  const float top = surface(t.x);
  ASSERT_GT(top, -0.5f) << "a piece under the throw";

  physics_test::Ragdoll r = physics_test::MakeRagdoll(Vec3(t.x, top + 3, z));
  r.character->transform().SetRotation(Math::AngleAxis(t.roll, Vec3(0, 0, 1)));
  Frames(1);
  for (RigidBody* b : r.bodies) b->SetVelocity(Vec3(0.2f, -t.speed, 0.1f));
  auto aboveFace = [&](const SceneObject* p) {
    const Vec3 at = p->transform().position();
    return at.y - surface(at.x);
  };
  float lowest = 100;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    for (SceneObject* p : r.parts) lowest = std::min(lowest, aboveFace(p));
  }
  // A part may sink into the face for a step, never through it; at the end every part is on top (a loaded
  // foot rests a little in it) and the character lies on the drum.
  EXPECT_GT(lowest, -2.5f);
  for (SceneObject* p : r.parts) EXPECT_GT(aboveFace(p), -0.25f) << p->name();
  EXPECT_LT(aboveFace(r.parts[kRoot]), 1.5f);
  EXPECT_TRUE(r.Finite());
}

std::vector<Throw> Throws() {
  std::vector<Throw> throws;
  for (float roll : {0.0f, 90.0f, 180.0f})
    for (float x : {0.0f, 1.2f, 2.4f, 3.6f}) throws.push_back({roll, x, 100});
  for (float roll : {0.0f, 180.0f}) throws.push_back({roll, 1.2f, 30});
  return throws;
}

INSTANTIATE_TEST_SUITE_P(Throws, DrumThrowTest, ::testing::ValuesIn(Throws()), Name);

}  // namespace
}  // namespace wobble
