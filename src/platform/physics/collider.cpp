/*
 * Ties colliders to the physics World and supplies their mesh data and field lists. Enabling adds
 * a collider to the World; disabling or destroying it takes it out. In between, rec_ links it to
 * the World's record, from which its body and surface velocity are read; while rec_ is null or
 * pending, those queries fall back to the scene tree or to zero.
 */
#include "platform/physics/collider.hpp"

#include <atomic>
#include <cmath>

#include "platform/physics/rigid_body.hpp"
#include "platform/physics/world.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

using physics_detail::World;

namespace {
// Numbering starts at 1. The counter is a plain integer, so colliders must be constructed on one
// thread.
uint32_t NextPairId() {
  static uint32_t next = 0;
  return ++next;
}
}  // namespace

Collider::Collider(ColliderKind kind) : kind_(kind), pairId_(NextPairId()) {}

// Written out so that the copy gets its own pair id and a null rec_; sharing them would tie two
// colliders to one record. A new field on Collider must be added here, or copies fall back to its
// default.
Collider::Collider(const Collider& other)
    : Component(other),
      center(other.center),
      isTrigger(other.isTrigger),
      dynamicFriction(other.dynamicFriction),
      staticFriction(other.staticFriction),
      bounciness(other.bounciness),
      frictionCombine(other.frictionCombine),
      bounceCombine(other.bounceCombine),
      kind_(other.kind_),
      pairId_(NextPairId()) {}

Collider::~Collider() {
  World* w = World::IfExists();
  if (!w) return;
  // Covers a collider destroyed while still in the World. Its ignore entries go by pair id, so
  // they are dropped even when it is not attached.
  if (rec_) w->RemoveCollider(*this);
  w->ForgetIgnores(pairId_);
}

void Collider::OnEnable() {
  World::Get().AddCollider(*this);
}

void Collider::OnDisable() {
  World::Get().RemoveCollider(*this);
}

RigidBody* Collider::attachedRigidbody() const {
  if (rec_ && !rec_->pending) return rec_->body ? rec_->body->owner : nullptr;
  // Not attached yet: the body it will join.
  for (SceneObject* o = gameObject(); o; o = o->parent())
    if (auto* rb = o->GetComponent<RigidBody>(); rb && rb->isActiveAndEnabled()) return rb;
  return nullptr;
}

Vec3 Collider::GetPointVelocity(const Vec3& worldPoint) const {
  if (!rec_ || rec_->pending) return Vec3(0);
  const btRigidBody* moving = rec_->body ? rec_->body->rb.get() : rec_->moved ? rec_->object.get() : nullptr;
  if (!moving) return Vec3(0);
  // Bullet expects the offset from the centre of mass in world axes and adds spin cross offset to
  // the linear velocity: a spin of 2 about y at offset (1, 0, 0) adds (0, 0, -2).
  return physics_detail::ToVec(
      moving->getVelocityInLocalPoint(physics_detail::ToBt(worldPoint) - moving->getCenterOfMassPosition()));
}

void MeshCollider::SetMesh(std::vector<Vec3> newVertices, std::vector<int> newTriangles) {
  vertices = std::move(newVertices);
  triangles = std::move(newTriangles);
  // The version marks the change; assigning vertices directly does not raise it.
  ++meshVersion_;
}

void MeshCollider::SetHexagonalPrism(float radius, float height) {
  std::vector<Vec3> v;
  std::vector<int> t;
  const float h = height * 0.5f;
  for (int i = 0; i < 6; ++i) {
    const float a = static_cast<float>(i) * Math::kPi / 3.0f;
    // Corner i puts its bottom vertex at index 2i and its top at 2i + 1, which the index
    // arithmetic below relies on.
    v.emplace_back(radius * std::cos(a), -h, radius * std::sin(a));
    v.emplace_back(radius * std::cos(a), h, radius * std::sin(a));
  }
  // Sides, then the two caps as fans; counter-clockwise seen from outside.
  for (int i = 0; i < 6; ++i) {
    // The modulo closes the ring: for i = 5 the next corner is 0, so b1 = 0 and t1 = 1.
    const int b0 = 2 * i, t0 = 2 * i + 1, b1 = 2 * ((i + 1) % 6), t1 = b1 + 1;
    t.insert(t.end(), {b0, t0, b1, b1, t0, t1});
  }
  // Four triangles fill each hexagon, fanned from vertex 1 on top and 0 below. For i = 1 they are
  // {1, 5, 3} and {0, 2, 4}, wound in opposite directions because the caps face opposite ways.
  for (int i = 1; i < 5; ++i) {
    t.insert(t.end(), {1, 2 * (i + 1) + 1, 2 * i + 1});
    t.insert(t.end(), {0, 2 * i, 2 * (i + 1)});
  }
  SetMesh(std::move(v), std::move(t));
}

// Fields that live on the Collider base are named with their type spelled out.
#define WOBBLE_BASE_FIELD(TYPE, NAME) \
  ::wobble::MakeField<WobbleRegisteredType, TYPE>(#NAME, &WobbleRegisteredType::NAME)
// A pointer to an inherited member has the base class's type, so the registered class cannot be
// deduced from it and is passed explicitly.
#define WOBBLE_COLLIDER_FIELDS                                                                         \
  WOBBLE_BASE_FIELD(Vec3, center), WOBBLE_BASE_FIELD(bool, isTrigger),                                 \
      WOBBLE_BASE_FIELD(float, dynamicFriction), WOBBLE_BASE_FIELD(float, staticFriction),             \
      WOBBLE_BASE_FIELD(float, bounciness), WOBBLE_BASE_FIELD(PhysicMaterialCombine, frictionCombine), \
      WOBBLE_BASE_FIELD(PhysicMaterialCombine, bounceCombine)

// Shapes no larger than the world a pose may lie in.
WOBBLE_REGISTER_COMPONENT(BoxCollider, WOBBLE_COLLIDER_FIELDS, WOBBLE_FIELD_RANGE(size, 0, 1e5));
WOBBLE_REGISTER_COMPONENT(SphereCollider, WOBBLE_COLLIDER_FIELDS, WOBBLE_FIELD_RANGE(radius, 0, 1e5));
WOBBLE_REGISTER_COMPONENT(CapsuleCollider, WOBBLE_COLLIDER_FIELDS, WOBBLE_FIELD_RANGE(radius, 0, 1e5),
                          WOBBLE_FIELD_RANGE(height, 0, 1e5), WOBBLE_FIELD(direction));
WOBBLE_REGISTER_COMPONENT(MeshCollider, WOBBLE_COLLIDER_FIELDS, WOBBLE_FIELD(convex), WOBBLE_FIELD(vertices),
                          WOBBLE_FIELD(triangles));

}  // namespace wobble
