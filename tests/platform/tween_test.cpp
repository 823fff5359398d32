// Tweens on the virtual clock: eases, moves, time scale, delays, loops, rotations, sequences, kills,
// destroyed targets, shakes and callbacks that change the tween set while it runs.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/runtime/app.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/tween/tween.hpp"

namespace wobble {
namespace {

// At this step a linear tween of 1 second moves by a tenth per frame, so frame numbers in the
// tables read as tenths of a second.
constexpr float kFrame = 0.1f;

// The fixture holds no App. Tests create their own, often one per table row, so that the clock and
// the set of tweens start fresh.
class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Logger::SetEcho(false);
    Logger::ClearCapture();
  }
  void TearDown() override { Logger::SetEcho(true); }

  static void Steps(App& app, int frames, float dt = kFrame) {
    for (int i = 0; i < frames; ++i) app.Step(dt);
  }
  static SceneObject* Make(const Vec3& position = Vec3(0)) {
    SceneObject* o = SceneObject::Create("tweened");
    o->transform().SetPosition(position);
    return o;
  }
  // A float animated through To, with counters of the writes and callbacks.
  struct Value {
    // The tween's callbacks hold the address of this struct, so it must not be moved, and no App
    // may be stepped after it is gone while the tween is still active.
    float v = 0;
    int writes = 0;
    int updates = 0;
    int completions = 0;
    // Linear, so v equals the progress when it runs from 0 to 1. A later OnUpdate or OnComplete on
    // the returned tween replaces the counter set here; a test that does so counts for itself.
    Tween To(float end, float duration, Object* target = nullptr) {
      return Tweens::To([this] { return v; },
                        [this](float x) {
                          v = x;
                          ++writes;
                        },
                        end, duration, target)
          .SetEase(Ease::Linear)
          .OnUpdate([this] { ++updates; })
          .OnComplete([this] { ++completions; });
    }
  };
};

// A quarter and a half are enough to tell the shapes apart. For the quadratic eases at 0.25: in
// gives 0.25 * 0.25 = 0.0625, out gives 1 - 0.75 * 0.75 = 0.4375, and in-out gives 2 * 0.0625 =
// 0.125. The back eases leave the range 0 to 1 on purpose.
TEST_F(TweenTest, EasesFollowTheirFormulas) {
  struct Case {
    Ease ease;
    float quarter, half;
  };
  const Case cases[] = {
      {Ease::Linear, 0.25f, 0.5f},
      {Ease::InSine, 0.0761205f, 0.2928932f},
      {Ease::OutSine, 0.3826834f, 0.7071068f},
      {Ease::InOutSine, 0.1464466f, 0.5f},
      {Ease::InQuad, 0.0625f, 0.25f},
      {Ease::OutQuad, 0.4375f, 0.75f},
      {Ease::InOutQuad, 0.125f, 0.5f},
      {Ease::InCubic, 0.015625f, 0.125f},
      {Ease::OutCubic, 0.578125f, 0.875f},
      {Ease::InOutCubic, 0.0625f, 0.5f},
      {Ease::InBack, -0.0641366f, -0.0876975f},
      {Ease::OutBack, 0.8174097f, 1.0876975f},
      {Ease::OutBounce, 0.4726563f, 0.765625f},
      {Ease::OutElastic, 0.9116117f, 1.015625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.ease));
    EXPECT_NEAR(EaseValue(c.ease, 0), 0, 1e-6f);
    EXPECT_NEAR(EaseValue(c.ease, 0.25f), c.quarter, 1e-5f);
    EXPECT_NEAR(EaseValue(c.ease, 0.5f), c.half, 1e-5f);
    EXPECT_NEAR(EaseValue(c.ease, 1), 1, 1e-6f);
    EXPECT_NEAR(EaseValue(c.ease, 2), 1, 1e-6f);  // clamped
  }
}

