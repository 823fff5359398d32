// The level movers after known numbers of frames, and the clean-up components.
#include <gtest/gtest.h>

#include "game_fixture.hpp"

#include "levels/auto_destroy.hpp"
#include "levels/movers.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "round/game_controller.hpp"

namespace wobble {
namespace {

// Checks each mover by arithmetic: Make builds it on an inactive object, the test fills in its
// fields and switches it on, and after a set number of frames its position or angle must match the
// value worked out by hand. A frame is 0.02 s unless a test passes another length, so fifty make a
// second. Movers that depend on the round also need an idle round controller.
class MoversTest : public GameTest {
 protected:
  MoversTest() { frameSeconds = 0.02f; }
  // The object is handed back inactive so that the fields are set before the component first runs;
  // a caller that forgets to activate it sees no movement.
  template <class T>
  T* Make(const Vec3& at = Vec3(0)) {
    SceneObject* o = SceneObject::Create(typeid(T).name());
    o->transform().SetLocalPosition(at);
    o->SetActive(false);
    T* c = o->AddComponent<T>();
    return c;
  }
};

TEST_F(MoversTest, PunchPlatformMovesAFixedAmountPerFrameAndTogglesThePunch) {
  auto* p = Make<PunchPlatform>();
  p->Zmin = 0;
  p->Zmax = 0.05f;
  p->moveSpeed = 0.01f;
  p->isGoingIn = true;
  SceneObject* punch = SceneObject::Create("Punch");
  punch->SetActive(false);
  p->_Punch = punch;
  p->gameObject()->SetActive(true);
  Frames(3, 0.1f);  // frame length does not matter
  // Going in, it sets out from Zmax although it was made at 0: 0.05 - 3 x 0.01 = 0.02. The next
  // three steps cover the remaining 0.02 and the turn.
  EXPECT_NEAR(p->transform().localPosition().z, 0.02f, 1e-5);
  Frames(3, 0.001f);
  EXPECT_FALSE(p->isGoingIn) << "turned at Zmin";
  EXPECT_TRUE(punch->activeSelf());
  EXPECT_NEAR(p->transform().localPosition().z, 0.0f, 1e-5);
}

TEST_F(MoversTest, SlidingDoorStartsAtMinYAndPausesHalfASecondAtTheTop) {
  IdleRound(true);
  auto* d = Make<SlidingDoor>();
  d->minY = 0;
  d->maxY = 1;
  d->moveSpeed = 2;
  d->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_NEAR(d->transform().localPosition().y, 0.04f, 1e-4) << "starts at minY and rises 2 units/s";
  Frames(30);  // reaches the top at 0.5 s
  EXPECT_FLOAT_EQ(d->transform().localPosition().y, 1);
  Frames(20);  // staying
  EXPECT_FLOAT_EQ(d->transform().localPosition().y, 1);
  // The climb takes 25 frames at 0.04 each and the stay another 25, so frame 61 is well into the
  // way down.
  Frames(10);
  EXPECT_LT(d->transform().localPosition().y, 1) << "comes down after the stay";
}

TEST_F(MoversTest, SlidingHurdleWaitsForTheRoundAndBouncesWithoutPause) {
  GameController& gc = IdleRound(false);
  auto* h = Make<SlidingHurdle>();
  h->minX = -1;
  h->maxX = 1;
  h->moveSpeed = 12.5f;  // 0.25 per frame, exact in binary
  h->gameObject()->SetActive(true);
  Frames(5);
  EXPECT_FLOAT_EQ(h->transform().localPosition().x, 1) << "still until the round runs";
  gc.IsGameStarted = true;
  Frames(8);  // 2 units of travel: reaches minX and turns
  EXPECT_FLOAT_EQ(h->transform().localPosition().x, -1);
  // The flag is false while x climbs away from minX, as the next frame shows; don't read the
  // direction from its name.
  EXPECT_FALSE(h->isMoveRight);
  Frames(1);
  EXPECT_NEAR(h->transform().localPosition().x, -0.75f, 1e-5);
}

TEST_F(MoversTest, RotationOnAxisPassesItsEndSpeedOnTheFirstFrame) {
  auto* r = Make<RotationOnAxis>();
  r->speed = 0.01f;
  r->gameObject()->SetActive(true);
  Frames(50);  // one second
  // The speed jumps by 10 on the first frame, beyond its end value, and then holds. The angle
  // confirms it: 10.01 degrees after one second, where a gradual rise would have turned less.
  EXPECT_NEAR(r->speed, 10.01f, 1e-3);
  const float z = r->transform().localEulerAngles().z;
  EXPECT_NEAR(z, 10.01f, 0.05f);
}

TEST_F(MoversTest, RotateOnAxisKeepsTurningWhileThePauseHoldsTime) {
  auto* r = Make<RotateOnAxis>();
  r->speed = 90;
  r->gameObject()->SetActive(true);
  Time::SetTimeScale(0);
  // Ten frames of 0.1 s are one second of real time, hence 90 degrees; scaled time would give 0.
  Frames(10, 0.1f);
  EXPECT_NEAR(r->transform().localEulerAngles().z, 90, 0.1);
}

TEST_F(MoversTest, RotateAroundParentCirclesItsParent) {
  SceneObject* parent = SceneObject::Create("Centre");
  auto* r = Make<RotateAroundParent>(Vec3(0, 0, 10));
  r->transform().SetParent(&parent->transform(), false);
  // Set again after parenting, so that the 10 units are measured from the parent and give the
  // radius of the circle.
  r->transform().SetLocalPosition(Vec3(0, 0, 10));
  r->direction = RotateAroundParent::Direction::Up;
  r->rotationAngleSpeed = 90;  // degrees per frame
  r->gameObject()->SetActive(true);
  Frames(1);
  EXPECT_NEAR(glm::distance(r->transform().position(), Vec3(10, 0, 0)), 0, 1e-3);
  Frames(1);
  EXPECT_NEAR(glm::distance(r->transform().position(), Vec3(0, 0, -10)), 0, 1e-3);
}

TEST_F(MoversTest, CleanUpComponents) {
  // Held by a Ref because the object will be destroyed, and the Ref then reads false. The pooled
  // one is only switched off, so a plain pointer to it stays good.
  Ref<SceneObject> spent = Make<AutoDestroy>()->gameObject();
  spent->SetActive(true);
  auto* pooled = Make<ParticleAutoDis>();
  pooled->gameObject()->SetActive(true);
  // 99 frames are 1.98 s and two more make 2.02 s, one on each side of the 2 s limit.
  Frames(99);
  EXPECT_TRUE(spent);
  EXPECT_TRUE(pooled->gameObject()->activeSelf());
  Frames(2);
  EXPECT_FALSE(spent) << "gone 2 s after it was enabled";
  EXPECT_FALSE(pooled->gameObject()->activeSelf()) << "back to its pool";

  SceneObject* faller = SceneObject::Create("Faller");
  auto* h = Make<HeightDestroy>();
  h->target = &faller->transform();
  h->gameObject()->SetActive(true);
  Ref<SceneObject> watcher = h->gameObject();
  // The heights -19 and -21 lie on either side of the limit. It is the watching object that goes,
  // not the target it follows.
  faller->transform().SetPosition(Vec3(0, -19, 0));
  Frames(1);
  EXPECT_TRUE(watcher);
  faller->transform().SetPosition(Vec3(0, -21, 0));
  Frames(1);
  EXPECT_FALSE(watcher);
}

}  // namespace
}  // namespace wobble
