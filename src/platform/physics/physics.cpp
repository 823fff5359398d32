/*
 * Answers ray queries against the Bullet world and forwards the physics settings to World. The
 * public Raycast functions call World::Raycast, which applies pending changes, limits the ray's
 * length and runs Bullet's ray test with a RayCallback. The callback solves simple shapes itself
 * and leaves the others to Bullet, but both routes end in Record, which filters hits by layer,
 * trigger, origin and normal. MakeHit then turns what is kept into a RaycastHit.
 */
#include "platform/physics/physics.hpp"

#include <algorithm>
#include <cmath>

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/world.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {
namespace physics_detail {
namespace {

// The shape of a collider in world space.
btTransform ShapePose(const ColliderRec& c) {
  // A collider with its own collision object is placed by that object. Otherwise it belongs to a
  // body, and in a compound its child transform has to be applied on top of the body's pose.
  if (c.object) return c.object->getWorldTransform();
  const BodyRec& b = *c.body;
  if (b.compound) return b.rb->getWorldTransform() * b.compound->getChildTransform(c.child);
  return b.rb->getWorldTransform();
}

bool Contains(const ColliderRec& c, const btVector3& worldPoint) {
  if (!c.shape) return false;
  const btVector3 p = ShapePose(c).invXform(worldPoint);
  const btCollisionShape& s = *c.shape;
  switch (s.getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
      const btVector3 h = static_cast<const btBoxShape&>(s).getHalfExtentsWithMargin();
      return std::abs(p.x()) <= h.x() && std::abs(p.y()) <= h.y() && std::abs(p.z()) <= h.z();
    }
    case SPHERE_SHAPE_PROXYTYPE: {
      const btScalar r = static_cast<const btSphereShape&>(s).getRadius();
      return p.length2() <= r * r;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
      const auto& cap = static_cast<const btCapsuleShape&>(s);
      const int up = cap.getUpAxis();
      btVector3 q = p;
      // Taking the half height off the distance along the axis reduces the capsule to a ball test.
      // With half height 1 and radius 0.5, a point 1.3 up the axis leaves 0.3, and 0.09 <= 0.25
      // puts it inside.
      q[up] = std::max(btScalar(0), std::abs(p[up]) - cap.getHalfHeight());
      return q.length2() <= cap.getRadius() * cap.getRadius();
    }
    case CONVEX_HULL_SHAPE_PROXYTYPE:
      // Each plane keeps its outward normal in x, y, z and its offset in the fourth component, so
      // a positive sum means outside that face. Without planes nothing can be decided, and the
      // point counts as outside.
      for (int i = 0; i < c.planes.size(); ++i)
        if (c.planes[i].dot(p) + c.planes[i][3] > 0) return false;
      return c.planes.size() > 0;
    default:
      return false;  // surfaces have no inside
  }
}

// Collects the hits of one ray. Bullet calls needsCollision for each candidate object and
// addSingleResult for each hit it finds itself; shapes solved here go straight to Record. from_
// and to_ must be the same points that are given to rayTest, because fractions from both routes
// are compared with each other.
class RayCallback final : public btCollisionWorld::RayResultCallback {
 public:
  RayCallback(const btVector3& from, const btVector3& to, int mask, bool hitTriggers, bool all,
              bool (*accept)(const Vec3&))
      : from_(from), to_(to), mask_(mask), hitTriggers_(hitTriggers), all_(all), accept_(accept) {
    // Makes Bullet drop triangles seen from behind, so meshes are hit from their front only.
    m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
  }

  struct Hit {
    ColliderRec* collider;
    btScalar fraction;
    btVector3 normal;
  };
  // Every hit when all hits are asked for; otherwise only the closest, kept without allocating.
  std::vector<Hit> hits;
  Hit closest{nullptr, 1, btVector3(0, 0, 0)};
  bool any = false;

  // Returning false only tells Bullet not to test the object itself: either it is filtered out, or
  // its hit has already been recorded here. Bullet declares this method const, hence the
  // const_cast below.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    bool wanted = false;
    switch (o->getUserIndex()) {
      case kBodyObject:
        // A coarse test on the whole body; Record checks the layer of the collider that was
        // actually hit.
        wanted = (static_cast<const BodyRec*>(o->getUserPointer())->layerBits & mask_) != 0;
        break;
      case kStaticObject:
      case kTriggerObject: {
        const auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
        wanted = (!c->trigger || hitTriggers_) && (static_cast<int>(1u << c->layer) & mask_) != 0;
        break;
      }
      default:
        break;
    }
    if (!wanted) return false;
    // Bullet's convex ray test loses boxes a thousand units wide, and its iterative cast costs many times a
    // direct solution: boxes, balls, capsules and hulls are solved exactly here instead.
    auto* self = const_cast<RayCallback*>(this);
    const btCollisionShape& shape = *o->getCollisionShape();
    switch (shape.getShapeType()) {
      case BOX_SHAPE_PROXYTYPE:
        self->RayBox(o);
        return false;
      case SPHERE_SHAPE_PROXYTYPE:
        // A ball is a capsule without a shaft, so the axis passed here makes no difference.
        self->RayCapsule(o, static_cast<const btSphereShape&>(shape).getRadius(), 0, 1);
        return false;
      case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& cap = static_cast<const btCapsuleShape&>(shape);
        self->RayCapsule(o, cap.getRadius(), cap.getHalfHeight(), cap.getUpAxis());
        return false;
      }
      case CONVEX_HULL_SHAPE_PROXYTYPE:
        // The planes carry no scaling, so a scaled hull, or one without planes, is left to Bullet.
        if (const ColliderRec* c = World::ColliderOf(o, -1);
            c && c->planes.size() > 0 && shape.getLocalScaling() == btVector3(1, 1, 1)) {
          self->RayHull(o, *c, shape.getMargin());
          return false;
        }
        return true;
      default:
        return true;
    }
  }

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    // Bullet reports the part that was hit in m_triangleIndex, for a compound the child's index;
    // -1 stands for an object without parts.
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const btVector3 normal = normalInWorldSpace
                                 ? r.m_hitNormalLocal
                                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    Record(r.m_collisionObject, child, r.m_hitFraction, normal);
    // Bullet cuts its further search at the returned fraction. When all hits are wanted it stays
    // at 1, so farther ones still arrive.
    return m_closestHitFraction;
  }

 private:
  // The slab test in the box's own frame: where the ray enters it, and the face it enters through.
  void RayBox(const btCollisionObject* o) {
    const auto& box = static_cast<const btBoxShape&>(*o->getCollisionShape());
    const btTransform& pose = o->getWorldTransform();
    const btVector3 from = pose.invXform(from_), to = pose.invXform(to_);
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btVector3 d = to - from;
    // The ray is inside the box between the latest entry and the earliest exit over the three
    // axes. With half size 1, a ray from x = -3 to x = 3 has t0 = 2/6 and t1 = 4/6: it enters at
    // 1/3 through the -x face, so side is -1. Starting leave at 1 also rejects boxes beyond the
    // ray's end.
    btScalar enter = 0, leave = 1;
    int axis = -1;
    btScalar side = 0;
    for (int i = 0; i < 3; ++i) {
      // Parallel to this pair of faces: dividing by d[i] would be meaningless, and the ray either
      // misses or is unconstrained on this axis.
      if (std::abs(d[i]) < SIMD_EPSILON) {
        if (std::abs(from[i]) > half[i]) return;
        continue;
      }
      btScalar t0 = (-half[i] - from[i]) / d[i], t1 = (half[i] - from[i]) / d[i];
      btScalar s = -1;
      if (t0 > t1) {
        std::swap(t0, t1);
        s = 1;
      }
      if (t0 > enter) {
        enter = t0;
        axis = i;
        side = s;
      }
      leave = std::min(leave, t1);
      if (enter > leave) return;
    }
    if (axis < 0) return;  // the ray starts inside: not reported
    btVector3 local(0, 0, 0);
    local[axis] = side;
    Record(o, -1, enter, pose.getBasis() * local);
  }

  // A ball (half height 0) or a capsule about its up axis, in its own frame: where the ray first meets the
  // round surface or the side.
  void RayCapsule(const btCollisionObject* o, btScalar radius, btScalar halfHeight, int up) {
    const btTransform& pose = o->getWorldTransform();
    const btVector3 from = pose.invXform(from_), d = pose.invXform(to_) - from;
    // Beyond the valid range 0 to 1, so it means no hit yet.
    btScalar best = 2;
    btVector3 normal(0, 0, 0);
    // The ball around a point of the axis: the nearer root of |from + t d - centre| = radius.
    auto ball = [&](const btVector3& centre) {
      const btVector3 m = from - centre;
      const btScalar a = d.length2(), b = m.dot(d), c = m.length2() - radius * radius;
      if (a < SIMD_EPSILON || c <= 0) return;  // no length, or starting inside
      // The quadratic with b halved, which removes the factors 2 and 4. For radius 1 and a ray
      // from -3 to 3 through the centre, a = 36, b = -18 and c = 8, so disc = 36 and t = (18 - 6)
      // / 36 = 1/3, which is x = -1.
      const btScalar disc = b * b - a * c;
      if (disc < 0) return;
      const btScalar t = (-b - std::sqrt(disc)) / a;
      if (t >= 0 && t <= 1 && t < best) {
        best = t;
        normal = m + d * t;
      }
    };
    btVector3 axis(0, 0, 0);
    axis[up] = 1;
    if (halfHeight > 0) {
      // The side: the infinite cylinder, kept where the hit lies between the two end balls.
      const btVector3 m = from - axis * from.dot(axis), dd = d - axis * d.dot(axis);
      const btScalar a = dd.length2(), b = m.dot(dd), c = m.length2() - radius * radius;
      // A ray parallel to the axis, or starting within the cylinder's radius, can enter only
      // through an end ball.
      if (a > SIMD_EPSILON && c > 0) {
        const btScalar disc = b * b - a * c;
        if (disc >= 0) {
          const btScalar t = (-b - std::sqrt(disc)) / a;
          const btScalar along = (from + d * t).dot(axis);
          if (t >= 0 && t <= 1 && std::abs(along) <= halfHeight) {
            best = t;
            normal = m + dd * t;
          }
        }
      }
      // A start in the shaft but outside both balls can still meet a ball's inner surface here;
      // Record discards that hit, because Contains finds the origin inside the capsule.
      ball(axis * halfHeight);
      ball(axis * -halfHeight);
    } else {
      ball(btVector3(0, 0, 0));
    }
    if (best <= 1) Record(o, -1, best, pose.getBasis() * normal.normalized());
  }

  // A hull as the planes of its faces pushed out by its margin, in its own frame: the ray enters where it
  // has passed in through every face turned towards it.
  void RayHull(const btCollisionObject* o, const ColliderRec& c, btScalar margin) {
    const btTransform& pose = o->getWorldTransform();
    const btVector3 from = pose.invXform(from_), d = pose.invXform(to_) - from;
    btScalar enter = 0, leave = 1;
    int face = -1;
    for (int i = 0; i < c.planes.size(); ++i) {
      const btVector3& plane = c.planes[i];
      // Distance of the start from the face after pushing it out by the margin, positive outside.
      // At distance 2 with rate -8 the ray crosses the face at t = 0.25.
      const btScalar distance = plane.dot(from) + plane[3] - margin;
      const btScalar rate = plane.dot(d);
      if (std::abs(rate) < SIMD_EPSILON) {
        if (distance > 0) return;  // alongside and outside this face
        continue;
      }
      const btScalar t = -distance / rate;
      // A negative rate heads inwards, so the latest such crossing is the entry; crossings on the
      // way out limit where the ray leaves.
      if (rate < 0) {
        if (t > enter) {
          enter = t;
          face = i;
        }
      } else {
        leave = std::min(leave, t);
      }
      if (enter > leave) return;
    }
    if (face < 0) return;  // the ray starts inside: not reported
    const btVector3& n = c.planes[face];
    // The normal is built anew because the plane's fourth component is an offset, not part of the
    // direction.
    Record(o, -1, enter, pose.getBasis() * btVector3(n.x(), n.y(), n.z()));
  }

  // Every hit passes through here, whoever solved it. The normal is judged before the closest hit
  // is updated, so a refused surface never hides an acceptable one farther along the ray.
  void Record(const btCollisionObject* o, int child, btScalar fraction, const btVector3& normal) {
    ColliderRec* c = World::ColliderOf(o, child);
    if (!c || !(static_cast<int>(1u << c->layer) & mask_) || (c->trigger && !hitTriggers_) ||
        Contains(*c, from_))
      return;
    if (accept_ && !accept_(Math::Normalized(ToVec(normal)))) return;
    if (all_) {
      hits.push_back({c, fraction, normal});
      any = true;
      return;
    }
    // The check on any lets in a first hit at exactly fraction 1, which is not below the starting
    // value of m_closestHitFraction.
    if (fraction < m_closestHitFraction || !any) {
      closest = {c, fraction, normal};
      any = true;
      m_closestHitFraction = fraction;
      m_collisionObject = o;
    }
  }

  btVector3 from_, to_;
  int mask_;
  bool hitTriggers_, all_;
  bool (*accept_)(const Vec3&);
};

