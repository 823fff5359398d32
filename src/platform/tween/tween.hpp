#pragma once
// Tweens: a value eased from where it is to where it should be, advanced once a frame after the delayed
// calls (scaled time unless told to ignore the time scale). Tween and Sequence are small handles (a slot and
// a generation, copied freely); a handle whose tween completed or was killed reads as inactive and every call
// on it does nothing, so keeping one around is always safe.
//
// A tween reads its start value when it starts playing, after its delay. It is removed when it completes, its
// completion callback running once. A tween with a target (the transform for transform tweens) ends quietly,
// without callbacks, once that target is destroyed. Tweens::Kill stops tweens where they are.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/math/math.hpp"

namespace wobble {

class Object;
class Transform;

enum class Ease : uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,  // the default
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InBack,
  OutBack,
  OutBounce,
  OutElastic,
};

enum class LoopType : uint8_t { Restart, Yoyo };

enum class RotateMode : uint8_t {
  Fast,           // the shortest way to the end rotation
  FastBeyond360,  // each Euler angle turns the whole difference: 3660 turns ten times and 60 more
  WorldAxisAdd,   // adds the angles about the parent's axes
  LocalAxisAdd,   // adds the angles about the object's own axes
};

// The eased fraction at t, t clamped to [0, 1]; back and elastic eases overshoot in between.
float EaseValue(Ease ease, float t);

struct TweenAccess;

class Tween {
 public:
  Tween() = default;  // a handle to nothing

  // Setup; each returns the same handle for chaining. Delay and loops of a tween inside a sequence are fixed
  // when it is added.
  Tween SetEase(Ease ease) const;
  Tween SetDelay(float seconds) const;
  Tween SetUpdate(bool ignoreTimeScale) const;
  Tween SetLoops(int loops, LoopType type = LoopType::Restart) const;  // -1 loops forever
  Tween SetRelative(bool relative = true) const;                       // end value = start value + end value
  Tween SetId(std::string id) const;
  // The object Tweens::Kill finds this tween by; destroying it ends the tween quietly.
  Tween SetTarget(Object* target) const;
  Tween OnComplete(std::function<void()> fn) const;
  Tween OnUpdate(std::function<void()> fn) const;

  // Control, for tweens that are not inside a sequence (control the sequence instead).
  void Kill(bool complete = false) const;
  // Jumps to the end (of the current loop when looping forever) and completes.
  void Complete() const;
  void Pause() const;
  void Play() const;
  // Back to the start values read when it first started, delay included; playing. Works from inside the
  // tween's own completion callback, which keeps it alive.
  void Restart() const;

  bool IsActive() const;
  bool IsPlaying() const;  // active, not paused and not complete
  float Duration() const;  // one pass, without delay and loops; a sequence's timeline length

  friend bool operator==(const Tween&, const Tween&) = default;

 private:
  friend struct TweenAccess;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// A timeline of tweens, intervals and callbacks. Tweens added to it are owned by it and play only as part of
// it. A sequence runs on linear time; steps can be added until it starts playing.
class Sequence {
 public:
  Sequence() = default;  // a handle to nothing; Tweens::NewSequence() makes one

  Sequence Append(Tween tween) const;  // after everything so far
  Sequence Join(Tween tween) const;    // together with the tween appended or inserted last
  Sequence Insert(float atTime, Tween tween) const;
  Sequence Prepend(Tween tween) const;  // before everything, pushing the rest later
  Sequence AppendInterval(float seconds) const;
  Sequence AppendCallback(std::function<void()> fn) const;
  Sequence InsertCallback(float atTime, std::function<void()> fn) const;

  Sequence SetDelay(float seconds) const { return Chain(tween_.SetDelay(seconds)); }
  Sequence SetUpdate(bool ignoreTimeScale) const { return Chain(tween_.SetUpdate(ignoreTimeScale)); }
  Sequence SetLoops(int loops, LoopType type = LoopType::Restart) const {
    return Chain(tween_.SetLoops(loops, type));
  }
  Sequence SetId(std::string id) const { return Chain(tween_.SetId(std::move(id))); }
  Sequence SetTarget(Object* target) const { return Chain(tween_.SetTarget(target)); }
  Sequence OnComplete(std::function<void()> fn) const { return Chain(tween_.OnComplete(std::move(fn))); }
  Sequence OnUpdate(std::function<void()> fn) const { return Chain(tween_.OnUpdate(std::move(fn))); }

