// Which pairs may touch: layers and the collision matrix, pairs ignored by code, and the broadphase rule.
#include <cstdint>

#include "platform/physics/world.hpp"
#include "platform/physics/world_internal.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble::physics_detail {
namespace {

// A side of a pair, for the filter.
struct Side {
  const BodyRec* body = nullptr;
  const ColliderRec* collider = nullptr;
  bool trigger = false;
  bool dynamic = false;
};

// Reads the record behind a Bullet object by its user index. A body fills in body and no collider;
// a static or trigger object fills in collider, and a trigger also takes over the body it rides on
// and whether that body is dynamic.
Side SideOf(const btCollisionObject* o) {
  Side s;
  switch (o->getUserIndex()) {
    case kBodyObject:
      s.body = static_cast<const BodyRec*>(o->getUserPointer());
      s.dynamic = !s.body->kinematic;
      break;
    case kStaticObject:
      s.collider = static_cast<const ColliderRec*>(o->getUserPointer());
      break;
    case kTriggerObject:
      s.collider = static_cast<const ColliderRec*>(o->getUserPointer());
      s.trigger = true;
      s.body = s.collider->body;
      s.dynamic = s.body && !s.body->kinematic;
      break;
    default:
      break;
  }
  if (s.collider && !s.trigger) s.trigger = s.collider->trigger;
  return s;
}

}  // namespace

// ---------------------------------------------------------------- layers and filtering

void World::OnLayerChanged(SceneObject& o) {
  for (Collider* c : o.GetComponents<Collider>()) {
    ColliderRec* rec = c->rec_;
    if (!rec) continue;
    rec->layer = o.layer();
    if (rec->object && world_) {
      // The filter bits go in before the refresh, because Bullet builds the new proxy from the
      // group and mask on the old one.
      Filter(*rec->object, rec->layer);
      world_->refreshBroadphaseProxy(rec->object.get());
      // Partners are woken because a sleeping body would not find out that what it rests on no
      // longer collides with it.
      for (auto& [key, p] : pairs_) {
        ColliderRec* other = p.a == rec ? p.b : p.b == rec ? p.a : nullptr;
        if (other && other->body) Wake(*other->body);
      }
    }
    if (rec->body) rec->body->layerBits = LayerBitsOf(*rec->body);
  }
  if (auto* rb = o.GetComponent<RigidBody>(); rb && rb->link_.rec) {
    BodyRec* b = rb->link_.rec;
    if (b->rb && b->inWorld) {
      Filter(*b->rb, o.layer());
      world_->refreshBroadphaseProxy(b->rb.get());
      // Awake, so that the pairs it keeps are measured again at the next step.
      Wake(*b);
    }
  }
}

void World::RefilterAll() {
  if (!world_) return;
  for (auto& c : colliders_)
    if (c->object) {
      Filter(*c->object, c->layer);
      world_->refreshBroadphaseProxy(c->object.get());
    }
  for (auto& b : bodies_)
    if (b->rb && b->inWorld) {
      Filter(*b->rb, b->object->layer());
      world_->refreshBroadphaseProxy(b->rb.get());
    }
}

// An object without a broadphase proxy is not in the world, and nothing is written for it. The
// layer must be from 0 to 31, as it picks one bit: layer 5 gives group 32.
void World::Filter(btCollisionObject& o, int layer) {
  if (btBroadphaseProxy* proxy = o.getBroadphaseHandle()) {
    proxy->m_collisionFilterGroup = static_cast<int>(1u << layer);
    proxy->m_collisionFilterMask = Physics::LayerCollisionMask(layer);
  }
}

