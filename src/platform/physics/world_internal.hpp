#pragma once
// Shared by the sources of the Bullet world (world*.cpp) and nothing else.
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/world.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/transform.hpp"

namespace wobble::physics_detail {

inline btTransform ObjectPose(const SceneObject& o) {
  const Transform& t = o.transform();
  return Pose(t.position(), t.rotation());
}

// Removes a record from its list in constant time; the last record takes its place.
template <class T>
void EraseRec(std::vector<std::unique_ptr<T>>& list, T* rec) {
  const size_t i = rec->index;
  if (i >= list.size() || list[i].get() != rec) return;
  if (i + 1 != list.size()) {
    list[i] = std::move(list.back());
    list[i]->index = i;
  }
  list.pop_back();
}

// knownScale: the object's scale when its pose version shows it cannot have changed.
inline ShapeKey KeyOf(const Collider& c, const Vec3* knownScale = nullptr) {
  ShapeKey k;
  k.kind = c.kind();
  k.center = c.center;
  k.scale = knownScale ? *knownScale : glm::abs(c.gameObject()->transform().lossyScale());
  switch (c.kind()) {
    case ColliderKind::Box:
      k.size = static_cast<const BoxCollider&>(c).size;
      break;
    case ColliderKind::Sphere:
      k.radius = static_cast<const SphereCollider&>(c).radius;
      break;
    case ColliderKind::Capsule: {
      const auto& cap = static_cast<const CapsuleCollider&>(c);
      k.radius = cap.radius;
      k.height = cap.height;
      k.direction = cap.direction;
      break;
    }
    case ColliderKind::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(c);
      k.convex = m.convex;
      k.meshVersion = m.meshVersion();
      k.vertexCount = m.vertices.size();
      k.indexCount = m.triangles.size();
      break;
    }
  }
  return k;
}

inline MaterialKey MaterialOfCollider(const Collider& c) {
  MaterialKey m;
  m.friction = std::max(0.0f, c.dynamicFriction);
  m.bounciness = std::clamp(c.bounciness, 0.0f, 1.0f);
  m.frictionCombine = c.frictionCombine;
  m.bounceCombine = c.bounceCombine;
  return m;
}

// Statics are static until code moves them; triggers riding on a body and moved statics are kinematic.
inline void SetStaticState(btCollisionObject& o, bool trigger, bool moved, bool attached) {
  int flags =
      o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= (moved || attached) ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  o.forceActivationState((moved || attached) ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}

}  // namespace wobble::physics_detail