TEST_F(TweenTest, MoveReachesItsEaseAtEachFrame) {
  struct Case {
    const char* name;
    // When false, the ease in the row is ignored and the tween keeps its default.
    bool setEase;
    Ease ease;
    std::vector<std::pair<int, float>> framesToX;  // cumulative frames of 0.1 s
  };
  // The default row after one frame: 10 * (1 - 0.9 * 0.9) = 1.9. The last entry lies past the end
  // at 1 second, where x must stay at 10.
  const Case cases[] = {
      {"linear", true, Ease::Linear, {{1, 1.0f}, {5, 5.0f}, {8, 8.0f}, {12, 10.0f}}},
      {"default out-quad", false, Ease::Linear, {{1, 1.9f}, {5, 7.5f}, {9, 9.9f}, {12, 10.0f}}},
      {"in-quad", true, Ease::InQuad, {{2, 0.4f}, {5, 2.5f}, {12, 10.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    SceneObject* o = Make(Vec3(0, 2, 3));
    int completions = 0;
    Tween t = DOMove(&o->transform(), Vec3(10, 2, 3), 1).OnComplete([&] { ++completions; });
    if (c.setEase) t.SetEase(c.ease);
    // A tween counts as active as soon as it is made, before its first frame.
    EXPECT_EQ(Tweens::ActiveCount(), 1);
    int frame = 0;
    for (const auto& [at, x] : c.framesToX) {
      // The table holds totals, so only the frames since the last entry are stepped.
      Steps(app, at - frame);
      frame = at;
      EXPECT_NEAR(o->transform().position().x, x, 1e-4f) << "frame " << at;
      EXPECT_FLOAT_EQ(o->transform().position().y, 2);
    }
    EXPECT_EQ(completions, 1);
    // The handle may be asked after the tween has ended; it then reports inactive.
    EXPECT_FALSE(t.IsActive());
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
}

TEST_F(TweenTest, UnscaledTweensIgnoreTheTimeScale) {
  struct Case {
    float timeScale;
    bool ignoreTimeScale;
    float progress;  // after 0.5 s of frames, on a 1 s linear tween
  };
  // Five frames are 0.5 s of real time. At scale 0.5 a scaled tween sees 0.25 s of it, and at
  // scale 0 none, while an unscaled one gets the full 0.5 s.
  const Case cases[] = {
      {0, false, 0}, {0, true, 0.5f}, {0.5f, false, 0.25f}, {0.5f, true, 0.5f}, {1, false, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.timeScale << " unscaled " << c.ignoreTimeScale);
    App app;
    Time::SetTimeScale(c.timeScale);
    Value value;
    value.To(1, 1).SetUpdate(c.ignoreTimeScale);
    Steps(app, 5);
    EXPECT_NEAR(value.v, c.progress, 1e-4f);
    EXPECT_EQ(value.completions, 0);
  }
}

TEST_F(TweenTest, DelayWaitsAndTheStartIsReadWhenPlayingBegins) {
  App app;
  SceneObject* o = Make();
  int completions = 0;
  // The delay comes on top of the duration, so this tween plays from 0.3 s to 1.3 s.
  DOMoveX(&o->transform(), 10, 1).SetEase(Ease::Linear).SetDelay(0.3f).OnComplete([&] { ++completions; });
  Steps(app, 2);
  EXPECT_FLOAT_EQ(o->transform().position().x, 0);
  o->transform().SetPosition(Vec3(4, 0, 0));  // moved during the delay: the tween starts from here
  Steps(app, 6);                              // 0.8 s: half way through the tween
  // Half way from 4 to 10 is 7. Had the start been read when the tween was made, x would be 5.
  EXPECT_NEAR(o->transform().position().x, 7, 1e-3f);
  // 1.2 s is past the duration but not past delay plus duration, so it must not be complete yet.
  Steps(app, 4);  // 1.2 s
  EXPECT_EQ(completions, 0);
  Steps(app, 2);  // 1.4 s
  EXPECT_EQ(completions, 1);
  EXPECT_FLOAT_EQ(o->transform().position().x, 10);
}

TEST_F(TweenTest, LoopsRestartOrGoBackAndForth) {
  struct Case {
    LoopType type;
    int loops;
    std::vector<std::pair<int, float>> framesToValue;
    bool endsAfter25Frames;
  };
  const Case cases[] = {
      {LoopType::Yoyo, 2, {{5, 0.5f}, {12, 0.8f}, {15, 0.5f}, {18, 0.2f}, {25, 0}}, true},
      {LoopType::Restart, 2, {{5, 0.5f}, {12, 0.2f}, {15, 0.5f}, {25, 1}}, true},
      {LoopType::Yoyo, -1, {{5, 0.5f}, {12, 0.8f}, {22, 0.2f}, {25, 0.5f}, {32, 0.8f}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "loops " << c.loops << " yoyo " << (c.type == LoopType::Yoyo));
    App app;
    Value value;
    Tween t = value.To(1, 1).SetLoops(c.loops, c.type);
    int frame = 0;
    for (const auto& [at, v] : c.framesToValue) {
      Steps(app, at - frame);
      frame = at;
      EXPECT_NEAR(value.v, v, 1e-4f) << "frame " << at;
    }
    // OnComplete runs once for the whole tween, not once per pass.
    EXPECT_EQ(value.completions, c.endsAfter25Frames ? 1 : 0);
    EXPECT_EQ(t.IsActive(), !c.endsAfter25Frames);
  }
}

TEST_F(TweenTest, FullWayRotationTurnsTheWholeDifference) {
  struct Case {
    RotateMode mode;
    float turned;   // degrees about z, summed frame by frame
    float halfway;  // local z at half time
  };
  // 3660 is ten full turns plus 60 degrees. Half of it, 1830, is five turns plus 30, so both modes
  // show 30 at half time and 60 at the end. Only the summed turn tells them apart.
  const Case cases[] = {
      {RotateMode::FastBeyond360, 3660, 30},
      {RotateMode::Fast, 60, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    App app;
    SceneObject* o = Make();
    Tween t = DOLocalRotate(&o->transform(), Vec3(0, 0, 3660), 1.5f, c.mode).SetEase(Ease::Linear);
    float turned = 0, last = 0;
    // The tween takes 150 frames of 0.01 s, so 160 leaves a margin and frame 75 is half time.
    for (int frame = 1; frame <= 160; ++frame) {
      app.Step(0.01f);
      const float z = o->transform().localEulerAngles().z;
      // DeltaAngle gives the shorter way round, so a frame must turn less than 180 degrees for the
      // sum to be right. Here it is 3660 / 150 = 24.4 degrees.
      turned += Math::DeltaAngle(last, z);
      last = z;
      if (frame == 75) {
        EXPECT_NEAR(z, c.halfway, 0.05f);
      }
    }
    EXPECT_NEAR(turned, c.turned, 0.5f);
    EXPECT_NEAR(o->transform().localEulerAngles().z, 60, 0.01f);
    EXPECT_FALSE(t.IsActive());
  }
}

TEST_F(TweenTest, RotateModesLandOnTheirRotation) {
  const Quat start = Math::Euler(0, 90, 0);
  const Vec3 angles(30, 0, 0);
  struct Case {
    const char* name;
    RotateMode mode;
    bool relative;
    Quat expected;
  };
  // The order of the product makes the difference between the last two rows: start on the left
  // turns about the object's own axes, start on the right about the world's. The relative row adds
  // the angles one by one instead, (0 + 30, 90, 0).
  const Case cases[] = {
      {"fast", RotateMode::Fast, false, Math::Euler(angles)},
      {"fast relative", RotateMode::Fast, true, Math::Euler(30, 90, 0)},
      {"beyond 360", RotateMode::FastBeyond360, false, Math::Euler(angles)},
      {"local axis add", RotateMode::LocalAxisAdd, false, start * Math::Euler(angles)},
      {"world axis add", RotateMode::WorldAxisAdd, false, Math::Euler(angles) * start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    App app;
    SceneObject* o = Make();
    o->transform().SetRotation(start);
    DORotate(&o->transform(), angles, 0.5f, c.mode).SetRelative(c.relative);
    // 0.6 s, one frame more than the tween needs.
    Steps(app, 6);
    EXPECT_LT(Math::Angle(o->transform().rotation(), c.expected), 0.05f);
  }
  App app;
  SceneObject* o = Make();
  DOLocalRotateQuaternion(&o->transform(), Math::Euler(0, 0, 120), 0.5f);
  Steps(app, 6);
  EXPECT_LT(Math::Angle(o->transform().localRotation(), Math::Euler(0, 0, 120)), 0.05f);
}

TEST_F(TweenTest, SequencePlacesStepsOnItsTimeline) {
  App app;
  SceneObject* o = Make();
  Transform* t = &o->transform();
  std::vector<std::pair<std::string, uint64_t>> events;
  // The text is captured by value, since the parameter is gone once mark returns; events is
  // captured by reference so that all callbacks fill one list.
  auto mark = [&](const char* what) {
    return [&events, what] { events.emplace_back(what, Time::frameCount()); };
  };
  // The timeline: x from 0 to 1 s, with the scale beside it until 0.5 s and a callback at 0.25 s;
  // a gap until 1.5 s, where the second callback sits; then y until 2.5 s. InsertCallback and Join
  // do not move the point where Append goes on.
  Sequence seq = Tweens::NewSequence()
                     .Append(DOMoveX(t, 1, 1).SetEase(Ease::Linear))
                     .Join(DOScale(t, 2, 0.5f).SetEase(Ease::Linear))
                     .InsertCallback(0.25f, mark("inserted"))
                     .AppendInterval(0.5f)
                     .AppendCallback(mark("appended"))
                     .Append(DOMoveY(t, 1, 1).SetEase(Ease::Linear))
                     .OnComplete(mark("complete"));
  EXPECT_FLOAT_EQ(seq.Duration(), 2.5f);
  EXPECT_EQ(Tweens::ActiveCount(), 1);  // its tweens do not play on their own

  Steps(app, 3);
  EXPECT_NEAR(t->position().x, 0.3f, 1e-4f);
  EXPECT_NEAR(t->localScale().x, 1.6f, 1e-4f);  // joined: runs alongside the first move
  Steps(app, 7);                                // 1.0 s
  EXPECT_NEAR(t->position().x, 1, 1e-4f);
  EXPECT_FLOAT_EQ(t->localScale().y, 2);
  Steps(app, 2);  // 1.2 s: inside the interval
  EXPECT_FLOAT_EQ(t->position().y, 0);
  t->SetPosition(Vec3(1, 5, 0));  // the last move starts from where it finds the object
  Steps(app, 8);                  // 2.0 s
  // Half way from 5 to 1 is 3; a start read when the sequence was made would give 0.5.
  EXPECT_NEAR(t->position().y, 3, 1e-3f);
  Steps(app, 10);
  EXPECT_FLOAT_EQ(t->position().y, 1);
  // A callback runs in the first frame that reaches its time, so the one at 0.25 s runs in frame
  // 3. The numbers hold because a new App counts its frames from 0.
  const std::vector<std::pair<std::string, uint64_t>> expected = {
      {"inserted", 3}, {"appended", 15}, {"complete", 25}};
  EXPECT_EQ(events, expected);
  EXPECT_FALSE(seq.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, SequenceLoopsReplayFromTheirStartValues) {
  struct Case {
    LoopType type;
    int loops;
    std::vector<std::tuple<int, float, float>> framesToValues;  // frame, first value, second value
    int callbacks;                                              // run only when playing forward
  };
  // At frame 25 a restarted sequence is 0.5 s into its second pass, so second must be back at 0
  // although it ended the first pass at 1. The yoyo is then at 1.5 s of its timeline on the way
  // back, so first is still 1.
  const Case cases[] = {
      {LoopType::Restart, 2, {{5, 0.5f, 0}, {15, 1, 0.5f}, {25, 0.5f, 0}, {35, 1, 0.5f}, {50, 1, 1}}, 2},
      {LoopType::Yoyo, 2, {{5, 0.5f, 0}, {15, 1, 0.5f}, {25, 1, 0.5f}, {35, 0.5f, 0}, {50, 0, 0}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type == LoopType::Yoyo ? "yoyo" : "restart");
    App app;
    Value first, second;
    int callbacks = 0, completions = 0;
    // No handle is kept; the sequence plays on without one.
    Tweens::NewSequence()
        .Append(first.To(1, 1))
        .Append(second.To(1, 1))
        .AppendCallback([&] { ++callbacks; })
        .SetLoops(c.loops, c.type)
        .OnComplete([&] { ++completions; });
    int frame = 0;
    for (const auto& [at, v1, v2] : c.framesToValues) {
      Steps(app, at - frame);
      frame = at;
      EXPECT_NEAR(first.v, v1, 1e-4f) << "frame " << at;
      EXPECT_NEAR(second.v, v2, 1e-4f) << "frame " << at;
    }
    EXPECT_EQ(callbacks, c.callbacks);
    EXPECT_EQ(completions, 1);
  }
}

// The inner sequence lasts 2 s with its loops, and the outer one plays it forward and then
// backward, 4 s in all. On the way back the outer time t stands for 4 - t of the inner: 2.5 s is
// 1.5 s, and 3.2 s is 0.8 s.
TEST_F(TweenTest, NestedSequencePlayedBackwardRunsNoCallbacks) {
  App app;
  Value value;
  int callbacks = 0, innerDone = 0, outerDone = 0;
  Sequence inner = Tweens::NewSequence()
                       .Append(value.To(1, 1))
                       .AppendCallback([&] { ++callbacks; })
                       .SetLoops(2)
                       .OnComplete([&] { ++innerDone; });
  Tweens::NewSequence().Append(inner).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++outerDone; });
  // The inner sequence is part of the outer one now and no longer counts or plays by itself.
  EXPECT_EQ(Tweens::ActiveCount(), 1);
  Steps(app, 15);  // forward through the inner sequence's second loop
  EXPECT_NEAR(value.v, 0.5f, 1e-4f);
  Steps(app, 10);  // outer 2.5 s: back half way through the inner's second loop
  EXPECT_NEAR(value.v, 0.5f, 1e-4f);
  EXPECT_EQ(callbacks, 2);
  Steps(app, 7);  // outer 3.2 s: back in the inner's first loop
  EXPECT_NEAR(value.v, 0.8f, 1e-4f);
  Steps(app, 10);
  EXPECT_FLOAT_EQ(value.v, 0);
  EXPECT_EQ(callbacks, 2);
  EXPECT_EQ(value.completions, 2);  // once per forward loop
  // The inner sequence reaches its end once going forward; passing it backward does not complete
  // it again.
  EXPECT_EQ(innerDone, 1);
  EXPECT_EQ(outerDone, 1);
}

TEST_F(TweenTest, KillByTargetStopsWhereItIs) {
  struct Case {
    bool complete;
    bool byTransform;
  };
  const Case cases[] = {{false, false}, {false, true}, {true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "complete " << c.complete << " by transform " << c.byTransform);
    App app;
    SceneObject* a = Make();
    SceneObject* b = Make();
    int aDone = 0, bDone = 0;
    float alpha = 1;
    DOMoveX(&a->transform(), 10, 1).SetEase(Ease::Linear).OnComplete([&] { ++aDone; });
    // The getter and setter work on a local float, so the object a is there just as the target by
    // which the tween can be killed.
    DOFade(
        a, [&] { return alpha; }, [&](float x) { alpha = x; }, 0, 1)
        .SetEase(Ease::Linear)
        .OnComplete([&] { ++aDone; });
    Tweens::NewSequence().Append(DOScale(&a->transform(), 3, 1)).OnComplete([&] { ++aDone; });
    DOMoveX(&b->transform(), 10, 1).OnComplete([&] { ++bDone; });
    Steps(app, 3);
    const float x = a->transform().position().x;
    Object* target = c.byTransform ? static_cast<Object*>(&a->transform()) : a;
    // An object and its transform count as the same target. The 3 are the move, the fade and the
    // sequence, which is found through the scale tween inside it.
    EXPECT_EQ(Tweens::Kill(target, c.complete), 3);
    // 1.5 s in all, long enough for a tween that had escaped the kill to finish and show itself in
    // the counts.
    Steps(app, 12);
    EXPECT_EQ(aDone, c.complete ? 3 : 0);
    // Without complete the object stays where frame 3 left it; with complete it jumps to the end
    // value.
    EXPECT_FLOAT_EQ(a->transform().position().x, c.complete ? 10 : x);
    EXPECT_FLOAT_EQ(alpha, c.complete ? 0 : 0.7f);
    EXPECT_EQ(bDone, 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
}

TEST_F(TweenTest, DestroyedTargetEndsQuietly) {
  enum Kind { kTransformMove, kValueWithTarget, kInsideSequence };
  for (Kind kind : {kTransformMove, kValueWithTarget, kInsideSequence}) {
    SCOPED_TRACE(kind);
    App app;
    SceneObject* o = Make();
    Value value;
    int calls = 0;
    switch (kind) {
      case kTransformMove:
        DOMoveX(&o->transform(), 5, 1).OnUpdate([&] { ++calls; }).OnComplete([&] { ++calls; });
        break;
      case kValueWithTarget:
        value.To(1, 1, o);
        break;
      // The first step ends at 0.2 s, so at 0.3 s the sequence is inside the move when its target
      // goes. The whole sequence must end there, without its later callback or its OnComplete.
      case kInsideSequence:
        Tweens::NewSequence()
            .Append(value.To(1, 0.2f))
            .Append(DOMoveX(&o->transform(), 5, 1))
            .AppendCallback([&] { ++calls; })
            .OnComplete([&] { ++calls; });
        break;
    }
    Steps(app, 3);
    // All counters in one sum: after the target is gone there may be no write, update or
    // completion from any of them.
    const int before = calls + value.writes + value.updates + value.completions;
    // Immediate, so the very next frame already meets a tween without its target.
    DestroyImmediate(o);
    Steps(app, 15);
    EXPECT_EQ(calls + value.writes + value.updates + value.completions, before);
    EXPECT_EQ(Tweens::ActiveCount(), 0);
  }
}

TEST_F(TweenTest, ShakeStaysWithinStrengthAndReturnsToTheStart) {
  struct Case {
    float strength;
    int vibrato;
    float randomness;
    bool fadeOut;
  };
  const Case cases[] = {{0.5f, 10, 90, true}, {0.25f, 20, 0, true}, {1, 10, 180, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.strength << " " << c.vibrato << " " << c.randomness);
    App app;
    const Vec3 start(1, 2, 3);
    SceneObject* o = Make(start);
    int completions = 0;
    DOShakePosition(&o->transform(), 1, c.strength, c.vibrato, c.randomness, false, c.fadeOut)
        .OnComplete([&] { ++completions; });
    float widest = 0, widestLate = 0;
    Vec3 firstOffset(0);
    bool onOneLine = true;
    // 59 frames of 1/60 s stop just short of the end, so each offset here belongs to a shake still
    // running.
    for (int frame = 1; frame <= 59; ++frame) {
      app.Step(1.0f / 60);
      const Vec3 offset = o->transform().localPosition() - start;
      const float d = glm::length(offset);
      EXPECT_LE(d, c.strength * 1.0001f) << "frame " << frame;
      widest = std::max(widest, d);
      // Frames 52 to 59 are the last stretch, where a fading shake must have dropped below a fifth
      // of its strength.
      if (frame > 51) widestLate = std::max(widestLate, d);
      // The first offset that is not zero sets the line against which the later ones are compared.
      if (firstOffset == Vec3(0)) firstOffset = offset;
      // The cross product with a unit vector has the length of the offset's distance from that
      // line. Offsets below 0.001 are left out, as they are too small to tell.
      if (d > 1e-3f && glm::length(glm::cross(Math::Normalized(firstOffset), offset)) > 1e-3f)
        onOneLine = false;
    }
    EXPECT_GT(widest, 0.5f * c.strength);
    if (c.fadeOut) {
      EXPECT_LT(widestLate, 0.2f * c.strength);
    }
    // Checked both ways: with no randomness the shake must keep to one line, and with some it must
    // leave it.
    EXPECT_EQ(onOneLine, c.randomness == 0);
    Steps(app, 2, 1.0f / 60);
    // An exact comparison: the start is put back as it was, with no rounding left over from the
    // offsets.
    EXPECT_EQ(o->transform().localPosition(), start);
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(TweenTest, CallbacksMayChangeTweensWhileTheyRun) {
  App app;
  Value a, b, c;
  Tween made;
  // At 0.15 s this ends in the second frame. The callback replaces the one Value installed, so it
  // raises the counter itself, and 1 is the right total.
  a.To(1, 0.15f).OnComplete([&] {
    ++a.completions;
    made = b.To(1, 1);  // starts next frame
    Tweens::KillById("c");
  });
  c.To(1, 1).SetId("c");
  Steps(app, 2);
  EXPECT_EQ(a.completions, 1);
  EXPECT_TRUE(made.IsActive());
  EXPECT_FLOAT_EQ(b.v, 0);
  // Read rather than worked out, because c may or may not have had its second frame before it was
  // killed. What matters is that it does not move again.
  const float cStopped = c.v;
  Steps(app, 5);
  EXPECT_NEAR(b.v, 0.5f, 1e-4f);
  EXPECT_FLOAT_EQ(c.v, cStopped);
  EXPECT_EQ(c.completions, 0);

  // Killing everything from inside an update, itself included.
  Value d, e;
  // b is still running at this point, half way through, so KillAll takes it along with d and e.
  // None of the three may complete.
  d.To(1, 1).OnUpdate([] { Tweens::KillAll(); });
  e.To(1, 1);
  Steps(app, 3);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  EXPECT_EQ(d.completions + e.completions + b.completions, 0);

  // Completing everything from inside an update: each completes once, with its end value.
  Value g, h;
  // g completes itself from within its own update, and h from outside its own. Neither may be
  // completed a second time when the frame goes on.
  g.To(1, 1).OnUpdate([] { Tweens::KillAll(true); });
  h.To(1, 1);
  Steps(app, 2);
  EXPECT_EQ(g.completions, 1);
  EXPECT_EQ(h.completions, 1);
  EXPECT_FLOAT_EQ(g.v + h.v, 2);
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  // Restarting from its own completion keeps it going (a group replayed whenever it ends).
  Value f;
  Tween replay = f.To(1, 1);
  // The handle is captured by value; a copy still controls the same tween.
  replay.OnComplete([&f, replay] {
    ++f.completions;
    replay.Restart();
  });
  // 3.5 s: it ends at 1, 2 and 3 s, is restarted each time, and is half way through the fourth
  // run.
  Steps(app, 35);
  EXPECT_EQ(f.completions, 3);
  EXPECT_TRUE(replay.IsActive());
  EXPECT_NEAR(f.v, 0.5f, 1e-4f);
}

TEST_F(TweenTest, ControlCallsAndEdgeCases) {
  App app;
  Value zero, paused, completed, relative;
  // A tween of no duration must still write its end value and complete once.
  zero.To(1, 0);
  Tween p = paused.To(1, 1);
  completed.To(1, 1).SetDelay(5).Complete();  // jumps to the end before it even started
  EXPECT_FLOAT_EQ(completed.v, 1);
  EXPECT_EQ(completed.completions, 1);
  relative.v = 2;
  // Relative makes 3 the distance and not the goal, so from 2 it ends at 5.
  relative.To(3, 1).SetRelative();
  Steps(app, 2);
  EXPECT_FLOAT_EQ(zero.v, 1);
  EXPECT_EQ(zero.completions, 1);
  p.Pause();
  EXPECT_FALSE(p.IsPlaying());
  Steps(app, 5);
  // The 5 frames of the pause do not count: 2 frames before it give 0.2, and 3 more after Play
  // give 0.5.
  EXPECT_NEAR(paused.v, 0.2f, 1e-4f);
  p.Play();
  Steps(app, 3);
  EXPECT_NEAR(paused.v, 0.5f, 1e-4f);
  Steps(app, 10);
  EXPECT_FLOAT_EQ(relative.v, 5);

  // Bad input: one line and nothing happens.
  Logger::ClearCapture();
  Tween none = DOMove(nullptr, Vec3(1), 1);
  EXPECT_FALSE(none.IsActive());
  // Calls on an empty handle must do nothing, so a chain after a failed DOMove needs no check.
  none.SetEase(Ease::InQuad).Kill();
  EXPECT_TRUE(Logger::CapturedContains("DOMove"));
  Value late;
  Sequence running = Tweens::NewSequence().AppendInterval(1);
  // One frame is enough to start the sequence; from then on its steps are fixed.
  Steps(app, 1);
  running.Append(late.To(1, 1));
  EXPECT_TRUE(Logger::CapturedContains("once it has started"));
  // The refused Append must leave the timeline at the 1 s of the interval.
  EXPECT_FLOAT_EQ(running.Duration(), 1);
}

TEST_F(TweenTest, AppResetDropsEveryTween) {
  // Declared outside the block, because the value and the handle are looked at after the first App
  // has ended.
  Value v;
  Tween old;
  {
    App first;
    old = v.To(1, 1);
    Steps(first, 2);
  }
  App second;
  EXPECT_FALSE(old.IsActive());
  EXPECT_EQ(Tweens::ActiveCount(), 0);
  // The tweens are dropped, not completed, so no callback runs when an App ends.
  EXPECT_EQ(v.completions, 0);
  Value fresh;
  // Shows that the tween system works again under the second App: five frames bring a new tween to
  // 0.5.
  fresh.To(1, 1);
  Steps(second, 5);
  EXPECT_NEAR(fresh.v, 0.5f, 1e-4f);
}

}  // namespace
}  // namespace wobble
