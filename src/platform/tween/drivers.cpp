// What the tweens animate: values behind a getter and setter, transform poses, and position shakes.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/scene/transform.hpp"
#include "platform/tween/tween.hpp"
#include "platform/tween/tween_internal.hpp"

namespace wobble {
namespace {

using tween_detail::Create;
using tween_detail::Driver;
using tween_detail::Skip;

// Unclamped, so overshooting eases overshoot.
float Mix(float a, float b, float e) {
  // At e = 0 this is a and at e = 1 it is b; e = 1.2 between 0 and 10 gives 12, past the end.
  return a + (b - a) * e;
}
Vec2 Mix(const Vec2& a, const Vec2& b, float e) {
  return a + (b - a) * e;
}
Vec3 Mix(const Vec3& a, const Vec3& b, float e) {
  return a + (b - a) * e;
}
// Alpha is blended like the other channels, and no channel is clamped, so an overshooting ease can
// take one outside the range of its two ends.
Color Mix(const Color& a, const Color& b, float e) {
  return {Mix(a.r, b.r, e), Mix(a.g, b.g, e), Mix(a.b, b.b, e), Mix(a.a, b.a, e)};
}
// The Add overloads, like the Mix ones, give ValueDriver one spelling that works for each value
// type it is built with.
float Add(float a, float b) {
  return a + b;
}
Vec2 Add(const Vec2& a, const Vec2& b) {
  return a + b;
}
Vec3 Add(const Vec3& a, const Vec3& b) {
  return a + b;
}
Color Add(const Color& a, const Color& b) {
  return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// A value behind a getter and a setter; with an axis (vectors only) just that component, the others read
// afresh each frame so other tweens may drive them.
template <class T>
class ValueDriver final : public Driver {
 public:
  ValueDriver(std::function<T()> get, std::function<void(T)> set, T end, int axis)
      : get_(std::move(get)), set_(std::move(set)), end_(end), axis_(axis) {}

  // Has to run before Apply, which blends from the start_ read here. A relative end_ arrives as an
  // offset and becomes absolute: start 3 with offset 2 ends at 5. A second relative Start would
  // add to the already converted end_.
  void Start(bool relative) override {
    start_ = get_();
    if (!relative) return;
    // Decided at compile time because float cannot be indexed; for non-vector types the axis
    // branch is not compiled and axis_ has no effect.
    if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>) {
      if (axis_ >= 0) {
        // Only the driven component needs converting, since Apply reads no other component of end_
        // when an axis is set.
        end_[axis_] += start_[axis_];
        return;
      }
    }
    end_ = Add(start_, end_);
  }

  void Apply(float e) override {
    if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3>) {
      if (axis_ >= 0) {
        T v = get_();
        v[axis_] = Mix(start_[axis_], end_[axis_], e);
        set_(v);
        return;
      }
    }
    set_(Mix(start_, end_, e));
  }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T start_{};
  T end_;
  // 0, 1 or 2 selects x, y or z; a negative value drives the whole value.
  int axis_;
};

template <class T>
Tween MakeValue(std::function<T()> get, std::function<void(T)> set, T end, int axis, float duration,
                Object* target, const char* what) {
  // An empty std::function throws when called, so it is turned away here, before a driver exists
  // that would call it on Start or Apply.
  if (!get || !set) return Skip(what);
  return Create(std::make_unique<ValueDriver<T>>(std::move(get), std::move(set), end, axis), duration,
                target);
}

template <class T>
T AxisValue(int axis, float value) {
  // The zeros are only filler: AxisValue<Vec3>(1, 5) is (0, 5, 0), and a driver given axis 1 uses
  // just the 5, leaving x and z as they are.
  T v(0);
  v[axis] = value;
  return v;
}

// Selects which getter and setter pair of the transform PoseDriver reads and writes.
enum class Pose { Position, LocalPosition, LocalScale };

// A position or scale, whole or one axis. The transform is only touched while it lives (the tween's target).
class PoseDriver final : public Driver {
 public:
  PoseDriver(Transform* t, Pose pose, const Vec3& end, int axis)
      : t_(t), pose_(pose), end_(end), axis_(axis) {}

  // Captures the starting pose, then turns a relative end into an absolute one, for the single
  // axis or the whole vector. Apply depends on both.
  void Start(bool relative) override {
    start_ = Read();
    if (relative) {
      if (axis_ >= 0)
        end_[axis_] += start_[axis_];
      else
        end_ += start_;
    }
  }

  void Apply(float e) override {
    if (axis_ < 0) return Write(Mix(start_, end_, e));
    // Reading the pose again keeps what others wrote to the two remaining components since the
    // last frame, so an x tween and a y tween can run on one transform together.
    Vec3 v = Read();
    v[axis_] = Mix(start_[axis_], end_[axis_], e);
    Write(v);
  }

