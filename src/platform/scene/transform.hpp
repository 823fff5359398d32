#pragma once
// Position, rotation and scale of a scene object, local to its parent, with the world pose cached.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/math/math.hpp"
#include "platform/runtime/object.hpp"

namespace wobble {

class SceneObject;

class Transform : public Object {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}

  SceneObject* gameObject() const { return owner_; }

  // Hierarchy (the owning scene objects hold the children, in sibling order).
  Transform* parent() const;
  Transform* root() const;
  size_t childCount() const;
  Transform* GetChild(size_t index) const;
  // A child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform* other) const;  // true for itself too
  // keepWorldPose keeps the world position, rotation and (as far as it can) scale.
  void SetParent(Transform* parent, bool keepWorldPose = true);
  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  // Local pose.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void SetLocalPosition(const Vec3& p);
  void SetLocalRotation(const Quat& q);
  void SetLocalScale(const Vec3& s);
  Vec3 localEulerAngles() const { return Math::EulerAngles(localRotation_); }
  void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(Math::Euler(degrees)); }

  // World pose.
  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  void SetPositionAndRotation(const Vec3& p, const Quat& q);
  Vec3 eulerAngles() const { return Math::EulerAngles(rotation()); }
  void SetEulerAngles(const Vec3& degrees) { SetRotation(Math::Euler(degrees)); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  void SetForward(const Vec3& f) { SetRotation(Math::LookRotation(f)); }

  void Translate(const Vec3& delta, bool worldSpace = false);
  void Rotate(const Vec3& eulerDegrees, bool worldSpace = false);
  void RotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));

  // Conversions between local and world space.
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }
  Vec3 InverseTransformDirection(const Vec3& world) const { return glm::inverse(rotation()) * world; }
  Vec3 TransformVector(const Vec3& local) const;
  Vec3 InverseTransformVector(const Vec3& world) const;
  Mat4 localToWorldMatrix() const;

  // Rises whenever the world pose changes (own or an ancestor's), for systems mirroring transforms.
  uint64_t poseVersion() const;

  // Smooth motion. The physics sets a body's world pose through SetSteppedPose after each fixed step; until
  // anything else moves the object, it is drawn between its poses before and after the last step, at the
  // fraction of a step that the frame's time has gone past it. Game logic keeps reading position() and
  // rotation(), the physics state; drawing and the cameras read the render pose.
  void SetSteppedPose(const Vec3& p, const Quat& q, uint64_t step);
  // Objects below an interpolated one are carried with it.
  Vec3 renderPosition() const;
  Quat renderRotation() const;
  // localToWorldMatrix() carried along with the nearest interpolated object at or above this one.
  Mat4 renderMatrix() const;
  // A pose computed from interpolated bodies (a centre of mass): drawn at the pose plus this shift until the
  // object next moves.
  void SetRenderShift(const Vec3& shift);

 private:
  friend class SceneObject;
  friend class Engine;
  void MarkDirty();
  // Brings the cached world pose up to date; returns poseVersion().
  uint64_t Refresh() const;

  SceneObject* owner_;
  Vec3 localPosition_{0};
  Quat localRotation_ = Math::Identity();
  Vec3 localScale_{1};
  mutable Vec3 worldPosition_{0};
  mutable Quat worldRotation_ = Math::Identity();
  mutable Vec3 worldScale_{1};
  // Versions come from one rising counter, so the largest along the chain to the root moves whenever any
  // pose on it does; nothing is walked downwards when an object moves.
  uint64_t ownVersion_ = 0;
  mutable uint64_t worldVersion_ = ~uint64_t{0};  // the chain's version the cached world pose was made for
  struct Stepped {
    Vec3 position{0};  // before the step (for a shift: the shift)
    Quat rotation = Math::Identity();
    uint64_t version = 0;  // poseVersion() right after the step set the pose
    uint64_t step = 0;     // the fixed step that set it; 0 for a shift
  };
  // The record when it still holds for this frame, else null.
  const Stepped* LiveStep() const;
  std::unique_ptr<Stepped> stepped_;
};

}  // namespace wobble
