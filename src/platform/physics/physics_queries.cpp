// Sphere queries of the physics world: overlap, push-out and sweep.
#include <cmath>
#include <vector>

#include "platform/physics/physics.hpp"
#include "platform/physics/world.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {
namespace physics_detail {
namespace {

// Depths below this are touching, not overlapping; it also keeps a pushed-out sphere from reading as
// still inside.
constexpr btScalar kTouch = 1e-4f;

// UseGlobal is looked up at call time, so changing queriesHitTriggers affects the next query at
// once. The other values ignore the global setting.
bool HitsTriggers(QueryTriggerInteraction q) {
  if (q == QueryTriggerInteraction::UseGlobal) return World::Get().queriesHitTriggers;
  return q == QueryTriggerInteraction::Collide;
}

// The layer number becomes a single bit: layer 3 gives 8, so a mask of 12 (layers 2 and 3) accepts
// it. The shift is unsigned so that layer 31 does not shift into the sign bit. A null collider is
// refused here, so callers can pass a failed lookup straight in.
bool Wanted(const ColliderRec* c, int mask, bool triggers) {
  return c && (static_cast<int>(1u << c->layer) & mask) != 0 && (triggers || !c->trigger);
}

// The broadphase pass: a body is worth a look when one of its solids is on a masked layer.
bool MayTouch(const btBroadphaseProxy* proxy, int mask, bool triggers) {
  const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
  // For a body this is a coarse answer: layerBits covers its solids together, so a body can pass
  // here while the solid really touched is on another layer. The callbacks test the single
  // collider again with Wanted.
  if (o->getUserIndex() == kBodyObject)
    return (static_cast<const BodyRec*>(o->getUserPointer())->layerBits & mask) != 0;
  if (o->getUserIndex() == kStaticObject || o->getUserIndex() == kTriggerObject)
    return Wanted(static_cast<const ColliderRec*>(o->getUserPointer()), mask, triggers);
  // Objects with an unknown user index have no record to read a layer from, so queries pass them
  // by.
  return false;
}

// One entry per collider. The push has the length of the depth and points the way the sphere has
// to go.
struct Overlap {
  ColliderRec* collider;
  btScalar depth;
  btVector3 push;  // moves the sphere out of this collider
};

// Every masked collider the sphere overlaps, with its deepest contact.
class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
 public:
  // The sphere is held by reference and compared by address later, so it has to outlive the
  // callback.
  OverlapCallback(const btCollisionObject& sphere, int mask, bool triggers)
      : sphere_(sphere), mask_(mask), triggers_(triggers) {}

  std::vector<Overlap> overlaps;

  // The base version is not called, so Bullet's own group and mask bits play no part; the query's
  // layer mask decides alone.
  bool needsCollision(btBroadphaseProxy* proxy) const override { return MayTouch(proxy, mask_, triggers_); }

  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    // Bullet reports penetration as a negative distance: -0.05 becomes a depth of 0.05.
    const btScalar depth = -cp.getDistance();
    if (depth <= kTouch) return 0;
    // The normal points from the second object towards the first.
    const bool sphereFirst = w0->getCollisionObject() == &sphere_;
    // Bullet may pass the pair in either order, so the collider is looked up on whichever side is
    // not the sphere. The index goes along because one body can carry several solids.
    ColliderRec* c = sphereFirst ? World::ColliderOf(w1->getCollisionObject(), index1)
                                 : World::ColliderOf(w0->getCollisionObject(), index0);
    // With solids on layers 2 and 5 and a mask for layer 5, the body passes the broadphase, and a
    // contact with the layer 2 solid is dropped here.
    if (!Wanted(c, mask_, triggers_)) return 0;
    // With the sphere first the normal already points out of the collider; with the sphere second
    // it points into it and is flipped.
    const btVector3 push = cp.m_normalWorldOnB * (sphereFirst ? depth : -depth);
    // A shape can report several contact points for the same collider; they are folded into one
    // entry that keeps the deepest.
    for (Overlap& o : overlaps) {
      if (o.collider != c) continue;
      if (depth > o.depth) o = {c, depth, push};
      return 0;
    }
    overlaps.push_back({c, depth, push});
    return 0;
  }

 private:
  const btCollisionObject& sphere_;
  int mask_;
  bool triggers_;
};

std::vector<Overlap> Overlaps(const Vec3& center, float radius, int mask, bool triggers) {
  btCollisionWorld* world = World::Get().QueryWorld();
  // Written as !(radius > 0) so that a NaN radius is refused along with zero and negative ones.
  if (!world || !Math::IsFinite(center) || !(radius > 0)) return {};
  btSphereShape shape(radius);
  // A temporary object that is never added to the world; contactTest needs just its shape and
  // pose.
  btCollisionObject sphere;
  sphere.setCollisionShape(&shape);
  sphere.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
  OverlapCallback cb(sphere, mask, triggers);
  world->contactTest(&sphere, cb);
  // A member of a local is not moved on return by itself; without std::move the vector would be
  // copied.
  return std::move(cb.overlaps);
}

