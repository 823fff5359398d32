// The waypoint path follower on the virtual clock: steady travel along the points, one arrival notice at
// the last point, stopping and setting off again, and paths of children, one point or none.
#include <gtest/gtest.h>

#include <vector>

#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/path_follower.hpp"
#include "platform/scene/transform.hpp"

namespace wobble {
namespace {

constexpr float kFrame = 0.05f;

class PathFollowerTest : public ::testing::Test {
 protected:
  void SetUp() override { Logger::SetEcho(false); }
  void TearDown() override { Logger::SetEcho(true); }

  void Seconds(float s) {
    // Adding a half rounds to the nearest whole frame, so 1.5 s gives 30 steps even if the float
    // quotient lands just under 30.
    for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) app.Step(kFrame);
  }
  // A path whose points are children at the given positions, in order.
  WaypointPath* PathOf(const std::vector<Vec3>& points) {
    SceneObject* o = SceneObject::Create("Path");
    for (const Vec3& p : points) SceneObject::Create("Point", &o->transform())->transform().SetPosition(p);
    return o->AddComponent<WaypointPath>();
  }
  PathFollower* Follower(WaypointPath* path, float speed) {
    PathFollower* f = SceneObject::Create("Traveller")->AddComponent<PathFollower>();
    f->path = path;
    f->speed = speed;
    // Every follower made here adds to the same counter, so a test with two travellers sees their
    // total.
    f->AddLastPointListener([this] { ++arrivals; });
    return f;
  }
  static void ExpectAt(const PathFollower& f, const Vec3& p) {
    const Vec3 at = f.transform().position();
    EXPECT_NEAR(at.x, p.x, 1e-3f);
    EXPECT_NEAR(at.y, p.y, 1e-3f);
    EXPECT_NEAR(at.z, p.z, 1e-3f);
  }

  App app{AppOptions{.virtualClock = true}};
  int arrivals = 0;
};

TEST_F(PathFollowerTest, TravelsThePointsAtItsSpeedAndTellsOnceAtTheLast) {
  PathFollower* f = Follower(PathOf({{0, 0, 0}, {10, 0, 0}, {10, 0, 5}}), 5);
  f->StartMoving();
  // StartMoving puts the traveller on the first point itself, before any frame has run.
  ExpectAt(*f, {0, 0, 0});
  Seconds(1);
  ExpectAt(*f, {5, 0, 0});
  Seconds(1.5f);  // 12.5 of 15 units: round the corner
  ExpectAt(*f, {10, 0, 2.5f});
  EXPECT_TRUE(f->moving());
  EXPECT_EQ(arrivals, 0);
  // By now 3.5 s at speed 5 would cover 17.5 units of a 15 unit path; the traveller must halt on
  // the last point, not overshoot.
  Seconds(1);
  ExpectAt(*f, {10, 0, 5});
  EXPECT_FALSE(f->moving());
  EXPECT_EQ(arrivals, 1);
  Seconds(1);
  EXPECT_EQ(arrivals, 1) << "the notice comes once per arrival";
  ExpectAt(*f, {10, 0, 5});
}

TEST_F(PathFollowerTest, StopsWhereItIsAndSetsOffFromTheFirstPointAgain) {
  PathFollower* f = Follower(PathOf({{0, 0, 0}, {0, 0, -8}}), 4);
  f->StartMoving();
  Seconds(1);
  f->Stop();
  // Three more seconds would be enough to finish the path, so both checks below fail if Stop only
  // pauses for a moment.
  Seconds(3);
  ExpectAt(*f, {0, 0, -4});
  EXPECT_EQ(arrivals, 0) << "a stopped follower never arrives";
  f->StartMoving();
  ExpectAt(*f, {0, 0, 0});
  // Counted from the new start: 1.5 s at speed 4 is 6 units. The next second would make 10 of 8,
  // so it arrives.
  Seconds(1.5f);
  ExpectAt(*f, {0, 0, -6});
  Seconds(1);
  EXPECT_EQ(arrivals, 1);
}

TEST_F(PathFollowerTest, AuthoredPointsComeBeforeTheChildren) {
  // The child lies far off at x = 100, so a follower that used it would miss the expected position
  // by a wide margin.
  WaypointPath* path = PathOf({{100, 0, 0}});
  SceneObject* a = SceneObject::Create("A");
  SceneObject* b = SceneObject::Create("B");
  a->transform().SetPosition({0, 2, 0});
  b->transform().SetPosition({0, 2, 6});
  path->points = {&a->transform(), &b->transform()};
  PathFollower* f = Follower(path, 3);
  f->StartMoving();
  Seconds(1);
  ExpectAt(*f, {0, 2, 3});
}

TEST_F(PathFollowerTest, APathOfOnePointOrNoneArrivesAtOnce) {
  PathFollower* one = Follower(PathOf({{1, 2, 3}}), 5);
  // With no distance to travel, the notice comes from inside StartMoving, so it is counted before
  // any step.
  one->StartMoving();
  ExpectAt(*one, {1, 2, 3});
  EXPECT_EQ(arrivals, 1);
  // A null path also counts as an arrival; the counter goes from 1 to 2 because both followers
  // share it.
  PathFollower* none = Follower(nullptr, 5);
  none->StartMoving();
  EXPECT_EQ(arrivals, 2);
  Seconds(1);
  EXPECT_EQ(arrivals, 2);
}

TEST_F(PathFollowerTest, AListenerMayDestroyTheTraveller) {
  PathFollower* f = Follower(PathOf({{0, 0, 0}, {2, 0, 0}}), 10);
  Ref<SceneObject> traveller = f->gameObject();
  // Runs after two units at speed 10, about 0.2 s in, while the follower is still telling its
  // listeners. The captured Ref turns false once the object is gone, which the last check relies
  // on.
  f->AddLastPointListener([traveller] { Destroy(traveller.get()); });
  f->StartMoving();
  Seconds(0.5f);
  EXPECT_EQ(arrivals, 1);
  EXPECT_FALSE(traveller) << "gone at the end of the frame it arrived in";
}

}  // namespace
}  // namespace wobble
