/*
 * Stores each pose relative to its parent and works out the world pose on demand. Setters write
 * the local fields and stamp the transform through MarkDirty; nothing is pushed down to children.
 * World readers go through Refresh, which climbs to the root and recomputes only where the newest
 * stamp on that chain differs from the one the cache was built for. Parent and child links live in
 * the owning scene objects, and the render functions lay interpolation over the world pose without
 * changing it.
 */
#include "platform/scene/transform.hpp"

#include <algorithm>

#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/engine.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {
namespace {
// Shared by all transforms, so a new stamp exceeds every earlier one. With a counter per object, a
// child's change could stay below its parent's number and leave the chain's maximum unmoved.
uint64_t gPoseCounter = 0;

// Reciprocal per axis, with 0 for an axis of nearly no size, so inverse conversions give 0 there
// instead of infinity: (2, 0, 4) becomes (0.5, 0, 0.25).
Vec3 SafeInverse(const Vec3& s) {
  auto inv = [](float v) { return std::abs(v) > 1e-12f ? 1.0f / v : 0.0f; };
  return Vec3(inv(s.x), inv(s.y), inv(s.z));
}
}  // namespace

Transform* Transform::parent() const {
  return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

Transform* Transform::root() const {
  SceneObject* o = owner_;
  while (o->parent_) o = o->parent_;
  return &o->transform_;
}

size_t Transform::childCount() const {
  return owner_->children_.size();
}

Transform* Transform::GetChild(size_t index) const {
  return index < owner_->children_.size() ? &owner_->children_[index]->transform_ : nullptr;
}

// Takes one name at a time, and the first sibling wins among equal names. An empty path returns
// this transform and a trailing slash is ignored; ".." above the root gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* at = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    if (name == ".") {
      next = at;
    } else if (name == "..") {
      next = at->parent();
    } else {
      for (const auto& c : at->owner_->children_)
        if (c->name_ == name) {
          next = &c->transform_;
          break;
        }
    }
    if (!next) return nullptr;
    at = next;
    // Needed before the removal below: npos + 1 wraps to 0, so the path would never get shorter.
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(at);
}

bool Transform::IsChildOf(const Transform* other) const {
  for (const Transform* t = this; t; t = t->parent())
    if (t == other) return true;
  return false;
}

void Transform::SetParent(Transform* newParent, bool keepWorldPose) {
  if (newParent == parent()) return;
  // IsChildOf also covers the object itself. A cycle would make every walk towards the root
  // endless.
  if (newParent && newParent->IsChildOf(this)) {
    Logger::Info("cannot parent \"" + owner_->name_ + "\" under its own child \"" + newParent->owner_->name_ +
                 "\"");
    return;
  }
  // Read before detaching, while the old parent chain still defines the world pose.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  const Vec3 worldScale = lossyScale();
  Scene* scene = owner_->scene();
  std::unique_ptr<SceneObject> owned = Engine::Detach(*owner_);
  if (!owned) {
    Logger::Info("cannot re-parent \"" + owner_->name_ + "\": it belongs to a template");
    return;
  }
  if (newParent) {
    owned->parent_ = newParent->owner_;
    newParent->owner_->children_.push_back(std::move(owned));
  } else {
    Scene* target = scene ? scene : &Engine::ActiveScene();
    owned->scene_ = target;
    target->roots_.push_back(std::move(owned));
  }
  if (keepWorldPose) {
    // parent() is already the new one here. A world scale of 6 under a parent of scale 2 becomes a
    // local 3.
    if (Transform* p = parent()) {
      const Quat inv = glm::inverse(p->rotation());
      localPosition_ = p->InverseTransformPoint(worldPos);
      localRotation_ = Math::Normalized(inv * worldRot);
      localScale_ = worldScale * SafeInverse(p->lossyScale());
    } else {
      localPosition_ = worldPos;
      localRotation_ = worldRot;
      localScale_ = worldScale;
    }
  }
  // Needed even when the local pose is kept, because the chain above has changed and the cached
  // world pose with it.
  MarkDirty();
  owner_->RefreshActive(newParent ? newParent->owner_->activeInHierarchy_ : true);
}

int Transform::GetSiblingIndex() const {
  const auto& list = owner_->parent_ ? owner_->parent_->children_
                                     : (owner_->scene_ ? owner_->scene_->roots_ : owner_->children_);
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].get() == owner_) return static_cast<int>(i);
  return 0;
}