RaycastHit MakeHit(const RayCallback::Hit& h, const Vec3& origin, const Vec3& dir, float length) {
  RaycastHit out;
  Collider* c = h.collider->collider;
  // Fractions refer to the shortened ray, so length must be the one that was cast: 0.25 of a ray
  // of 20 is a distance of 5.
  out.distance = h.fraction * length;
  out.point = origin + dir * out.distance;
  out.normal = Math::Normalized(ToVec(h.normal));
  out.collider = c;
  out.gameObject = c->gameObject();
  RigidBody* rb = h.collider->body ? h.collider->body->owner : nullptr;
  out.rigidbody = rb;
  out.transform = rb ? &rb->gameObject()->transform() : &c->gameObject()->transform();
  return out;
}

}  // namespace

bool World::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int mask, bool hitTriggers,
                    RaycastHit* closest, std::vector<RaycastHit>* all, bool (*accept)(const Vec3&)) {
  const Vec3 dir = Math::Normalized(direction);
  // A direction that normalises to zero gives no ray. NaN needs its own test, because NaN <= 0 is
  // false.
  if (!Math::IsFinite(origin) || dir == Vec3(0) || std::isnan(maxDistance) || maxDistance <= 0) return false;
  // Must precede the bounds and the ray test, so that both see colliders and bodies changed since
  // the last step.
  Flush();
  if (!world_) return false;
  // An unlimited ray ends just past everything in the world, which keeps the hit distance exact.
  btVector3 lo, hi;
  broadphase_->getBroadphaseAabb(lo, hi);
  const btVector3 o = ToBt(origin);
  // Distance to the centre of the world's bounds, plus the radius of the sphere around them, plus
  // 1 to spare. An origin 10 from the centre of bounds with diagonal 6 gives 10 + 3 + 1 = 14.
  const btScalar reach = (o - (lo + hi) * 0.5f).length() + (hi - lo).length() * 0.5f + 1;
  const float length = std::min(maxDistance, static_cast<float>(reach));
  const btVector3 to = ToBt(origin + dir * length);
  RayCallback cb(o, to, mask, hitTriggers, all != nullptr, accept);
  world_->rayTest(o, to, cb);
  if (!cb.any) return false;
  if (closest && !all) *closest = MakeHit(cb.closest, origin, dir, length);
  if (all) {
    // Objects are not visited in order of distance, so the hits need sorting. They are appended to
    // what the caller's vector already holds.
    std::sort(cb.hits.begin(), cb.hits.end(),
              [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
    for (const auto& h : cb.hits) all->push_back(MakeHit(h, origin, dir, length));
  }
  return true;
}

}  // namespace physics_detail

using physics_detail::World;

namespace Physics {

namespace {
bool HitsTriggers(QueryTriggerInteraction q) {
  if (q == QueryTriggerInteraction::UseGlobal) return World::Get().queriesHitTriggers;
  return q == QueryTriggerInteraction::Collide;
}
}  // namespace

std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int layerMask,
                                  QueryTriggerInteraction triggers) {
  RaycastHit hit;
  if (!World::Get().Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(triggers), &hit, nullptr))
    return std::nullopt;
  return hit;
}

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers) {
  // hit is written only when the ray finds something; on false it keeps its earlier contents.
  return World::Get().Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(triggers), &hit,
                              nullptr);
}

bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers, bool (*acceptNormal)(const Vec3& normal)) {
  return World::Get().Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(triggers), &hit,
                              nullptr, acceptNormal);
}

std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance,
                                   int layerMask, QueryTriggerInteraction triggers) {
  std::vector<RaycastHit> hits;
  World::Get().Raycast(origin, direction, maxDistance, layerMask, HitsTriggers(triggers), nullptr, &hits);
  return hits;
}

Vec3 gravity() {
  return World::Get().gravity();
}
void SetGravity(const Vec3& g) {
  World::Get().SetGravity(g);
}
bool queriesHitTriggers() {
  return World::Get().queriesHitTriggers;
}
void SetQueriesHitTriggers(bool hit) {
  World::Get().queriesHitTriggers = hit;
}

void IgnoreCollision(Collider& a, Collider& b, bool ignore) {
  World::Get().SetIgnore(a, b, ignore);
}
void IgnoreCollisionsAmong(const std::vector<Collider*>& colliders) {
  World::Get().IgnoreAmong(colliders);
}
bool GetIgnoreCollision(const Collider& a, const Collider& b) {
  // Looks the pair up by the colliders' pair ids, not by their addresses.
  return World::Get().Ignored(a.pairId(), b.pairId());
}
size_t IgnoredCollisionPairCount() {
  // With no world there are no pairs, so the count is 0 and Get is not needed.
  const World* w = World::IfExists();
  return w ? w->ignoredPairCount() : 0;
}

int substeps() {
  return World::Get().substeps;
}
void SetSubsteps(int n) {
  // Out-of-range values are clamped, not refused: 0 becomes 1 and 40 becomes 16.
  World::Get().substeps = std::clamp(n, 1, 16);
}
int defaultSolverIterations() {
  return World::Get().solverIterations;
}
void SetDefaultSolverIterations(int n) {
  World::Get().solverIterations = std::clamp(n, 1, 255);
}

void SyncTransforms() {
  // The same Flush that World::Raycast runs first, so a ray query needs no call to this
  // beforehand.
  World::Get().Flush();
}

}  // namespace Physics
}  // namespace wobble
