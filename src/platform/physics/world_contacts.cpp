// Contacts and triggers: touching pairs read from Bullet's manifolds after each internal step, and the
// enter, stay and exit notices sent to the components once the step is done.
#include <algorithm>
#include <vector>

#include "platform/physics/world.hpp"
#include "platform/physics/world_internal.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble::physics_detail {
namespace {

// Points closer than this count as touching (a manifold keeps points a little farther apart).
constexpr btScalar kTouchDistance = 0.01f;

BodyRec* BodyOfObject(const btCollisionObject* o) {
  return o && o->getUserIndex() == kBodyObject ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- contacts

ColliderRec* World::ColliderOf(const btCollisionObject* o, int childIndex) {
  switch (o->getUserIndex()) {
    case kBodyObject: {
      auto* b = static_cast<BodyRec*>(o->getUserPointer());
      if (b->solids.empty()) return nullptr;
      // Only a compound's child index can name a collider, and this relies on solids being in
      // child order. For a single shape the index may be a triangle number or -1, so it is not
      // used.
      if (b->compound) {
        if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return nullptr;
        return b->solids[childIndex];
      }
      return b->solids[0];
    }
    case kStaticObject:
    case kTriggerObject:
      return static_cast<ColliderRec*>(o->getUserPointer());
    default:
      return nullptr;
  }
}

// Clears the side that c held but leaves the pair in the map, so that DeliverNotices can still
// send its exit through the collider refs in the record. With wakeOthers the body on the other
// side is woken, since a sleeping one would not notice that its support has gone.
void World::ForgetPairsOf(ColliderRec& c, bool wakeOthers) {
  for (auto& [key, p] : pairs_) {
    ColliderRec* other = nullptr;
    if (p.a == &c) {
      p.a = nullptr;
      other = p.b;
    } else if (p.b == &c) {
      p.b = nullptr;
      other = p.a;
    } else {
      continue;
    }
    if (wakeOthers && other && other->body) Wake(*other->body);
  }
}

// Writes each touching manifold into pairs_, stamped with stepCounter_. DeliverNotices compares
// that stamp to tell live pairs from ended ones.
void World::CollectContacts() {
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    // One near point is enough: gaps of 0.015 and 0.008 count as touching, 0.015 alone does not.
    bool touching = false;
    for (int k = 0; k < count && !touching; ++k)
      touching = m->getContactPoint(k).getDistance() <= kTouchDistance;
    if (!touching) continue;
    const btCollisionObject* o0 = m->getBody0();
    const btCollisionObject* o1 = m->getBody1();
    const btManifoldPoint& first = m->getContactPoint(0);
    ColliderRec* c0 = ColliderOf(o0, first.m_index0);
    ColliderRec* c1 = ColliderOf(o1, first.m_index1);
    if (!c0 || !c1 || c0 == c1) continue;
    const uint64_t key = PairKey(c0->id, c1->id);
    auto [it, fresh] = pairs_.try_emplace(key);
    PairRec& p = it->second;
    // Side A is the collider with the lower id, whichever body Bullet lists first. For ids 7 and 3
    // flip is true, A is 3, and what follows Bullet's order is negated or swapped below.
    const bool flip = c0->id > c1->id;
    ColliderRec* ca = flip ? c1 : c0;
    ColliderRec* cb = flip ? c0 : c1;
    if (fresh) {
      p.idA = ca->id;
      p.idB = cb->id;
      p.trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    }
    // Also written for a known pair, because ForgetPairsOf may have cleared a side of one that
    // touches again.
    p.a = ca;
    p.b = cb;
    p.colliderA = ca->collider;
    p.colliderB = cb->collider;
    btVector3 impulse(0, 0, 0);
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      // Bullet's normal points from its second body towards its first, so the sum is the push on
      // the first.
      impulse += pt.m_normalWorldOnB * pt.getAppliedImpulse();
    }
    if (flip) impulse = -impulse;
    // Another manifold or a later internal step has met the same pair under the same stamp:
    // impulses add up, while points, normal and velocities stay as first recorded.
    if (p.touchedStep == stepCounter_) {
      p.impulseOnA += ToVec(impulse);
      continue;
    }
    p.touchedStep = stepCounter_;
    p.impulseOnA = ToVec(impulse);
    p.count = std::min(count, static_cast<int>(Collision::kMaxContacts));
    for (int k = 0; k < p.count; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      p.points[k] = ToVec((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
      p.separations[k] = pt.getDistance();
    }
    const Vec3 normal = ToVec(first.m_normalWorldOnB);
    p.normal = flip ? -normal : normal;
    auto velocity = [](const btCollisionObject* o) {
      if (const BodyRec* b = BodyOfObject(o)) return ToVec(b->stepVelocity);
      const auto* c = static_cast<const ColliderRec*>(o->getUserPointer());
      if (c->body) return ToVec(c->body->stepVelocity);
      // A static collider: still, or swept by code at the velocity of its move.
      return ToVec(static_cast<const btRigidBody*>(o)->getLinearVelocity());
    };
    p.velocityA = velocity(flip ? o1 : o0);
    p.velocityB = velocity(flip ? o0 : o1);
  }
}

// ---------------------------------------------------------------- notices

namespace {

// Holds a copy of the pair record, so callbacks that change pairs_ cannot disturb a notice still
// waiting to be sent.
struct Notice {
  enum Kind { kEnter, kStay, kExit } kind;
  uint64_t key;
  PairRec pair;
};

// Copying the refs lets a callback add or remove components without upsetting the loop over them.
// An inactive object gives an empty list and so hears nothing.
void Snapshot(SceneObject* o, std::vector<Ref<Component>>& out) {
  out.clear();
  if (!o || !o->activeInHierarchy()) return;
  for (const auto& c : o->components()) out.emplace_back(c.get());
}

// The objects that hear about a collider: its own and its body's, when that is another one.
int Targets(Collider& c, SceneObject* out[2]) {
  int n = 0;
  out[n++] = c.gameObject();
  if (RigidBody* rb = c.attachedRigidbody(); rb && rb->gameObject() != c.gameObject())
    out[n++] = rb->gameObject();
  return n;
}

// Nothing is sent if the side's own collider is gone. If only the other one is gone, a trigger
// notice is dropped, but a collision notice still goes out without the other's object, transform
// and body.
void Deliver(const Notice& n, bool sideA) {
  const PairRec& p = n.pair;
  Collider* self = (sideA ? p.colliderA : p.colliderB).get();
  if (!self) return;
  const Ref<Collider> otherRef = sideA ? p.colliderB : p.colliderA;
  SceneObject* targets[2];
  const int count = Targets(*self, targets);
  std::vector<Ref<Component>> comps;
  if (p.trigger) {
    for (int t = 0; t < count; ++t) {
      Snapshot(targets[t], comps);
      for (auto& ref : comps) {
        Component* c = ref.get();
        // Looked up anew for each component, as an earlier callback may have destroyed either one.
        Collider* other = otherRef.get();
        if (!c || !other) continue;
        if (n.kind == Notice::kEnter)
          c->OnTriggerEnter(*other);
        else if (n.kind == Notice::kStay)
          c->OnTriggerStay(*other);
        else
          c->OnTriggerExit(*other);
      }
    }
    return;
  }
  Collision col;
  col.collider = otherRef;
  if (Collider* other = otherRef.get()) {
    col.gameObject = other->gameObject();
    col.transform = &other->gameObject()->transform();
    col.rigidbody = other->attachedRigidbody();
  }
  const float sign = sideA ? 1.0f : -1.0f;
  // The other side's velocity as seen from this one: with A at 1 and B at -2 along an axis, A is
  // told -3 and B is told 3.
  col.relativeVelocity = sideA ? p.velocityB - p.velocityA : p.velocityA - p.velocityB;
  col.impulse = p.impulseOnA * sign;
  col.contactCount = p.count;
  for (int k = 0; k < p.count; ++k) {
    ContactPoint& cp = col.contacts[k];
    cp.point = p.points[k];
    cp.normal = p.normal * sign;
    cp.separation = p.separations[k];
    cp.thisCollider = self;
    cp.otherCollider = otherRef;
  }
  for (int t = 0; t < count; ++t) {
    Snapshot(targets[t], comps);
    for (auto& ref : comps) {
      Component* c = ref.get();
      if (!c) continue;
      if (n.kind == Notice::kEnter)
        c->OnCollisionEnter(col);
      else if (n.kind == Notice::kStay)
        c->OnCollisionStay(col);
      else
        c->OnCollisionExit(col);
    }
  }
}

}  // namespace

// Turns pairs into notices and drops the ended ones before calling any component, so no callback
// runs while pairs_ is being iterated.
void World::DeliverNotices() {
  std::vector<Notice> notices;
  notices.reserve(pairs_.size());
  for (auto it = pairs_.begin(); it != pairs_.end();) {
    PairRec& p = it->second;
    if (p.touchedStep == stepCounter_) {
      notices.push_back({p.reported ? Notice::kStay : Notice::kEnter, it->first, p});
      p.reported = true;
      ++it;
    } else {
      // A pair that ended before it was reported goes without a notice, so an exit is sent only
      // after an enter.
      if (p.reported) notices.push_back({Notice::kExit, it->first, p});
      it = pairs_.erase(it);
    }
  }
  // Sorting by key keeps the order of callbacks independent of the order in which pairs_ iterates.
  std::sort(notices.begin(), notices.end(), [](const Notice& x, const Notice& y) { return x.key < y.key; });
  for (const Notice& n : notices) {
    Deliver(n, true);
    Deliver(n, false);
  }
}

}  // namespace wobble::physics_detail