// Keeps two structures in step: ignored_ answers whether a pair is ignored, and ignoredWith_ lists
// a collider's partners so that ForgetIgnores can find its pairs without a search.
void World::SetIgnore(const Collider& a, const Collider& b, bool ignore) {
  const uint32_t ia = a.pairId(), ib = b.pairId();
  if (Ignored(ia, ib) == ignore) return;
  // A group cannot leave out a single pair, so it is first broken up into single pairs, from which
  // this one is then erased.
  if (!ignore)
    if (auto g = groupOf_.find(ia); g != groupOf_.end()) {
      auto h = groupOf_.find(ib);
      if (h != groupOf_.end() && h->second == g->second) DissolveGroup(g->second);
    }
  ++ignoreEpoch_;
  const uint64_t key = PairKey(ia, ib);
  auto unlink = [this](uint32_t from, uint32_t partner) {
    auto it = ignoredWith_.find(from);
    if (it == ignoredWith_.end()) return;
    std::erase(it->second, partner);
    if (it->second.empty()) ignoredWith_.erase(it);
  };
  if (ignore) {
    ignored_.insert(key);
    ignoredWith_[ia].push_back(ib);
    if (ib != ia) ignoredWith_[ib].push_back(ia);
  } else {
    ignored_.erase(key);
    unlink(ia, ib);
    unlink(ib, ia);
  }
  // Refilter one side so that existing pairs go or new ones can come.
  if (!world_) return;
  // One refresh is enough, since it drops all pairs of that object and lets them be found again.
  // The second collider is tried only if the first has no object in the world.
  for (const Collider* c : {&a, &b}) {
    ColliderRec* rec = c->rec_;
    if (!rec || rec->pending) continue;
    btCollisionObject* o =
        rec->object ? rec->object.get() : (rec->body && rec->body->inWorld ? rec->body->rb.get() : nullptr);
    if (o) {
      world_->refreshBroadphaseProxy(o);
      break;
    }
  }
}

// Gives the colliders one shared group number, which makes Ignored answer yes for each pair among
// them without an entry per pair: 20 colliders would need 190 entries. Fewer than two make no
// pair, so nothing changes.
void World::IgnoreAmong(const std::vector<Collider*>& colliders) {
  if (colliders.size() < 2) return;
  // A collider is in one group at most: one it was in before keeps its pairs as single ones.
  for (const Collider* c : colliders)
    if (auto g = groupOf_.find(c->pairId()); g != groupOf_.end()) DissolveGroup(g->second);
  const uint32_t group = nextGroup_++;
  std::vector<uint32_t>& members = groups_[group];
  for (const Collider* c : colliders) {
    // A collider listed twice becomes a member once, since the second emplace fails.
    if (groupOf_.emplace(c->pairId(), group).second) members.push_back(c->pairId());
  }
  ++ignoreEpoch_;
  if (!world_) return;
  // Pairs already made between them go at the next step.
  for (const Collider* c : colliders) {
    ColliderRec* rec = c->rec_;
    if (!rec || rec->pending) continue;
    btCollisionObject* o =
        rec->object ? rec->object.get() : (rec->body && rec->body->inWorld ? rec->body->rb.get() : nullptr);
    if (o) world_->refreshBroadphaseProxy(o);
  }
}

// Turns a group into single pairs with the same effect: members 1, 2 and 3 become 1-2, 1-3 and
// 2-3. Pairs already in ignored_ are skipped, so that ignoredWith_ gets no duplicates.
void World::DissolveGroup(uint32_t group) {
  auto it = groups_.find(group);
  if (it == groups_.end()) return;
  const std::vector<uint32_t> members = std::move(it->second);
  groups_.erase(it);
  for (uint32_t id : members) groupOf_.erase(id);
  for (size_t i = 0; i < members.size(); ++i)
    for (size_t k = i + 1; k < members.size(); ++k)
      if (ignored_.insert(PairKey(members[i], members[k])).second) {
        ignoredWith_[members[i]].push_back(members[k]);
        ignoredWith_[members[k]].push_back(members[i]);
      }
  ++ignoreEpoch_;
}