 private:
  Vec3 Read() const {
    switch (pose_) {
      case Pose::Position:
        return t_->position();
      case Pose::LocalPosition:
        return t_->localPosition();
      case Pose::LocalScale:
        return t_->localScale();
    }
    // Reached only if pose_ holds none of the listed values; it gives that path a defined result.
    return Vec3(0);
  }
  void Write(const Vec3& v) {
    switch (pose_) {
      case Pose::Position:
        return t_->SetPosition(v);
      case Pose::LocalPosition:
        return t_->SetLocalPosition(v);
      case Pose::LocalScale:
        return t_->SetLocalScale(v);
    }
  }

  Transform* t_;
  Pose pose_;
  Vec3 start_{0};
  Vec3 end_;
  int axis_;
};

// The transform is passed twice: to the driver as the pointer it works on, and to Create as the
// target that ties the tween to the transform's life.
Tween MakePose(Transform* t, Pose pose, const Vec3& end, int axis, float duration, const char* what) {
  if (!t) return Skip(what);
  return Create(std::make_unique<PoseDriver>(t, pose, end, axis), duration, t);
}

// Turns a transform in world or local space. The end is either a quaternion or Euler angles; the
// mode decides whether Apply blends quaternions, blends angles, or adds a growing rotation to the
// start.
class RotateDriver final : public Driver {
 public:
  RotateDriver(Transform* t, bool world, RotateMode mode, const Vec3& end)
      : t_(t), world_(world), mode_(mode), endEuler_(end) {}
  // A quaternion end is always blended as Fast, the one mode in Apply that uses endQ_.
  RotateDriver(Transform* t, bool world, const Quat& end)
      : t_(t), world_(world), mode_(RotateMode::Fast), endQ_(end), hasEndQ_(true) {}

  void Start(bool relative) override {
    startQ_ = world_ ? t_->rotation() : t_->localRotation();
    startEuler_ = Math::EulerAngles(startQ_);
    if (hasEndQ_) {
      // The offset is multiplied on the right, so it turns about the object's own starting axes.
      if (relative) endQ_ = startQ_ * endQ_;
      // Slerp expects unit quaternions, and a caller's end may have another length.
      endQ_ = Math::Normalized(endQ_);
      return;
    }
    // The two axis-add modes already treat endEuler_ as an amount to add to the start, so relative
    // changes nothing for them.
    if (relative && (mode_ == RotateMode::Fast || mode_ == RotateMode::FastBeyond360))
      endEuler_ += startEuler_;
    // As a quaternion the end keeps only the final orientation, so whole extra turns are lost
    // here; FastBeyond360 keeps the angles instead.
    if (mode_ == RotateMode::Fast) endQ_ = Math::Euler(endEuler_);
  }

  void Apply(float e) override {
    Quat q;
    switch (mode_) {
      case RotateMode::Fast:
        q = glm::slerp(startQ_, endQ_, e);  // the shorter way; extrapolates past 0 and 1
        break;
      case RotateMode::FastBeyond360:
        // Blending the angles themselves keeps full turns: from 0 to 720, e = 0.5 is at 360, one
        // turn in.
        q = Math::Euler(Mix(startEuler_, endEuler_, e));
        break;
      case RotateMode::WorldAxisAdd:
        // Multiplying on the left turns about the fixed axes of the space in use: the world's, or
        // the parent's for a local rotation. At e = 0 the added turn is none, which leaves
        // startQ_.
        q = Math::Euler(endEuler_ * e) * startQ_;
        break;
      case RotateMode::LocalAxisAdd:
        // Multiplying on the right turns about the object's own axes as they stood at the start.
        q = startQ_ * Math::Euler(endEuler_ * e);
        break;
    }
    // Removes the small length error that the products and blends above leave.
    q = glm::normalize(q);
    if (world_)
      t_->SetRotation(q);
    else
      t_->SetLocalRotation(q);
  }

 private:
  Transform* t_;
  bool world_;
  RotateMode mode_;
  Vec3 endEuler_{0};
  Vec3 startEuler_{0};
  Quat startQ_ = Math::Identity();
  Quat endQ_ = Math::Identity();
  bool hasEndQ_ = false;
};

// A path of random offsets around the start, one per shake, ending at the start.
class ShakeDriver final : public Driver {
 public:
  // A non-finite or negative duration counts as 0 and vibrato is at least 1, so the shake count
  // worked out in Start is never taken from a NaN or a negative number.
  ShakeDriver(Transform* t, float duration, const Vec3& strength, int vibrato, float randomness,
              bool snapping, bool fadeOut)
      : t_(t),
        duration_(std::isfinite(duration) ? std::max(duration, 0.0f) : 0.0f),
        strength_(strength),
        vibrato_(std::max(vibrato, 1)),
        randomness_(std::clamp(randomness, 0.0f, 180.0f)),
        snapping_(snapping),
        fadeOut_(fadeOut) {}