  void Kill(bool complete = false) const { tween_.Kill(complete); }
  void Complete() const { tween_.Complete(); }
  void Pause() const { tween_.Pause(); }
  void Play() const { tween_.Play(); }
  void Restart() const { tween_.Restart(); }
  bool IsActive() const { return tween_.IsActive(); }
  bool IsPlaying() const { return tween_.IsPlaying(); }
  float Duration() const { return tween_.Duration(); }

  operator Tween() const { return tween_; }

 private:
  friend struct TweenAccess;
  Sequence Chain(Tween) const { return *this; }
  Tween tween_;
};

namespace Tweens {

Sequence NewSequence();

// Eases a value read through getter and written through setter. The optional target is what Kill finds the
// tween by, and destroying it ends the tween quietly (the getter and setter are not called again).
Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration,
         Object* target = nullptr);
Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 endValue, float duration,
         Object* target = nullptr);
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 endValue, float duration,
         Object* target = nullptr);
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration,
         Object* target = nullptr);

// Kills every tween whose target is target, and every sequence holding one. A scene object and its transform
// count as one target, whichever is given. Returns how many were killed. Without complete they stop where
// they are and no callback runs.
int Kill(Object* target, bool complete = false);
int KillById(std::string_view id, bool complete = false);
void KillAll(bool complete = false);
// Tweens and sequences playing on their own (not those inside a sequence).
int ActiveCount();

}  // namespace Tweens

// Alpha fades; a class with an alpha (material, canvas group, text) adds a one-line overload over this.
Tween DOFade(Object* target, std::function<float()> getter, std::function<void(float)> setter, float endAlpha,
             float duration);
// Anchored-position moves of UI elements, likewise; the one-axis forms leave the other axis to others.
Tween DOAnchorPos(Object* target, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
                  Vec2 endValue, float duration);
Tween DOAnchorPosX(Object* target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, float endX,
                   float duration);
Tween DOAnchorPosY(Object* target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, float endY,
                   float duration);

// Transform tweens; their target is the transform. One-axis forms change only that axis each frame.
Tween DOMove(Transform* transform, const Vec3& endValue, float duration);
Tween DOMoveX(Transform* transform, float endValue, float duration);
Tween DOMoveY(Transform* transform, float endValue, float duration);
Tween DOMoveZ(Transform* transform, float endValue, float duration);
Tween DOLocalMove(Transform* transform, const Vec3& endValue, float duration);
Tween DOLocalMoveX(Transform* transform, float endValue, float duration);
Tween DOLocalMoveY(Transform* transform, float endValue, float duration);
Tween DOLocalMoveZ(Transform* transform, float endValue, float duration);
Tween DOScale(Transform* transform, const Vec3& endValue, float duration);  // local scale
Tween DOScale(Transform* transform, float endValue, float duration);        // uniform
Tween DOScaleX(Transform* transform, float endValue, float duration);
Tween DOScaleY(Transform* transform, float endValue, float duration);
Tween DOScaleZ(Transform* transform, float endValue, float duration);
// Euler angles in degrees, world or local.
Tween DORotate(Transform* transform, const Vec3& endValue, float duration,
               RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform* transform, const Vec3& endValue, float duration,
                    RotateMode mode = RotateMode::Fast);
Tween DORotateQuaternion(Transform* transform, const Quat& endValue, float duration);
Tween DOLocalRotateQuaternion(Transform* transform, const Quat& endValue, float duration);
// Shakes the local position around where it starts, by up to strength (per axis for the vector form),
// vibrato shakes a second; each shake turns from the last by up to randomness degrees (0: back and forth on
// one line). Fading out shrinks the shakes; it always ends back at the start. Linear ease unless set.
Tween DOShakePosition(Transform* transform, float duration, float strength = 1, int vibrato = 10,
                      float randomness = 90, bool snapping = false, bool fadeOut = true);
Tween DOShakePosition(Transform* transform, float duration, const Vec3& strength, int vibrato = 10,
                      float randomness = 90, bool snapping = false, bool fadeOut = true);

}  // namespace wobble
