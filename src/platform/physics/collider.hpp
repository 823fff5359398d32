#pragma once
// Colliders: the shapes that touch. A collider belongs to the nearest rigid body on its object or above it;
// without one it is static (it may still be moved through its transform, and the world follows). Sizes
// scale with the object's scale. Fields are read at every fixed step.
#include <cstdint>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class RigidBody;

namespace physics_detail {
struct ColliderRec;
class World;
}  // namespace physics_detail

// How two colliders' friction (or bounciness) mix: the higher-ranked mode of the two wins
// (Maximum > Multiply > Minimum > Average).
enum class PhysicMaterialCombine { Average = 0, Minimum = 1, Multiply = 2, Maximum = 3 };

enum class ColliderKind { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
 public:
  Vec3 center{0};  // in the object's own frame
  // A trigger reports overlaps (OnTriggerEnter/Stay/Exit) and pushes nothing.
  bool isTrigger = false;
  float dynamicFriction = 0.6f;
  float staticFriction = 0.6f;
  float bounciness = 0;
  PhysicMaterialCombine frictionCombine = PhysicMaterialCombine::Average;
  PhysicMaterialCombine bounceCombine = PhysicMaterialCombine::Average;

  ~Collider() override;

  ColliderKind kind() const { return kind_; }
  // The body this collider moves with, or null for a static collider.
  RigidBody* attachedRigidbody() const;
  // How fast the surface moves at a world point over the last physics step: its body's motion there, the
  // sweep of a static collider that code moves, or zero.
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;
  // Identifies the collider in contact pairs; never reused within a run.
  uint32_t pairId() const { return pairId_; }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  explicit Collider(ColliderKind kind);
  Collider(const Collider& other);

 private:
  friend class physics_detail::World;
  ColliderKind kind_;
  uint32_t pairId_;
  physics_detail::ColliderRec* rec_ = nullptr;
};

class BoxCollider : public Collider {
 public:
  Vec3 size{1};
  BoxCollider() : Collider(ColliderKind::Box) {}
};

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;
  SphereCollider() : Collider(ColliderKind::Sphere) {}
};

class CapsuleCollider : public Collider {
 public:
  float radius = 0.5f;
  float height = 2;   // end to end, caps included
  int direction = 1;  // the long axis: 0 x, 1 y, 2 z
  CapsuleCollider() : Collider(ColliderKind::Capsule) {}
};

// A convex hull of the vertices (convex true: hexagon tiles, thrown props) or a triangle mesh (convex
// false: terrain; static or kinematic only, front faces counter-clockwise seen from outside).
class MeshCollider : public Collider {
 public:
  bool convex = false;
  std::vector<Vec3> vertices;
  std::vector<int> triangles;  // three vertex indices per triangle

  MeshCollider() : Collider(ColliderKind::Mesh) {}
  // Replaces the mesh; the world rebuilds the shape at the next step.
  void SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles = {});
  uint32_t meshVersion() const { return meshVersion_; }
  // A regular hexagonal prism around the object's origin: corners at the given radius in the x-z plane
  // (the first on +x), from -height/2 to +height/2.
  void SetHexagonalPrism(float radius, float height);

 private:
  uint32_t meshVersion_ = 0;
};

}  // namespace wobble
