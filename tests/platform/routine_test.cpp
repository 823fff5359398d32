// Routines, delayed calls and the fixed step against the virtual clock.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/runtime/app.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {
namespace {

// Scripted component the tests drive: its routines append to log at each stage, so comparing log
// checks both that something ran and in what order. The counters do the same for delayed calls and
// fixed steps, and flag is the condition a test flips from outside.
class Host : public Component {
 public:
  std::vector<std::string> log;
  int ticks = 0;
  int fixedSteps = 0;
  bool flag = false;

  // The label is taken by value so that the coroutine frame holds its own copy. Callers pass
  // literals, and a reference to the temporary string would dangle once the routine suspends.
  Routine Waits(float seconds, std::string label) {
    log.push_back(label + " start");
    co_await WaitForSeconds(seconds);
    log.push_back(label + " done");
  }
  Routine Realtime(float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    log.push_back("realtime done");
  }
  Routine Frames() {
    for (int i = 0; i < 3; ++i) {
      log.push_back("frame " + std::to_string(Time::frameCount()));
      co_await WaitForNextFrame();
    }
  }
  Routine UntilFlag() {
    // The lambda reads flag through this, so a later change made by the test is seen when the
    // condition is next evaluated.
    co_await WaitUntil([this] { return flag; });
    log.push_back("flag seen");
  }
  Routine Outer() {
    log.push_back("outer start");
    co_await Waits(0.2f, "inner");
    log.push_back("outer done");
  }
  Routine EndOfFrame() {
    co_await WaitForEndOfFrame();
    log.push_back("end of frame");
  }
  void Tick() { ++ticks; }
  void Other() { log.push_back("other"); }
  void FixedUpdate() override { ++fixedSteps; }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { host = SceneObject::Create("host")->AddComponent<Host>(); }
  void StepFor(float seconds, float dt = 0.1f) {
    // The small tolerance absorbs float drift in t: StepFor(0.3f) makes three steps of 0.1, not a
    // fourth when the sum lands just under 0.3.
    for (float t = 0; t < seconds - 1e-4f; t += dt) app.Step(dt);
  }
  // Constructed before SetUp runs, so it exists when the host object is created. GoogleTest builds
  // a new fixture for each test, and checks such as "frame 0" and the fixed step count need the
  // static clock to start from zero each time.
  App app;
  Host* host = nullptr;
};

TEST_F(RoutineTest, RunsToTheFirstWaitInsideStartAndResumesWhenScaledTimeIsReached) {
  host->StartCoroutine(host->Waits(0.5f, "w"));
  EXPECT_EQ(host->log, (std::vector<std::string>{"w start"}));
  StepFor(0.4f);
  EXPECT_EQ(host->log.size(), 1u);
  app.Step(0.1f);
  EXPECT_EQ(host->log.back(), "w done");
}

TEST_F(RoutineTest, ScaledWaitsFreezeAtTimeScaleZeroButRealtimeWaitsDoNot) {
  host->StartCoroutine(host->Waits(0.3f, "scaled"));
  host->StartCoroutine(host->Realtime(0.3f));
  Time::SetTimeScale(0);
  StepFor(1.0f);
  EXPECT_EQ(host->log, (std::vector<std::string>{"scaled start", "realtime done"}));
  Time::SetTimeScale(2);
  // At scale 2 each 0.1 s step adds 0.2 s of scaled time, so the 0.3 s wait is still short after
  // this step and passes on the next, at 0.4 s.
  app.Step(0.1f);
  EXPECT_EQ(host->log.size(), 2u) << "0.2 s of scaled time is not enough";
  app.Step(0.1f);
  EXPECT_EQ(host->log.back(), "scaled done");
}

// Starting the four routines already logs "frame 0", "outer start" and "inner start". The inner
// routine finishes in frame 2, but its parent resumes only in frame 3, after the flag waiter,
// which was started earlier.
TEST_F(RoutineTest, NextFrameUntilEndOfFrameAndNestedRoutines) {
  host->StartCoroutine(host->Frames());
  host->StartCoroutine(host->UntilFlag());
  host->StartCoroutine(host->Outer());
  host->StartCoroutine(host->EndOfFrame());
  app.Step(0.1f);  // frame 1
  app.Step(0.1f);  // frame 2 reaches the inner routine's 0.2 s
  host->flag = true;
  app.Step(0.1f);  // frame 3: the condition holds, and the outer routine sees its child finished
  const std::vector<std::string> expected = {"frame 0",    "outer start",  "inner start",
                                             "frame 1",    "end of frame", "frame 2",
                                             "inner done", "flag seen",    "outer done"};
  EXPECT_EQ(host->log, expected);
}

TEST_F(RoutineTest, StopOneStopAllAndDeactivationStopRoutines) {
  const RoutineId a = host->StartCoroutine(host->Waits(0.2f, "a"));
  host->StartCoroutine(host->Waits(0.2f, "b"));
  host->StopCoroutine(a);
  StepFor(0.3f);
  EXPECT_EQ(host->log, (std::vector<std::string>{"a start", "b start", "b done"}));

  host->log.clear();
  host->StartCoroutine(host->Waits(0.2f, "c"));
  host->StopAllCoroutines();
  host->StartCoroutine(host->Waits(0.2f, "d"));
  // Deactivation ends "d" for good: reactivating the object does not resume it, so "d done" must
  // not appear.
  host->gameObject()->SetActive(false);
  host->gameObject()->SetActive(true);
  StepFor(0.5f);
  EXPECT_EQ(host->log, (std::vector<std::string>{"c start", "d start"}));
  EXPECT_EQ(Routines::RunningCount(), 0u);
}

TEST_F(RoutineTest, RoutineOfADestroyedObjectStops) {
  host->StartCoroutine(host->Waits(0.2f, "x"));
  Destroy(host->gameObject());
  StepFor(0.5f);
  // The count is static, so this check does not go through host after its object was destroyed.
  EXPECT_EQ(Routines::RunningCount(), 0u);
}

TEST_F(RoutineTest, DelayedCallsFireOnScaledTimeAndCancelByMethod) {
  host->Invoke(&Host::Tick, 0.25f);
  host->Invoke(&Host::Other, 0.25f);
  host->CancelInvoke(&Host::Other);
  EXPECT_TRUE(host->IsInvoking(&Host::Tick));
  EXPECT_FALSE(host->IsInvoking(&Host::Other));
  // With 0.1 s steps the 0.25 s delay is not yet due at 0.2 s and fires on the step that reaches
  // 0.3 s.
  StepFor(0.2f);
  EXPECT_EQ(host->ticks, 0);
  app.Step(0.1f);
  EXPECT_EQ(host->ticks, 1);
  EXPECT_TRUE(host->log.empty());
  EXPECT_FALSE(host->IsInvoking());
}

TEST_F(RoutineTest, RepeatingCallsCancelAllAndInactiveObjectsStillReceiveThem) {
  host->InvokeRepeating(&Host::Tick, 0.1f, 0.2f);
  // Unlike routines, which deactivation stops, repeating calls continue on an inactive object
  // until CancelInvoke.
  host->gameObject()->SetActive(false);
  StepFor(0.5f);  // fires at 0.1, 0.3, 0.5
  EXPECT_EQ(host->ticks, 3);
  host->CancelInvoke();
  StepFor(1.0f);
  EXPECT_EQ(host->ticks, 3);
}

TEST_F(RoutineTest, DelayedCallToADestroyedObjectIsDropped) {
  host->Invoke(&Host::Tick, 0.1f);
  // Taken before Destroy so that the test can observe the object's end without using the raw
  // pointer.
  Ref<Host> ref = host;
  Destroy(host->gameObject());
  StepFor(0.5f);
  EXPECT_FALSE(ref);
}

struct StepCase {
  float timeScale;
  float frame;
  int frames;
  int expectedSteps;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// StepCase. It makes parameters readable in test output.
void PrintTo(const StepCase& c, std::ostream* os) {
  *os << "scale " << c.timeScale << ", " << c.frames << " frames of " << c.frame << " s";
}

class FixedStepTest : public RoutineTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(FixedStepTest, FixedStepsFollowScaledTime) {
  const StepCase c = GetParam();
  Time::SetTimeScale(c.timeScale);
  for (int i = 0; i < c.frames; ++i) app.Step(c.frame);
  EXPECT_EQ(host->fixedSteps, c.expectedSteps);
  EXPECT_EQ(Time::fixedStepCount(), static_cast<uint64_t>(c.expectedSteps));
}

// With a 0.02 s fixed step, 60 frames of 1/60 s give 50 steps at scale 1 and 100 at scale 2. One
// 0.05 s frame gives 2, leaving 0.01 s over, and three 0.01 s frames give 1. A single 1 s frame
// gives 16 rather than 50, because catch-up within one frame is limited.
INSTANTIATE_TEST_SUITE_P(Scales, FixedStepTest,
                         ::testing::Values(StepCase{0.0f, 1 / 60.0f, 60, 0},
                                           StepCase{1.0f, 1 / 60.0f, 60, 50},
                                           StepCase{2.0f, 1 / 60.0f, 60, 100}, StepCase{1.0f, 0.05f, 1, 2},
                                           StepCase{1.0f, 0.01f, 3, 1}, StepCase{1.0f, 1.0f, 1, 16}));

TEST_F(RoutineTest, FrameTimeReadsTheFixedStepInsideFixedUpdate) {
  class Reader : public Component {
   public:
    // Starts at a value no step length can have, so the check also fails if FixedUpdate does not
    // run.
    float seen = -1;
    void FixedUpdate() override { seen = Time::deltaTime(); }
  };
  auto* r = host->gameObject()->AddComponent<Reader>();
  app.Step(0.05f);
  EXPECT_FLOAT_EQ(r->seen, 0.02f);
  // Outside FixedUpdate the same call must report the frame's own length again.
  EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
}

}  // namespace
}  // namespace wobble