  // Relative has no meaning here, as the points are always offsets from the starting local
  // position. The whole path is drawn now, so Apply only looks it up.
  void Start(bool /*relative*/) override {
    start_ = t_->localPosition();
    // Vibrato is shakes per unit of duration: 10 over 0.5 gives 5. The minimum of 2 leaves at
    // least one moving point between the two resting ends.
    const int shakes = std::max(2, static_cast<int>(std::lround(vibrato_ * duration_)));
    Rng& rng = tween_detail::ShakeRng();
    // One more point than shakes. The first and last stay zero because the loop skips them, so the
    // path leaves from and returns to start_.
    points_.assign(shakes + 1, Vec3(0));
    Vec3 dir = rng.onUnitSphere();
    for (int i = 1; i < shakes; ++i) {
      // Each point after the first goes to roughly the opposite side of the one before, which
      // makes it a shake and not a drift.
      if (i > 1) dir = Turn(-dir, rng);
      // With 5 shakes the moving points are scaled by 0.8, 0.6, 0.4 and 0.2.
      const float fade = fadeOut_ ? 1.0f - static_cast<float>(i) / static_cast<float>(shakes) : 1.0f;
      points_[i] = dir * strength_ * fade;
    }
  }

  // Walks the points in straight segments. With 5 shakes, e = 0.5 gives x = 2.5: segment 2,
  // halfway between points 2 and 3.
  void Apply(float e) override {
    const int shakes = static_cast<int>(points_.size()) - 1;
    // Unlike the other drivers this one clamps e, since a value outside 0 to 1 would index outside
    // points_.
    const float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(shakes);
    // At e = 1, x equals the shake count; holding i one lower keeps i + 1 in range and lands
    // exactly on the last point.
    const int i = std::min(static_cast<int>(x), shakes - 1);
    Vec3 p = start_ + Mix(points_[i], points_[i + 1], x - static_cast<float>(i));
    // Rounds the final position, not the offset, so a start of 1.3 shows as 1 even where the
    // offset is zero.
    if (snapping_) p = glm::round(p);
    t_->SetLocalPosition(p);
  }

 private:
  // Turns v by up to the randomness about a random axis across it.
  Vec3 Turn(const Vec3& v, Rng& rng) const {
    // Without randomness the direction simply flips each time, a shake back and forth along one
    // line.
    if (randomness_ <= 0) return v;
    Vec3 axis = glm::cross(v, rng.onUnitSphere());
    // If the random vector is nearly parallel to v, the cross product is too short to serve as an
    // axis. The substitute is x, or y when v already points mostly along x, so it cannot be
    // parallel as well.
    if (glm::length(axis) < 1e-3f) axis = glm::cross(v, std::abs(v.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0));
    // The result is fed back in as the next direction, so normalizing stops rounding errors from
    // building up over many shakes.
    return Math::Normalized(Math::AngleAxis(rng.Range(-randomness_, randomness_), axis) * v);
  }

  Transform* t_;
  float duration_;
  Vec3 strength_;
  int vibrato_;
  float randomness_;
  bool snapping_;
  bool fadeOut_;
  Vec3 start_{0};
  std::vector<Vec3> points_;
};

}  // namespace

namespace Tweens {

Tween To(std::function<float()> getter, std::function<void(float)> setter, float endValue, float duration,
         Object* target) {
  return MakeValue<float>(std::move(getter), std::move(setter), endValue, -1, duration, target, "To");
}
Tween To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 endValue, float duration,
         Object* target) {
  return MakeValue<Vec2>(std::move(getter), std::move(setter), endValue, -1, duration, target, "To");
}
Tween To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 endValue, float duration,
         Object* target) {
  return MakeValue<Vec3>(std::move(getter), std::move(setter), endValue, -1, duration, target, "To");
}
Tween To(std::function<Color()> getter, std::function<void(Color)> setter, Color endValue, float duration,
         Object* target) {
  return MakeValue<Color>(std::move(getter), std::move(setter), endValue, -1, duration, target, "To");
}

}  // namespace Tweens

Tween DOFade(Object* target, std::function<float()> getter, std::function<void(float)> setter, float endAlpha,
             float duration) {
  return MakeValue<float>(std::move(getter), std::move(setter), endAlpha, -1, duration, target, "DOFade");
}