// The closest masked collider along a sweep, passing over the ones the sphere starts in.
class SweepCallback final : public btCollisionWorld::ConvexResultCallback {
 public:
  SweepCallback(int mask, bool triggers, std::vector<Overlap> startsIn)
      : mask_(mask), triggers_(triggers), startsIn_(std::move(startsIn)) {}

  ColliderRec* hit = nullptr;
  btVector3 point{0, 0, 0}, normal{0, 0, 0};

  bool needsCollision(btBroadphaseProxy* proxy) const override { return MayTouch(proxy, mask_, triggers_); }

  // The returned fraction tells Bullet how far the rest of the sweep still matters, so a rejected
  // hit must return the old value unchanged. Otherwise it would hide colliders behind it.
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    ColliderRec* c = World::ColliderOf(r.m_hitCollisionObject, child);
    // The fraction starts at 1, the full distance, so a hit at exactly the end of the sweep does
    // not count. Of two equal hits the first one reported stays.
    if (!Wanted(c, mask_, triggers_) || r.m_hitFraction >= m_closestHitFraction) return m_closestHitFraction;
    for (const Overlap& o : startsIn_)
      if (o.collider == c) return m_closestHitFraction;
    hit = c;
    point = r.m_hitPointLocal;
    // A direction needs just the rotation part of the object's transform, never its position.
    normal = normalInWorldSpace ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    m_closestHitFraction = r.m_hitFraction;
    return m_closestHitFraction;
  }

 private:
  int mask_;
  bool triggers_;
  std::vector<Overlap> startsIn_;
};

}  // namespace

// Flush comes first so that a query between steps sees colliders added or changed since the last
// one. The result can be null, which Overlaps and SphereCast treat as nothing there.
btCollisionWorld* World::QueryWorld() {
  Flush();
  return world_.get();
}

}  // namespace physics_detail

using physics_detail::World;

namespace Physics {

bool CheckSphere(const Vec3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
  return !physics_detail::Overlaps(center, radius, layerMask, physics_detail::HitsTriggers(triggers)).empty();
}

// Answers for the deepest overlap alone. With several colliders the moved sphere may still touch
// another, so a caller can ask again from the new centre. A depth of 0.05 straight up returns a
// push of 0.0502 upwards; no overlap returns zero.
Vec3 SpherePushOut(const Vec3& center, float radius, int layerMask, QueryTriggerInteraction triggers) {
  const auto overlaps =
      physics_detail::Overlaps(center, radius, layerMask, physics_detail::HitsTriggers(triggers));
  const physics_detail::Overlap* deepest = nullptr;
  for (const auto& o : overlaps)
    if (!deepest || o.depth > deepest->depth) deepest = &o;
  // A little past the surface, so the moved sphere reads as clear.
  return deepest ? physics_detail::ToVec(deepest->push.normalized() *
                                         (deepest->depth + 2 * physics_detail::kTouch))
                 : Vec3(0);
}

std::optional<RaycastHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                     float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
  using namespace physics_detail;
  // A unit direction makes maxDistance a length in world units, whatever the length of the vector
  // passed in.
  const Vec3 dir = Math::Normalized(direction);
  if (!Math::IsFinite(origin) || dir == Vec3(0) || !(radius > 0) || !(maxDistance > 0) ||
      !std::isfinite(maxDistance))
    return std::nullopt;
  btCollisionWorld* world = World::Get().QueryWorld();
  if (!world) return std::nullopt;
  const bool hitTriggers = HitsTriggers(triggers);
  // The starting overlaps use the same mask and trigger rule as the sweep, so whatever the sphere
  // already sits in is skipped and the first collider beyond it is found.
  SweepCallback cb(layerMask, hitTriggers, Overlaps(origin, radius, layerMask, hitTriggers));
  btSphereShape shape(radius);
  const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
  const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * maxDistance));
  world->convexSweepTest(&shape, from, to, cb);
  if (!cb.hit) return std::nullopt;
  Collider* c = cb.hit->collider;
  RigidBody* rb = cb.hit->body ? cb.hit->body->owner : nullptr;
  // The transform reported is that of the thing that moves: the body's object if the collider
  // belongs to one, else the collider's own. The distance is how far the sphere's centre travels:
  // fraction 0.25 of 8 gives 2.
  Transform* moved = rb ? &rb->gameObject()->transform() : &c->gameObject()->transform();
  return RaycastHit{ToVec(cb.point),
                    Math::Normalized(ToVec(cb.normal)),
                    cb.m_closestHitFraction * maxDistance,
                    c,
                    c->gameObject(),
                    rb,
                    moved};
}

}  // namespace Physics
}  // namespace wobble