void Transform::SetSiblingIndex(int index) {
  auto* list =
      owner_->parent_ ? &owner_->parent_->children_ : (owner_->scene_ ? &owner_->scene_->roots_ : nullptr);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](const auto& p) { return p.get() == owner_; });
  if (it == list->end()) return;
  // Ownership is taken out first; erasing the entry while it still held the object would destroy
  // it.
  std::unique_ptr<SceneObject> self = std::move(*it);
  list->erase(it);
  // The index counts places among the remaining siblings: in A, B, C, D, moving A to 2 gives B, C,
  // A, D. Values out of range go to the nearest end.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, std::move(self));
}

void Transform::SetAsLastSibling() {
  SetSiblingIndex(1 << 30);
}

void Transform::MarkDirty() {
  ownVersion_ = ++gPoseCounter;
}

uint64_t Transform::poseVersion() const {
  uint64_t v = ownVersion_;
  for (const Transform* t = parent(); t; t = t->parent()) v = std::max(v, t->ownVersion_);
  return v;
}

// Parent stamp 7 and own stamp 4 give version 7. Moving this object stamps it 8, so it is
// recomputed while the parent, still at 7, is not.
uint64_t Transform::Refresh() const {
  const Transform* p = parent();
  // The parent goes first, since its cached world fields are read directly below.
  const uint64_t above = p ? p->Refresh() : 0;
  const uint64_t version = std::max(ownVersion_, above);
  if (version == worldVersion_) return version;
  if (p) {
    worldRotation_ = Math::Normalized(p->worldRotation_ * localRotation_);
    worldScale_ = p->worldScale_ * localScale_;
    // A parent at x = 10 with scale 2 and no rotation puts a local x of 1 at 12.
    worldPosition_ = p->worldPosition_ + p->worldRotation_ * (p->worldScale_ * localPosition_);
  } else {
    worldPosition_ = localPosition_;
    worldRotation_ = localRotation_;
    worldScale_ = localScale_;
  }
  worldVersion_ = version;
  return version;
}

void Transform::SetLocalPosition(const Vec3& p) {
  localPosition_ = p;
  MarkDirty();
}
void Transform::SetLocalRotation(const Quat& q) {
  localRotation_ = Math::Normalized(q);
  MarkDirty();
}
void Transform::SetLocalScale(const Vec3& s) {
  localScale_ = s;
  MarkDirty();
}

Vec3 Transform::position() const {
  Refresh();
  return worldPosition_;
}
Quat Transform::rotation() const {
  Refresh();
  return worldRotation_;
}
Vec3 Transform::lossyScale() const {
  Refresh();
  return worldScale_;
}

void Transform::SetPosition(const Vec3& p) {
  if (const Transform* par = parent())
    localPosition_ = par->InverseTransformPoint(p);
  else
    localPosition_ = p;
  MarkDirty();
}

void Transform::SetRotation(const Quat& q) {
  if (const Transform* par = parent())
    localRotation_ = Math::Normalized(glm::inverse(par->rotation()) * q);
  else
    localRotation_ = Math::Normalized(q);
  MarkDirty();
}

void Transform::SetPositionAndRotation(const Vec3& p, const Quat& q) {
  if (const Transform* par = parent()) {
    localPosition_ = par->InverseTransformPoint(p);
    localRotation_ = Math::Normalized(glm::inverse(par->rotation()) * q);
  } else {
    localPosition_ = p;
    localRotation_ = Math::Normalized(q);
  }
  MarkDirty();
}

void Transform::Translate(const Vec3& delta, bool worldSpace) {
  // A local delta is rotated but not scaled, so its length stays in world units.
  SetPosition(position() + (worldSpace ? delta : rotation() * delta));
}

void Transform::Rotate(const Vec3& eulerDegrees, bool worldSpace) {
  const Quat r = Math::Euler(eulerDegrees);
  // Multiplying on the left turns about the world axes, on the right about the object's own.
  if (worldSpace)
    SetRotation(r * rotation());
  else
    SetLocalRotation(localRotation_ * r);
}

void Transform::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat r = Math::AngleAxis(degrees, axis);
  // Swings the position and turns the object by the same rotation: around (1, 0, 0), half a turn
  // about y takes (3, 0, 0) to (-1, 0, 0).
  SetPositionAndRotation(point + r * (position() - point), r * rotation());
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation stays.
  if (glm::dot(d, d) < 1e-12f) return;
  SetRotation(Math::LookRotation(d, worldUp));
}