Tween DOAnchorPos(Object* target, std::function<Vec2()> getter, std::function<void(Vec2)> setter,
                  Vec2 endValue, float duration) {
  return MakeValue<Vec2>(std::move(getter), std::move(setter), endValue, -1, duration, target, "DOAnchorPos");
}
Tween DOAnchorPosX(Object* target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, float endX,
                   float duration) {
  return MakeValue<Vec2>(std::move(getter), std::move(setter), AxisValue<Vec2>(0, endX), 0, duration, target,
                         "DOAnchorPosX");
}
Tween DOAnchorPosY(Object* target, std::function<Vec2()> getter, std::function<void(Vec2)> setter, float endY,
                   float duration) {
  return MakeValue<Vec2>(std::move(getter), std::move(setter), AxisValue<Vec2>(1, endY), 1, duration, target,
                         "DOAnchorPosY");
}

Tween DOMove(Transform* t, const Vec3& end, float duration) {
  return MakePose(t, Pose::Position, end, -1, duration, "DOMove");
}
Tween DOMoveX(Transform* t, float end, float duration) {
  return MakePose(t, Pose::Position, AxisValue<Vec3>(0, end), 0, duration, "DOMoveX");
}
Tween DOMoveY(Transform* t, float end, float duration) {
  return MakePose(t, Pose::Position, AxisValue<Vec3>(1, end), 1, duration, "DOMoveY");
}
Tween DOMoveZ(Transform* t, float end, float duration) {
  return MakePose(t, Pose::Position, AxisValue<Vec3>(2, end), 2, duration, "DOMoveZ");
}
Tween DOLocalMove(Transform* t, const Vec3& end, float duration) {
  return MakePose(t, Pose::LocalPosition, end, -1, duration, "DOLocalMove");
}
Tween DOLocalMoveX(Transform* t, float end, float duration) {
  return MakePose(t, Pose::LocalPosition, AxisValue<Vec3>(0, end), 0, duration, "DOLocalMoveX");
}
Tween DOLocalMoveY(Transform* t, float end, float duration) {
  return MakePose(t, Pose::LocalPosition, AxisValue<Vec3>(1, end), 1, duration, "DOLocalMoveY");
}
Tween DOLocalMoveZ(Transform* t, float end, float duration) {
  return MakePose(t, Pose::LocalPosition, AxisValue<Vec3>(2, end), 2, duration, "DOLocalMoveZ");
}
Tween DOScale(Transform* t, const Vec3& end, float duration) {
  return MakePose(t, Pose::LocalScale, end, -1, duration, "DOScale");
}
Tween DOScale(Transform* t, float end, float duration) {
  // One number becomes the same scale on all three axes.
  return MakePose(t, Pose::LocalScale, Vec3(end), -1, duration, "DOScale");
}
Tween DOScaleX(Transform* t, float end, float duration) {
  return MakePose(t, Pose::LocalScale, AxisValue<Vec3>(0, end), 0, duration, "DOScaleX");
}
Tween DOScaleY(Transform* t, float end, float duration) {
  return MakePose(t, Pose::LocalScale, AxisValue<Vec3>(1, end), 1, duration, "DOScaleY");
}
Tween DOScaleZ(Transform* t, float end, float duration) {
  return MakePose(t, Pose::LocalScale, AxisValue<Vec3>(2, end), 2, duration, "DOScaleZ");
}

Tween DORotate(Transform* t, const Vec3& end, float duration, RotateMode mode) {
  if (!t) return Skip("DORotate");
  // True selects world rotation; DOLocalRotate passes false.
  return Create(std::make_unique<RotateDriver>(t, true, mode, end), duration, t);
}
Tween DOLocalRotate(Transform* t, const Vec3& end, float duration, RotateMode mode) {
  if (!t) return Skip("DOLocalRotate");
  return Create(std::make_unique<RotateDriver>(t, false, mode, end), duration, t);
}
Tween DORotateQuaternion(Transform* t, const Quat& end, float duration) {
  if (!t) return Skip("DORotateQuaternion");
  return Create(std::make_unique<RotateDriver>(t, true, end), duration, t);
}
Tween DOLocalRotateQuaternion(Transform* t, const Quat& end, float duration) {
  if (!t) return Skip("DOLocalRotateQuaternion");
  return Create(std::make_unique<RotateDriver>(t, false, end), duration, t);
}

Tween DOShakePosition(Transform* t, float duration, float strength, int vibrato, float randomness,
                      bool snapping, bool fadeOut) {
  return DOShakePosition(t, duration, Vec3(strength), vibrato, randomness, snapping, fadeOut);
}
Tween DOShakePosition(Transform* t, float duration, const Vec3& strength, int vibrato, float randomness,
                      bool snapping, bool fadeOut) {
  if (!t) return Skip("DOShakePosition");
  // Linear easing spaces the shakes evenly in time. The duration goes to the driver to count
  // shakes and to Create to time the tween.
  return Create(std::make_unique<ShakeDriver>(t, duration, strength, vibrato, randomness, snapping, fadeOut),
                duration, t, Ease::Linear);
}

}  // namespace wobble