// Drops the ignores of an id from its group and from the single pairs, including the entries its
// partners hold for it.
void World::ForgetIgnores(uint32_t id) {
  if (auto g = groupOf_.find(id); g != groupOf_.end()) {
    auto members = groups_.find(g->second);
    if (members != groups_.end()) {
      std::erase(members->second, id);
      if (members->second.empty()) groups_.erase(members);
    }
    groupOf_.erase(g);
    ++ignoreEpoch_;
  }
  auto it = ignoredWith_.find(id);
  if (it == ignoredWith_.end()) return;
  // Moved out and erased first, so the loop can change ignoredWith_ without touching the list it
  // walks.
  const std::vector<uint32_t> partners = std::move(it->second);
  ignoredWith_.erase(it);
  for (uint32_t p : partners) {
    ignored_.erase(PairKey(id, p));
    if (auto jt = ignoredWith_.find(p); jt != ignoredWith_.end()) {
      std::erase(jt->second, id);
      if (jt->second.empty()) ignoredWith_.erase(jt);
    }
  }
  ++ignoreEpoch_;
}

// Asks the groups first, then the single pairs. The test a != b keeps a collider from being
// ignored with itself merely for being in a group.
bool World::Ignored(uint32_t a, uint32_t b) const {
  if (!groupOf_.empty())
    if (auto g = groupOf_.find(a); g != groupOf_.end()) {
      auto h = groupOf_.find(b);
      if (h != groupOf_.end() && h->second == g->second && a != b) return true;
    }
  return ignored_.count(PairKey(a, b)) != 0;
}

size_t World::ignoredPairCount() const {
  size_t n = ignored_.size();
  // A group of 4 stands for 6 pairs, a group of 1 for none.
  for (const auto& [group, members] : groups_) n += members.size() * (members.size() - 1) / 2;
  return n;
}

// Gives the group number shared by the object's colliders, or 0 for a trigger, for no group or for
// differing ones. The result is cached on the object in user index 2, with the epoch it was worked
// out in at user index 3. Changes to the ignores must raise ignoreEpoch_, or stale tags would stay
// in use.
int World::GroupTag(const btCollisionObject& o) const {
  if (o.getUserIndex3() == ignoreEpoch_) return o.getUserIndex2();
  int tag = 0;
  auto groupOf = [this](uint32_t id) -> int {
    auto g = groupOf_.find(id);
    return g == groupOf_.end() ? 0 : static_cast<int>(g->second);
  };
  const Side s = SideOf(&o);
  if (s.trigger) {
    tag = 0;  // triggers keep to the full rule
  } else if (s.collider) {
    tag = groupOf(s.collider->id);
  } else if (s.body && !s.body->solids.empty()) {
    tag = groupOf(s.body->solids[0]->id);
    // One collider from another group is enough for 0: the body's pairs are then not all ignored
    // alike, so no single tag can stand for it.
    for (const ColliderRec* c : s.body->solids)
      if (groupOf(c->id) != tag) tag = 0;
  }
  auto& cached = const_cast<btCollisionObject&>(o);
  cached.setUserIndex2(tag);
  cached.setUserIndex3(ignoreEpoch_);
  return tag;
}

bool World::PairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) const {
  const Side s0 = SideOf(o0), s1 = SideOf(o1);
  if (!s0.body && !s1.body) return false;                                      // two static colliders
  if (s0.body && s0.body == s1.body) return false;                             // a body and its own trigger
  // Triggers are let through here, so a kinematic body can still set them off.
  if (!s0.trigger && !s1.trigger && !s0.dynamic && !s1.dynamic) return false;  // nothing would move
  if (ignored_.empty()) return true;
  // Ignored only when every collider pair between the two sides is.
  auto ids = [](const Side& s, uint32_t* out, int cap) {
    int n = 0;
    if (s.collider) {
      out[n++] = s.collider->id;
    } else {
      for (const ColliderRec* c : s.body->solids)
        if (n < cap) out[n++] = c->id;
    }
    return n;
  };
  uint32_t a[8], b[8];
  const int na = ids(s0, a, 8), nb = ids(s1, b, 8);
  if (na == 0 || nb == 0) return true;
  for (int i = 0; i < na; ++i)
    for (int k = 0; k < nb; ++k)
      if (!Ignored(a[i], b[k])) return true;
  return false;
}

}  // namespace wobble::physics_detail