Vec3 Transform::TransformPoint(const Vec3& local) const {
  Refresh();
  return worldPosition_ + worldRotation_ * (worldScale_ * local);
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
  Refresh();
  // Undoes TransformPoint in reverse order: offset, rotation, then scale.
  return SafeInverse(worldScale_) * (glm::inverse(worldRotation_) * (world - worldPosition_));
}

Vec3 Transform::TransformVector(const Vec3& local) const {
  Refresh();
  return worldRotation_ * (worldScale_ * local);
}

Vec3 Transform::InverseTransformVector(const Vec3& world) const {
  Refresh();
  return SafeInverse(worldScale_) * (glm::inverse(worldRotation_) * world);
}

Mat4 Transform::localToWorldMatrix() const {
  Refresh();
  Mat4 m = glm::mat4_cast(worldRotation_);
  m[0] *= worldScale_.x;
  m[1] *= worldScale_.y;
  m[2] *= worldScale_.z;
  m[3] = Vec4(worldPosition_, 1.0f);
  return m;
}

// ---------------------------------------------------------------- smooth motion

void Transform::SetSteppedPose(const Vec3& p, const Quat& q, uint64_t step) {
  // The old pose must be read before the new one overwrites it. The version is taken afterwards,
  // so that the record matches until something on the chain is stamped again.
  const Vec3 before = position();
  const Quat beforeRotation = rotation();
  SetPositionAndRotation(p, q);
  if (!stepped_) stepped_ = std::make_unique<Stepped>();
  // A pose that had been moved by code since the step before starts from where it was put.
  *stepped_ = Stepped{before, beforeRotation, poseVersion(), step};
}

// Call this after placing the object, because the next stamp on its chain ends the shift. Step 0
// marks the record as a shift, which LiveStep does not tie to a fixed step.
void Transform::SetRenderShift(const Vec3& shift) {
  if (!stepped_) stepped_ = std::make_unique<Stepped>();
  *stepped_ = Stepped{shift, Math::Identity(), poseVersion(), 0};
}

const Transform::Stepped* Transform::LiveStep() const {
  if (!stepped_ || stepped_->version != poseVersion()) return nullptr;
  if (stepped_->step != 0 && stepped_->step != Time::fixedStepCount()) return nullptr;  // at rest since
  return stepped_.get();
}

Vec3 Transform::renderPosition() const {
  const Stepped* s = LiveStep();
  if (!s) return Vec3(renderMatrix()[3]);  // carried by an interpolated object above, if any
  if (s->step == 0) return position() + s->position;
  // Going from x = 1 to x = 3 at fraction 0.25 draws the object at 1.5.
  return Math::Lerp(s->position, position(), Time::fixedStepFraction());
}

Quat Transform::renderRotation() const {
  const Stepped* s = LiveStep();
  if (!s) {
    // Shifts are passed over because they carry no turn. An interpolated ancestor's turn from
    // physics to drawn rotation is applied to this object's world rotation.
    for (const Transform* t = parent(); t; t = t->parent())
      if (const Stepped* above = t->LiveStep(); above && above->step != 0)
        return t->renderRotation() * glm::inverse(t->rotation()) * rotation();
    return rotation();
  }
  if (s->step == 0) return rotation();
  return Math::Slerp(s->rotation, rotation(), Time::fixedStepFraction());
}

Mat4 Transform::renderMatrix() const {
  const Mat4 world = localToWorldMatrix();
  // Stops at the nearest live record. renderPosition() is called only on a transform that has one,
  // so it does not come back into this function.
  for (const Transform* t = this; t; t = t->parent()) {
    if (!t->LiveStep()) continue;
    // The interpolated object's move from its physics pose to its drawn pose, carried by all below it.
    const Vec3 p = t->position();
    const Quat q = t->rotation();
    const Vec3 rp = t->renderPosition();
    const Quat rq = t->renderRotation();
    const Quat turn = rq * glm::inverse(q);
    Mat4 shift = glm::mat4_cast(turn);
    // Chosen so that the physics position p lands exactly on rp after the turn.
    shift[3] = Vec4(rp - turn * p, 1.0f);
    return shift * world;
  }
  return world;
}

}  // namespace wobble
