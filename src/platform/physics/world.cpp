#include "platform/physics/world.hpp"

#include <LinearMath/btConvexHullComputer.h>

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/runtime/log.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/transform.hpp"

namespace wobble::physics_detail {
namespace {

// Points closer than this count as touching (a manifold keeps points a little farther apart).
constexpr btScalar kTouchDistance = 0.01f;
// Stiffness of locked linear axes: the share of the error removed per step.
constexpr btScalar kLinearLockErp = 0.8f;
constexpr btScalar kLinearSleep = 0.1f, kAngularSleep = 0.1f;
constexpr float kMinMass = 1e-4f;
// Moves of a static collider up to this far in one step carry what rests on it; farther ones teleport.
constexpr btScalar kLongestSweep = 1.0f;
constexpr btScalar kWidestSweep = 0.5f;  // radians

bool Finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
bool Finite(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return Finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
         std::isfinite(q.w());
}

std::string NameOf(const Component* c) {
  return c && c->gameObject() ? c->gameObject()->name() : std::string("?");
}

btTransform ObjectPose(const SceneObject& o) {
  const Transform& t = o.transform();
  return Pose(t.position(), t.rotation());
}

// Caps each body's angular speed after the solver and before positions are integrated, as the engine
// convention asks.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  void integrateTransforms(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
      const auto* rec =
          body->getUserIndex() == kBodyObject ? static_cast<const BodyRec*>(body->getUserPointer()) : nullptr;
      if (!rec) continue;
      const btScalar cap = rec->maxAngularVelocity;
      const btVector3 w = body->getAngularVelocity();
      if (w.length2() > cap * cap)
        body->setAngularVelocity(cap > 0 ? w * (cap / w.length()) : btVector3(0, 0, 0));
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
  }
};

class BroadphaseFilter final : public btOverlapFilterCallback {
 public:
  explicit BroadphaseFilter(const World& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    return world_.PairAllowed(static_cast<const btCollisionObject*>(p0->m_clientObject),
                              static_cast<const btCollisionObject*>(p1->m_clientObject));
  }

 private:
  const World& world_;
};

btScalar Combine(float a, float b, PhysicMaterialCombine ma, PhysicMaterialCombine mb) {
  switch (std::max(ma, mb)) {
    case PhysicMaterialCombine::Minimum:
      return std::min(a, b);
    case PhysicMaterialCombine::Multiply:
      return a * b;
    case PhysicMaterialCombine::Maximum:
      return std::max(a, b);
    case PhysicMaterialCombine::Average:
      break;
  }
  return (a + b) * 0.5f;
}

btScalar CombinedFriction(const btCollisionObject* o0, const btCollisionObject* o1) {
  const MaterialKey* a = World::MaterialOf(o0);
  const MaterialKey* b = World::MaterialOf(o1);
  if (!a || !b) return o0->getFriction() * o1->getFriction();
  return Combine(a->friction, b->friction, a->frictionCombine, b->frictionCombine);
}

btScalar CombinedRestitution(const btCollisionObject* o0, const btCollisionObject* o1) {
  const MaterialKey* a = World::MaterialOf(o0);
  const MaterialKey* b = World::MaterialOf(o1);
  if (!a || !b) return o0->getRestitution() * o1->getRestitution();
  return Combine(a->bounciness, b->bounciness, a->bounceCombine, b->bounceCombine);
}

ShapeKey KeyOf(const Collider& c) {
  ShapeKey k;
  k.kind = c.kind();
  k.center = c.center;
  k.scale = glm::abs(c.gameObject()->transform().lossyScale());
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

MaterialKey MaterialOfCollider(const Collider& c) {
  MaterialKey m;
  m.friction = std::max(0.0f, c.dynamicFriction);
  m.bounciness = std::clamp(c.bounciness, 0.0f, 1.0f);
  m.frictionCombine = c.frictionCombine;
  m.bounceCombine = c.bounceCombine;
  return m;
}

// Damping per internal step that keeps a velocity share of 1 / (1 + drag * h).
btScalar BulletDamping(float drag, float h) {
  if (!(drag > 0) || !(h > 0)) return 0;
  const double keep = 1.0 / (1.0 + static_cast<double>(drag) * h);
  return static_cast<btScalar>(std::clamp(1.0 - std::pow(keep, 1.0 / h), 0.0, 1.0));
}

BodyRec* BodyOfObject(const btCollisionObject* o) {
  return o && o->getUserIndex() == kBodyObject ? static_cast<BodyRec*>(o->getUserPointer()) : nullptr;
}

// A side of a pair, for the filter.
struct Side {
  const BodyRec* body = nullptr;
  const ColliderRec* collider = nullptr;
  bool trigger = false;
  bool dynamic = false;
};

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

int DepthOf(const SceneObject* o) {
  int d = 0;
  for (; o && o->parent(); o = o->parent()) ++d;
  return d;
}

}  // namespace

// ---------------------------------------------------------------- set-up

World::World() {
  FrameSystems::Add(this, 100);
  SceneObject::onLayerChanged = [](SceneObject& o) {
    if (World* w = IfExists()) w->OnLayerChanged(o);
  };
}

namespace {
World* gWorld = nullptr;
}

World& World::Get() {
  // Never destroyed: components may outlive static destruction order at exit.
  if (!gWorld) gWorld = new World();
  return *gWorld;
}

World* World::IfExists() {
  return gWorld;
}

void World::EnsureWorld() {
  if (world_) return;
  gCalculateCombinedFrictionCallback = &CombinedFriction;
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ =
      std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(ToBt(gravity_));
  world_->setForceUpdateAllAabbs(false);
  world_->getSolverInfo().m_numIterations = std::max(1, solverIterations);
  filter_ = std::make_unique<BroadphaseFilter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

void World::DestroyWorld() {
  for (auto& j : joints_) {
    if (j->joint) {
      j->joint->rec_ = nullptr;
      j->joint->active_ = false;
    }
    if (world_) {
      if (j->constraint) world_->removeConstraint(j->constraint.get());
      if (j->limits) world_->removeConstraint(j->limits.get());
    }
  }
  joints_.clear();
  for (auto& c : colliders_) {
    if (c->collider) c->collider->rec_ = nullptr;
    if (world_ && c->object) world_->removeCollisionObject(c->object.get());
  }
  for (auto& b : bodies_) {
    if (b->owner) b->owner->link_.rec = nullptr;
    if (world_ && b->rb && b->inWorld) world_->removeRigidBody(b->rb.get());
  }
  bodies_.clear();
  colliders_.clear();
  pairs_.clear();
  ignored_.clear();
  writeOrder_.clear();
  brokenJoints_.clear();
  movers_.clear();
  projectionOrder_.clear();
  projectionDirty_ = true;
  world_.reset();
  filter_.reset();
  solver_.reset();
  broadphase_.reset();
  dispatcher_.reset();
  config_.reset();
}

void World::Reset() {
  DestroyWorld();
  Physics::ResetLayerCollisionMatrix();
  gravity_ = Vec3(0, -9.81f, 0);
  substeps = 1;
  solverIterations = 10;
  queriesHitTriggers = true;
  stepCounter_ = 0;
  dirty_ = false;
}

void World::SetGravity(const Vec3& g) {
  if (!Math::IsFinite(g)) return;
  gravity_ = g;
  if (!world_) return;
  world_->setGravity(ToBt(g));
  for (auto& b : bodies_)
    if (b->rb && b->useGravity && !b->kinematic) {
      b->rb->setGravity(ToBt(g));
      b->rb->activate(true);
    }
}

// ---------------------------------------------------------------- component hooks

void World::AddCollider(Collider& c) {
  if (c.rec_) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->collider = &c;
  rec->id = c.pairId();
  rec->index = colliders_.size();
  c.rec_ = rec.get();
  colliders_.push_back(std::move(rec));
  dirty_ = true;
}

void World::RemoveCollider(Collider& c) {
  ColliderRec* rec = c.rec_;
  if (!rec) return;
  Detach(*rec);
  ForgetPairsOf(*rec, true);
  c.rec_ = nullptr;
  EraseRec(colliders_, rec);
}

void World::AddBody(RigidBody& rb) {
  if (rb.link_.rec) return;
  auto rec = std::make_unique<BodyRec>();
  rec->owner = &rb;
  rec->object = rb.gameObject();
  rec->empty = std::make_unique<btEmptyShape>();
  rec->index = bodies_.size();
  BodyRec* b = rec.get();
  rb.link_.rec = b;
  bodies_.push_back(std::move(rec));
  // Colliders below that belonged elsewhere now move with this body.
  for (Collider* c : b->object->GetComponentsInChildren<Collider>(true)) {
    ColliderRec* cr = c->rec_;
    if (!cr || cr->pending) continue;
    Detach(*cr);
    cr->pending = true;
  }
  writeOrderDirty_ = true;
  dirty_ = true;
}

void World::RemoveBody(RigidBody& rb) {
  BodyRec* b = rb.link_.rec;
  if (!b) return;
  for (auto& j : joints_)
    if (j->a == b || j->b == b) {
      UnmakeJoint(*j);
      j->pending = true;
    }
  const std::vector<ColliderRec*> solids = b->solids, triggers = b->triggers;
  for (ColliderRec* c : solids) {
    Detach(*c);
    c->pending = true;
  }
  for (ColliderRec* c : triggers) {
    Detach(*c);
    c->pending = true;
  }
  RemoveBodyFromWorld(*b);
  rb.link_.rec = nullptr;
  writeOrder_.clear();
  writeOrderDirty_ = true;
  EraseRec(bodies_, b);
  dirty_ = true;
}

void World::AddJoint(Joint& j) {
  if (j.rec_) return;
  auto rec = std::make_unique<JointRec>();
  rec->joint = &j;
  rec->configurable = dynamic_cast<ConfigurableJoint*>(&j);
  rec->index = joints_.size();
  j.rec_ = rec.get();
  joints_.push_back(std::move(rec));
  dirty_ = true;
}

void World::RemoveJoint(Joint& j) {
  JointRec* rec = j.rec_;
  if (!rec) return;
  UnmakeJoint(*rec);
  projectionOrder_.clear();
  j.rec_ = nullptr;
  j.active_ = false;
  EraseRec(joints_, rec);
}

void World::OnLayerChanged(SceneObject& o) {
  for (Collider* c : o.GetComponents<Collider>()) {
    ColliderRec* rec = c->rec_;
    if (!rec) continue;
    rec->layer = o.layer();
    if (rec->object && world_) {
      Filter(*rec->object, rec->layer);
      world_->refreshBroadphaseProxy(rec->object.get());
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

void World::Filter(btCollisionObject& o, int layer) {
  if (btBroadphaseProxy* proxy = o.getBroadphaseHandle()) {
    proxy->m_collisionFilterGroup = static_cast<int>(1u << layer);
    proxy->m_collisionFilterMask = Physics::LayerCollisionMask(layer);
  }
}

void World::SetIgnore(const Collider& a, const Collider& b, bool ignore) {
  const uint64_t key = PairKey(a.pairId(), b.pairId());
  if (ignore ? !ignored_.insert(key).second : ignored_.erase(key) == 0) return;
  // Refilter one side so that existing pairs go or new ones can come.
  if (!world_) return;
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

bool World::Ignored(uint32_t a, uint32_t b) const {
  return ignored_.count(PairKey(a, b)) != 0;
}

bool World::PairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) const {
  const Side s0 = SideOf(o0), s1 = SideOf(o1);
  if (!s0.body && !s1.body) return false;                                      // two static colliders
  if (s0.body && s0.body == s1.body) return false;                             // a body and its own trigger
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

const MaterialKey* World::MaterialOf(const btCollisionObject* o) {
  switch (o->getUserIndex()) {
    case kBodyObject:
      return &static_cast<const BodyRec*>(o->getUserPointer())->material;
    case kStaticObject:
    case kTriggerObject:
      return &static_cast<const ColliderRec*>(o->getUserPointer())->material;
    default:
      return nullptr;
  }
}

ColliderRec* World::ColliderOf(const btCollisionObject* o, int childIndex) {
  switch (o->getUserIndex()) {
    case kBodyObject: {
      auto* b = static_cast<BodyRec*>(o->getUserPointer());
      if (b->solids.empty()) return nullptr;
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

int World::LayerBitsOf(const BodyRec& b) const {
  int bits = 0;
  for (const ColliderRec* c : b.solids) bits |= static_cast<int>(1u << c->layer);
  return bits;
}

void World::Wake(BodyRec& b) {
  if (b.rb) b.rb->activate(true);
}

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

// ---------------------------------------------------------------- flush: attach, shapes, bodies, joints

BodyRec* World::Built(const RigidBody& rb) {
  Flush();
  BodyRec* b = rb.link_.rec;
  return b && b->rb ? b : nullptr;
}

void World::Flush() {
  if (!dirty_) return;
  dirty_ = false;
  EnsureWorld();
  for (size_t i = 0; i < colliders_.size(); ++i)
    if (colliders_[i]->pending) Attach(*colliders_[i]);
  for (size_t i = 0; i < bodies_.size(); ++i)
    if (bodies_[i]->shapeDirty) BuildBody(*bodies_[i]);
  for (size_t i = 0; i < joints_.size(); ++i)
    if (joints_[i]->pending) MakeJoint(*joints_[i]);
  if (writeOrderDirty_) {
    writeOrderDirty_ = false;
    writeOrder_.clear();
    for (auto& b : bodies_) {
      b->depth = DepthOf(b->object);
      writeOrder_.push_back(b.get());
    }
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [](const BodyRec* x, const BodyRec* y) { return x->depth < y->depth; });
  }
}

void World::BuildShape(ColliderRec& c) {
  Collider& col = *c.collider;
  c.key = KeyOf(col);
  c.shape.reset();
  c.mesh.reset();
  c.planes.clear();
  const Vec3 s = c.key.scale;
  c.shapeOffset = btTransform(btQuaternion::getIdentity(), ToBt(s * col.center));
  auto bad = [&](const std::string& why) {
    Log::Info(std::string("collider on \"") + NameOf(&col) + "\" " + why + "; it touches nothing");
  };
  switch (col.kind()) {
    case ColliderKind::Box: {
      const Vec3 half = glm::max(glm::abs(c.key.size) * s * 0.5f, Vec3(1e-3f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      box->setMargin(std::min(btScalar(0.04), btScalar(0.2) * std::min({half.x, half.y, half.z})));
      c.volume = 8 * half.x * half.y * half.z;
      c.shape = std::move(box);
      break;
    }
    case ColliderKind::Sphere: {
      const float r = std::max(1e-3f, std::abs(c.key.radius) * std::max({s.x, s.y, s.z}));
      c.shape = std::make_unique<btSphereShape>(r);
      c.volume = 4.18879f * r * r * r;
      break;
    }
    case ColliderKind::Capsule: {
      const int axis = std::clamp(c.key.direction, 0, 2);
      const float across = axis == 0   ? std::max(s.y, s.z)
                           : axis == 1 ? std::max(s.x, s.z)
                                       : std::max(s.x, s.y);
      const float r = std::max(1e-3f, std::abs(c.key.radius) * across);
      const float length = std::abs(c.key.height) * s[axis];
      const float cylinder = std::max(0.0f, length - 2 * r);
      if (axis == 0)
        c.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 1)
        c.shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else
        c.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      c.volume = 3.14159265f * r * r * cylinder + 4.18879f * r * r * r;
      break;
    }
    case ColliderKind::Mesh: {
      const auto& m = static_cast<const MeshCollider&>(col);
      std::vector<float> coords;
      coords.reserve(m.vertices.size() * 3);
      for (const Vec3& v : m.vertices) {
        if (!Math::IsFinite(v)) continue;
        coords.push_back(v.x * s.x);
        coords.push_back(v.y * s.y);
        coords.push_back(v.z * s.z);
      }
      const bool hull = m.convex || (c.body != nullptr && !c.trigger);
      if (!m.convex && c.body != nullptr && !c.trigger)
        Log::Info("mesh collider on \"" + NameOf(&col) +
                  "\" moves with a body: it collides as its convex hull");
      if (hull) {
        btConvexHullComputer computer;
        if (coords.size() < 12 ||
            computer.compute(coords.data(), 3 * sizeof(float), static_cast<int>(coords.size() / 3), 0, 0) <
                0 ||
            computer.faces.size() < 4) {
          bad("has no solid convex hull");
          return;
        }
        auto shape = std::make_unique<btConvexHullShape>();
        btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo, centroid(0, 0, 0);
        for (int i = 0; i < computer.vertices.size(); ++i) {
          shape->addPoint(computer.vertices[i], false);
          lo.setMin(computer.vertices[i]);
          hi.setMax(computer.vertices[i]);
          centroid += computer.vertices[i];
        }
        shape->recalcLocalAabb();
        shape->setMargin(0.01f);
        centroid /= btScalar(computer.vertices.size());
        for (int f = 0; f < computer.faces.size(); ++f) {
          const btConvexHullComputer::Edge* e = &computer.edges[computer.faces[f]];
          const btVector3 v0 = computer.vertices[e->getSourceVertex()];
          const btConvexHullComputer::Edge* e1 = e->getNextEdgeOfFace();
          const btVector3 v1 = computer.vertices[e1->getSourceVertex()];
          const btVector3 v2 = computer.vertices[e1->getNextEdgeOfFace()->getSourceVertex()];
          btVector3 n = (v1 - v0).cross(v2 - v0);
          if (n.length2() < 1e-12f) continue;
          n.normalize();
          if (n.dot(centroid - v0) > 0) n = -n;
          btVector3 plane = n;
          plane[3] = -n.dot(v0);
          c.planes.push_back(plane);
        }
        const btVector3 ext = hi - lo;
        c.volume = std::max(btScalar(1e-6), ext.x() * ext.y() * ext.z());
        c.shape = std::move(shape);
      } else {
        const size_t n = coords.size() / 3;
        if (n != m.vertices.size()) {
          bad("has a vertex that is not a number");
          return;
        }
        auto mesh = std::make_unique<btTriangleMesh>();
        int skipped = 0;
        for (size_t t = 0; t + 2 < m.triangles.size(); t += 3) {
          const int i0 = m.triangles[t], i1 = m.triangles[t + 1], i2 = m.triangles[t + 2];
          if (i0 < 0 || i1 < 0 || i2 < 0 || size_t(i0) >= n || size_t(i1) >= n || size_t(i2) >= n) {
            ++skipped;
            continue;
          }
          auto at = [&](int i) { return btVector3(coords[3 * i], coords[3 * i + 1], coords[3 * i + 2]); };
          mesh->addTriangle(at(i0), at(i1), at(i2), false);
        }
        if (skipped)
          Log::Info("mesh collider on \"" + NameOf(&col) + "\": " + std::to_string(skipped) +
                    " triangles with indices out of range left out");
        if (mesh->getNumTriangles() == 0) {
          bad("has no triangles");
          return;
        }
        c.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        c.mesh = std::move(mesh);
        c.volume = 1;
      }
      break;
    }
  }
  c.shape->setUserPointer(&c);
}

namespace {
void SetStaticState(btCollisionObject& o, bool trigger, bool moved, bool attached) {
  int flags =
      o.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                btCollisionObject::CF_NO_CONTACT_RESPONSE);
  flags |= (moved || attached) ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
  if (trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  o.setCollisionFlags(flags);
  o.forceActivationState((moved || attached) ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
}
}  // namespace

void World::AddStaticObject(ColliderRec& c) {
  // A body of no mass: static until code moves it, then kinematic, so that what it carries moves with it.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.get());
  auto o = std::make_unique<btRigidBody>(info);
  o->setUserPointer(&c);
  o->setUserIndex(c.body ? kTriggerObject : kStaticObject);
  o->setFriction(c.material.friction);
  o->setRestitution(c.material.bounciness);
  SetStaticState(*o, c.trigger, c.moved, c.body != nullptr);
  if (c.body) {
    const btTransform bodyObject =
        c.body->rb ? c.body->rb->getWorldTransform() * c.body->com.inverse() : ObjectPose(*c.body->object);
    o->setCenterOfMassTransform(bodyObject * c.local);
  } else {
    o->setCenterOfMassTransform(ObjectPose(*c.collider->gameObject()) * c.shapeOffset);
  }
  world_->addRigidBody(o.get(), static_cast<int>(1u << c.layer), Physics::LayerCollisionMask(c.layer));
  c.object = std::move(o);
}

void World::Attach(ColliderRec& c) {
  c.pending = false;
  Collider& col = *c.collider;
  SceneObject& obj = *col.gameObject();
  c.trigger = col.isTrigger;
  c.layer = obj.layer();
  c.material = MaterialOfCollider(col);
  c.poseVersion = obj.transform().poseVersion();
  BodyRec* owner = nullptr;
  for (SceneObject* o = &obj; o && !owner; o = o->parent())
    if (auto* rb = o->GetComponent<RigidBody>(); rb && rb->link_.rec) owner = rb->link_.rec;
  c.body = owner;
  BuildShape(c);
  if (!c.shape) return;
  if (owner) {
    // Where the shape sits in the body's object frame.
    const btTransform ownerPose = ObjectPose(*owner->object);
    c.local = ownerPose.inverse() * ObjectPose(obj) * c.shapeOffset;
    if (c.trigger) {
      owner->triggers.push_back(&c);
      AddStaticObject(c);
    } else {
      owner->solids.push_back(&c);
      owner->shapeDirty = true;
      dirty_ = true;
    }
  } else {
    AddStaticObject(c);
  }
}

void World::Detach(ColliderRec& c) {
  if (c.object) {
    if (world_) world_->removeCollisionObject(c.object.get());
    c.object.reset();
  }
  if (BodyRec* b = c.body) {
    if (auto it = std::find(b->solids.begin(), b->solids.end(), &c); it != b->solids.end()) {
      b->solids.erase(it);
      // The body must not point at the shape that is about to go.
      RemoveBodyFromWorld(*b);
      if (b->rb) b->rb->setCollisionShape(b->empty.get());
      b->compound.reset();
      b->shapeDirty = true;
      dirty_ = true;
    }
    if (auto t = std::find(b->triggers.begin(), b->triggers.end(), &c); t != b->triggers.end())
      b->triggers.erase(t);
  }
  c.body = nullptr;
  c.child = -1;
  c.shape.reset();
  c.mesh.reset();
}

void World::AddBodyToWorld(BodyRec& b) {
  if (b.inWorld || !b.rb) return;
  const int layer = b.object->layer();
  world_->addRigidBody(b.rb.get(), static_cast<int>(1u << layer), Physics::LayerCollisionMask(layer));
  b.inWorld = true;
  if (!b.useGravity || b.kinematic) b.rb->setGravity(btVector3(0, 0, 0));
}

void World::RemoveBodyFromWorld(BodyRec& b) {
  if (!b.inWorld || !b.rb || !world_) return;
  world_->removeRigidBody(b.rb.get());
  b.inWorld = false;
}

void World::BuildBody(BodyRec& b) {
  b.shapeDirty = false;
  RemoveBodyFromWorld(b);
  btVector3 v(0, 0, 0), w(0, 0, 0);
  if (b.rb) {
    v = b.rb->getLinearVelocity();
    w = b.rb->getAngularVelocity();
  }
  const btTransform objectPose = ObjectPose(*b.object);
  // Solids in a stable order: as their colliders come in the hierarchy.
  std::vector<ColliderRec*> solids;
  for (ColliderRec* c : b.solids)
    if (c->shape) solids.push_back(c);
  b.solids = solids;
  for (size_t i = 0; i < b.solids.size(); ++i) b.solids[i]->child = static_cast<int>(i);
  b.layerBits = LayerBitsOf(b);
  btCollisionShape* shape = b.empty.get();
  std::unique_ptr<btCompoundShape> compound;
  if (b.solids.empty()) {
    b.com = btTransform::getIdentity();
    b.unitInertia = btVector3(0.1f, 0.1f, 0.1f);  // a ball of radius 0.5
  } else if (b.solids.size() == 1) {
    ColliderRec& c = *b.solids[0];
    shape = c.shape.get();
    b.com = c.local;
    shape->calculateLocalInertia(1, b.unitInertia);
  } else {
    compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    float total = 0;
    for (ColliderRec* c : b.solids) total += c->volume;
    std::vector<btScalar> masses;
    for (ColliderRec* c : b.solids) {
      compound->addChildShape(c->local, c->shape.get());
      masses.push_back(total > 0 ? c->volume / total : 1.0f / b.solids.size());
    }
    btTransform principal;
    compound->calculatePrincipalAxisTransform(masses.data(), principal, b.unitInertia);
    const btTransform inv = principal.inverse();
    for (size_t i = 0; i < b.solids.size(); ++i)
      compound->updateChildTransform(static_cast<int>(i), inv * b.solids[i]->local, false);
    compound->recalculateLocalAabb();
    b.com = principal;
    shape = compound.get();
  }
  b.material = b.solids.empty() ? MaterialKey{} : b.solids[0]->material;
  if (!b.rb) {
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, b.unitInertia);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b);
    b.rb->setUserIndex(kBodyObject);
    b.rb->setSleepingThresholds(kLinearSleep, kAngularSleep);
  } else {
    b.rb->setCollisionShape(shape);
  }
  b.compound = std::move(compound);
  b.rb->setFriction(b.material.friction);
  b.rb->setRestitution(b.material.bounciness);
  b.rb->setCenterOfMassTransform(objectPose * b.com);
  b.lastGood = b.rb->getWorldTransform();
  b.mass = -1;  // apply every field again
  ApplyBodyFields(b, true);
  if (!b.kinematic) {
    b.rb->setLinearVelocity(v);
    b.rb->setAngularVelocity(w);
  }
  AddBodyToWorld(b);
  b.poseVersion = b.object->transform().poseVersion();
  // Triggers riding on the body keep their place on it.
  for (ColliderRec* t : b.triggers)
    if (t->object) t->object->setWorldTransform(b.rb->getWorldTransform() * b.com.inverse() * t->local);
}

void World::ApplyBodyFields(BodyRec& b, bool force) {
  const RigidBody& f = *b.owner;
  btRigidBody& rb = *b.rb;
  const float mass = std::max(kMinMass, std::isfinite(f.mass) ? f.mass : 1.0f);
  const bool kinematicChanged = f.isKinematic != b.kinematic;
  if (force || kinematicChanged || mass != b.mass) {
    b.kinematic = f.isKinematic;
    b.mass = mass;
    int flags = rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.kinematic) {
      rb.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
      rb.setMassProps(0, btVector3(0, 0, 0));
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      rb.forceActivationState(DISABLE_DEACTIVATION);
    } else {
      rb.setCollisionFlags(flags);
      rb.setMassProps(mass, b.unitInertia * mass);
      if (kinematicChanged) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
      }
      rb.forceActivationState(b.joints > 0 ? DISABLE_DEACTIVATION : ACTIVE_TAG);
      rb.setDeactivationTime(0);
    }
    rb.updateInertiaTensor();
    if (kinematicChanged && b.inWorld) {
      // The pairs it may have change with its kind.
      RemoveBodyFromWorld(b);
      AddBodyToWorld(b);
    }
    force = true;
  }
  if (force || f.drag != b.drag || f.angularDrag != b.angularDrag) {
    b.drag = f.drag;
    b.angularDrag = f.angularDrag;
    rb.setDamping(BulletDamping(f.drag, lastSubstep_), BulletDamping(f.angularDrag, lastSubstep_));
  }
  if (force || f.useGravity != b.useGravity) {
    b.useGravity = f.useGravity;
    const bool pulled = b.useGravity && !b.kinematic;
    rb.setFlags(pulled ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                       : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(pulled ? ToBt(gravity_) : btVector3(0, 0, 0));
    if (!b.kinematic) rb.activate(true);
  }
  if (force || f.collisionDetectionMode != b.detection) {
    b.detection = f.collisionDetectionMode;
    if (b.detection == CollisionDetectionMode::Discrete) {
      rb.setCcdMotionThreshold(0);
      rb.setCcdSweptSphereRadius(0);
    } else {
      btVector3 lo, hi;
      rb.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 ext = hi - lo;
      const btScalar smallest = std::max(btScalar(0.01), std::min({ext.x(), ext.y(), ext.z()}));
      rb.setCcdMotionThreshold(smallest * 0.5f);
      rb.setCcdSweptSphereRadius(smallest * 0.4f);
    }
  }
  if (force || f.constraints != b.constraints) {
    b.constraints = f.constraints;
    const int k = f.constraints;
    using namespace RigidbodyConstraints;
    rb.setLinearFactor(btVector3((k & kFreezePositionX) ? 0 : 1, (k & kFreezePositionY) ? 0 : 1,
                                 (k & kFreezePositionZ) ? 0 : 1));
    rb.setAngularFactor(btVector3((k & kFreezeRotationX) ? 0 : 1, (k & kFreezeRotationY) ? 0 : 1,
                                  (k & kFreezeRotationZ) ? 0 : 1));
  }
  b.maxAngularVelocity = std::isnan(f.maxAngularVelocity) ? 7.0f : std::max(0.0f, f.maxAngularVelocity);
}

// ---------------------------------------------------------------- joints

void World::UnmakeJoint(JointRec& j) {
  projectionDirty_ = true;
  if (world_) {
    if (j.constraint) world_->removeConstraint(j.constraint.get());
    if (j.limits) world_->removeConstraint(j.limits.get());
  }
  j.constraint.reset();
  j.limits.reset();
  if (j.a) j.a->joints = std::max(0, j.a->joints - 1);
  if (j.b) j.b->joints = std::max(0, j.b->joints - 1);
  j.a = j.b = nullptr;
  for (auto& m : j.mode) m = AxisMode::kUnset;
  j.targetInFrames = false;
  if (j.joint) j.joint->active_ = false;
}

namespace {
void SetLinear(btGeneric6DofSpring2Constraint& c, int axis, ConfigurableJointMotion motion, float limit) {
  switch (motion) {
    case ConfigurableJointMotion::Locked:
      c.setLimit(axis, 0, 0);
      break;
    case ConfigurableJointMotion::Limited:
      c.setLimit(axis, -std::abs(limit), std::abs(limit));
      break;
    case ConfigurableJointMotion::Free:
      c.setLimit(axis, 1, -1);
      break;
  }
  c.setParam(BT_CONSTRAINT_STOP_ERP, kLinearLockErp, axis);
}

// An orthonormal frame with x along axis and y as near secondary as it can be.
btMatrix3x3 JointBasis(Vec3 axis, Vec3 secondary) {
  Vec3 x = Math::Normalized(axis);
  if (x == Vec3(0)) x = Vec3(1, 0, 0);
  Vec3 z = glm::cross(x, secondary);
  if (glm::length(z) < 1e-5f) {
    z = glm::cross(x, std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1));
  }
  z = glm::normalize(z);
  const Vec3 y = glm::cross(z, x);
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
}  // namespace

void World::MakeJoint(JointRec& j) {
  Joint& joint = *j.joint;
  SceneObject& objA = *joint.gameObject();
  RigidBody* own = objA.GetComponent<RigidBody>();
  BodyRec* a = own ? own->link_.rec : nullptr;
  if (!a || !a->rb) {
    if (!own) Log::Info("joint on \"" + objA.name() + "\" has no rigid body on its object; it holds nothing");
    return;  // stays pending until its body is there
  }
  RigidBody* connected = joint.connectedBody.get();
  BodyRec* b = nullptr;
  if (connected) {
    b = connected->link_.rec;
    if (!b || !b->rb) return;  // the connected body is not in the world (yet)
    if (b == a) {
      Log::Info("joint on \"" + objA.name() + "\" is connected to its own body; it holds nothing");
      j.pending = false;
      j.connectedWhenMade = connected;
      return;
    }
  } else if (joint.connectedBody.IsDestroyed()) {
    return;  // the body it held has gone: the joint rests until it is given another
  }
  j.pending = false;
  j.connectedWhenMade = connected;
  j.a = a;
  j.b = b;
  const Transform& tA = objA.transform();
  const btVector3 anchorWorld = ToBt(tA.TransformPoint(joint.anchor));
  btMatrix3x3 basis = btMatrix3x3::getIdentity();
  if (ConfigurableJoint* cj = j.configurable) {
    Vec3 axis = cj->axis, secondary = cj->secondaryAxis;
    if (cj->configuredInWorldSpace) {
      const Quat inv = glm::inverse(tA.rotation());
      axis = inv * axis;
      secondary = inv * secondary;
    }
    basis = JointBasis(axis, secondary);
  }
  const btTransform frameAWorld(btMatrix3x3(ToBt(tA.rotation())) * basis, anchorWorld);
  j.frameA0 = a->rb->getCenterOfMassTransform().inverse() * frameAWorld;
  btTransform frameBWorld = frameAWorld;
  if (b) {
    const Transform& tB = b->object->transform();
    if (joint.autoConfigureConnectedAnchor)
      joint.connectedAnchor = tB.InverseTransformPoint(ToVec(anchorWorld));
    else
      frameBWorld.setOrigin(ToBt(tB.TransformPoint(joint.connectedAnchor)));
    j.frameB0 = b->rb->getCenterOfMassTransform().inverse() * frameBWorld;
  } else {
    if (joint.autoConfigureConnectedAnchor)
      joint.connectedAnchor = ToVec(anchorWorld);
    else
      frameBWorld.setOrigin(ToBt(joint.connectedAnchor));
    j.frameB0 = frameBWorld;
  }
  btRigidBody& rbB = b ? *b->rb : btTypedConstraint::getFixedBody();
  if (ConfigurableJoint* cj = j.configurable) {
    // Yaw is the outer axis for bodies held to the world, so that it has the full turn.
    j.constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, rbB, j.frameA0, j.frameB0,
                                                                    b ? RO_XYZ : RO_YXZ);
    SetLinear(*j.constraint, 0, cj->xMotion, cj->linearLimit);
    SetLinear(*j.constraint, 1, cj->yMotion, cj->linearLimit);
    SetLinear(*j.constraint, 2, cj->zMotion, cj->linearLimit);
    const ConfigurableJointMotion angular[3] = {cj->angularXMotion, cj->angularYMotion, cj->angularZMotion};
    if (std::find(std::begin(angular), std::end(angular), ConfigurableJointMotion::Limited) !=
        std::end(angular)) {
      j.limits = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, rbB, j.frameA0, j.frameB0, RO_XYZ);
      for (int i = 0; i < 3; ++i) j.limits->setLimit(i, 1, -1);
      const float lo[3] = {cj->lowAngularXLimit, -cj->angularYLimit, -cj->angularZLimit};
      const float hi[3] = {cj->highAngularXLimit, cj->angularYLimit, cj->angularZLimit};
      for (int i = 0; i < 3; ++i) {
        if (angular[i] == ConfigurableJointMotion::Limited)
          j.limits->setLimit(3 + i, std::min(lo[i], hi[i]) * Math::kDeg2Rad,
                             std::max(lo[i], hi[i]) * Math::kDeg2Rad);
        else
          j.limits->setLimit(3 + i, 1, -1);
      }
      world_->addConstraint(j.limits.get(), !joint.enableCollision);
    }
  } else {
    j.constraint = std::make_unique<btFixedConstraint>(*a->rb, rbB, j.frameA0, j.frameB0);
    for (int i = 0; i < 6; ++i) j.constraint->setParam(BT_CONSTRAINT_STOP_ERP, kLinearLockErp, i);
  }
  j.linearLocked = !j.configurable || (j.configurable->xMotion == ConfigurableJointMotion::Locked &&
                                       j.configurable->yMotion == ConfigurableJointMotion::Locked &&
                                       j.configurable->zMotion == ConfigurableJointMotion::Locked);
  projectionDirty_ = true;
  j.threshold = -1;
  j.iterations = -1;
  j.target = Math::Identity();
  j.targetInFrames = false;
  world_->addConstraint(j.constraint.get(), !joint.enableCollision);
  for (BodyRec* body : {a, b}) {
    if (!body) continue;
    if (++body->joints == 1 && !body->kinematic) body->rb->forceActivationState(DISABLE_DEACTIVATION);
  }
  joint.active_ = true;
}

void World::UpdateDrives(JointRec& j, float h) {
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  const Joint& joint = *j.joint;
  // Break threshold: an impulse per internal step.
  const float limit = std::min(joint.breakForce, joint.breakTorque);
  const float threshold = std::isnan(limit) ? SIMD_INFINITY : std::max(0.0f, limit) * h;
  if (threshold != j.threshold) {
    j.threshold = threshold;
    c.setBreakingImpulseThreshold(std::isfinite(threshold) ? threshold : SIMD_INFINITY);
    if (j.limits) j.limits->setBreakingImpulseThreshold(c.getBreakingImpulseThreshold());
  }
  int iterations = 0;
  if (j.a) iterations = std::max(iterations, j.a->owner->solverIterations);
  if (j.b) iterations = std::max(iterations, j.b->owner->solverIterations);
  if (iterations != j.iterations) {
    j.iterations = iterations;
    c.setOverrideNumSolverIterations(iterations > 0 ? iterations : -1);
  }
  ConfigurableJoint* cj = j.configurable;
  if (!cj) return;
  const ConfigurableJointMotion motion[3] = {cj->angularXMotion, cj->angularYMotion, cj->angularZMotion};
  const bool allLocked = motion[0] == ConfigurableJointMotion::Locked &&
                         motion[1] == ConfigurableJointMotion::Locked &&
                         motion[2] == ConfigurableJointMotion::Locked;
  // The target goes into the frames: the drive then pulls every axis to zero.
  Quat target = j.target;
  if (allLocked) {
    target = Math::Identity();
  } else {
    const Quat& q = cj->targetRotation;
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (std::isfinite(len) && len > 1e-6f) target = q / len;
  }
  if (!j.targetInFrames || target != j.target) {
    j.target = target;
    j.targetInFrames = true;
    c.setFrames(j.frameA0 * btTransform(ToBt(target)), j.frameB0);
  }
  const btRigidBody& rbA = *j.a->rb;
  const btMatrix3x3 axes = rbA.getWorldTransform().getBasis() * c.getFrameOffsetA().getBasis();
  bool anglesKnown = false;
  for (int i = 0; i < 3; ++i) {
    const int dof = 3 + i;
    const JointDrive& drive = i == 0 ? cj->angularXDrive : cj->angularYZDrive;
    AxisMode want;
    const float k = std::isfinite(drive.positionSpring) ? std::max(0.0f, drive.positionSpring) : 0.0f;
    const float d = std::isfinite(drive.positionDamper) ? std::max(0.0f, drive.positionDamper) : 0.0f;
    const bool capped = std::isfinite(drive.maximumForce);
    const float cap = capped ? std::max(0.0f, drive.maximumForce) : 0.0f;
    float erp = 0, cfm = 0;
    if (motion[i] == ConfigurableJointMotion::Locked) {
      want = AxisMode::kLocked;
    } else if (k <= 0 && d <= 0) {
      want = AxisMode::kFree;
    } else {
      // Response of the axis to a unit angular impulse.
      const btVector3 a = axes.getColumn(i);
      btScalar response = a.dot(rbA.getInvInertiaTensorWorld() * a);
      if (j.b) response += a.dot(j.b->rb->getInvInertiaTensorWorld() * a);
      const float hkd = h * k + d;
      const float denominator = h * response * hkd;
      if (denominator >= 1) {
        // Implicit spring: a soft lock whose softness is the spring's.
        erp = h * k / hkd;
        cfm = 1 / denominator;
        want = capped ? AxisMode::kMotor : AxisMode::kSoft;
      } else {
        // Too soft for the implicit form to converge; an explicit spring is stable here.
        want = AxisMode::kSpring;
      }
    }
    AxisMode& mode = j.mode[i];
    if (want != mode) {
      c.enableMotor(dof, false);
      c.enableSpring(dof, false);
      if (want == AxisMode::kLocked || want == AxisMode::kSoft)
        c.setLimit(dof, 0, 0);
      else
        c.setLimit(dof, 1, -1);
      if (want == AxisMode::kLocked) {
        c.setParam(BT_CONSTRAINT_STOP_ERP, kLinearLockErp, dof);
        c.setParam(BT_CONSTRAINT_STOP_CFM, 0, dof);
      }
      if (want == AxisMode::kSpring) {
        c.enableSpring(dof, true);
        c.setEquilibriumPoint(dof, 0);
      }
      if (want == AxisMode::kMotor) c.enableMotor(dof, true);
      mode = want;
    }
    if (want == AxisMode::kSoft) {
      c.setParam(BT_CONSTRAINT_STOP_ERP, erp, dof);
      c.setParam(BT_CONSTRAINT_STOP_CFM, cfm, dof);
    } else if (want == AxisMode::kMotor || (want == AxisMode::kSpring && capped)) {
      if (!anglesKnown) {
        c.calculateTransforms();
        anglesKnown = true;
      }
      const btScalar angle = c.getAngle(i);
      if (want == AxisMode::kMotor) {
        c.setParam(BT_CONSTRAINT_CFM, cfm, dof);
        c.setTargetVelocity(dof, -erp * angle / h);
        c.setMaxMotorForce(dof, cap);
      } else {
        const float kEff = std::abs(angle) > 1e-6f ? std::min(k, cap / std::abs(angle)) : k;
        c.setStiffness(dof, kEff, false);
        c.setDamping(dof, d, false);
      }
    } else if (want == AxisMode::kSpring) {
      c.setStiffness(dof, k, false);
      c.setDamping(dof, d, false);
    }
  }
}

void World::ProjectJoints() {
  if (projectionDirty_) {
    projectionDirty_ = false;
    projectionOrder_.clear();
    std::unordered_map<const BodyRec*, const JointRec*> holding;  // a body -> a joint on it
    for (auto& j : joints_)
      if (j->constraint) holding.emplace(j->a, j.get());
    for (auto& j : joints_) {
      if (!j->constraint) continue;
      int depth = 1;
      for (const JointRec* up = j.get(); up->b && depth < 64; ++depth) {
        auto it = holding.find(up->b);
        if (it == holding.end()) break;
        up = it->second;
      }
      j->depth = depth;
      projectionOrder_.push_back(j.get());
    }
    std::stable_sort(projectionOrder_.begin(), projectionOrder_.end(),
                     [](const JointRec* x, const JointRec* y) { return x->depth < y->depth; });
  }
  for (JointRec* j : projectionOrder_) {
    const Joint& joint = *j->joint;
    if (joint.projectionMode != JointProjectionMode::Position || !j->linearLocked || j->broken) continue;
    btRigidBody& a = *j->a->rb;
    if (j->a->kinematic || !a.isActive()) continue;
    const btVector3 onA = a.getWorldTransform() * j->frameA0.getOrigin();
    const btVector3 onB =
        j->b ? j->b->rb->getWorldTransform() * j->frameB0.getOrigin() : j->frameB0.getOrigin();
    const btVector3 gap = onB - onA;
    const btScalar length = gap.length();
    const btScalar allowed = std::max(0.0f, joint.projectionDistance);
    if (!(length > allowed)) continue;
    btTransform t = a.getWorldTransform();
    t.setOrigin(t.getOrigin() + gap * (1 - allowed / length));
    a.setWorldTransform(t);
    a.setInterpolationWorldTransform(t);
  }
}

// ---------------------------------------------------------------- the step

void World::PrepareStep() {
  // Colliders whose fields, scale or (for statics) pose changed.
  for (size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRec& c = *colliders_[i];
    if (c.pending) continue;
    Collider& col = *c.collider;
    if (col.isTrigger != c.trigger) {
      Detach(c);
      c.pending = true;
      dirty_ = true;
      continue;
    }
    const MaterialKey material = MaterialOfCollider(col);
    if (!(material == c.material)) {
      c.material = material;
      if (c.object) {
        c.object->setFriction(material.friction);
        c.object->setRestitution(material.bounciness);
      }
      if (c.body && !c.body->solids.empty() && c.body->solids[0] == &c && c.body->rb) {
        c.body->material = material;
        c.body->rb->setFriction(material.friction);
        c.body->rb->setRestitution(material.bounciness);
      }
    }
    const ShapeKey key = KeyOf(col);
    if (!(key == c.key)) {
      Detach(c);
      c.pending = true;
      dirty_ = true;
      continue;
    }
    if (!c.body && c.object) {
      const uint64_t version = col.gameObject()->transform().poseVersion();
      if (version != c.poseVersion) {
        c.poseVersion = version;
        auto& rb = static_cast<btRigidBody&>(*c.object);
        if (!c.moved) {
          // Kinematic and awake from now on; Bullet then wakes whatever it touches. What sleeps on it now
          // is woken here, since its pairs start over.
          for (auto& [k, p] : pairs_) {
            ColliderRec* other = p.a == &c ? p.b : p.b == &c ? p.a : nullptr;
            if (other && other->body) Wake(*other->body);
          }
          c.moved = true;
          world_->removeRigidBody(&rb);
          SetStaticState(rb, c.trigger, true, false);
          world_->addRigidBody(&rb, static_cast<int>(1u << c.layer), Physics::LayerCollisionMask(c.layer));
        }
        const btTransform from = rb.getWorldTransform();
        const btTransform to = ObjectPose(*col.gameObject()) * c.shapeOffset;
        // A short move sweeps over the step and carries what it meets; a long one is a jump.
        if ((to.getOrigin() - from.getOrigin()).length() < kLongestSweep &&
            from.getRotation().angleShortestPath(to.getRotation()) < kWidestSweep) {
          c.moveStart = from;
          c.moveEnd = to;
          movers_.push_back(&c);
        } else {
          rb.setCenterOfMassTransform(to);
          world_->updateSingleAabb(&rb);
        }
      }
    }
  }
  // Joints whose connected body was changed are made again from the current poses.
  for (auto& j : joints_) {
    if (j->pending) continue;
    const Ref<RigidBody>& connected = j->joint->connectedBody;
    if (connected.get() != j->connectedWhenMade || connected.IsDestroyed()) {
      UnmakeJoint(*j);
      j->pending = true;
      dirty_ = true;
    }
  }
  Flush();
  // Bodies: fields, and poses set through the transform.
  for (auto& bp : bodies_) {
    BodyRec& b = *bp;
    if (!b.rb) continue;
    ApplyBodyFields(b, false);
    const Transform& t = b.object->transform();
    if (t.poseVersion() != b.poseVersion) {
      b.poseVersion = t.poseVersion();
      b.rb->setCenterOfMassTransform(ObjectPose(*b.object) * b.com);
      b.rb->activate(true);
    }
    if (b.hasMovePosition || b.hasMoveRotation) {
      const btTransform now = b.rb->getWorldTransform() * b.com.inverse();
      btTransform end = now;
      if (b.hasMovePosition) end.setOrigin(ToBt(b.movePosition));
      if (b.hasMoveRotation) end.setRotation(ToBt(b.moveRotation));
      b.hasMovePosition = b.hasMoveRotation = false;
      if (b.kinematic) {
        b.moveStart = b.rb->getWorldTransform();
        b.moveEnd = end * b.com;
        b.moving = true;
      } else {
        b.rb->setCenterOfMassTransform(end * b.com);
      }
      b.rb->activate(true);
    }
  }
}

void World::CollectContacts() {
  const int n = dispatcher_->getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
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
    const bool flip = c0->id > c1->id;
    ColliderRec* ca = flip ? c1 : c0;
    ColliderRec* cb = flip ? c0 : c1;
    if (fresh) {
      p.idA = ca->id;
      p.idB = cb->id;
      p.trigger = !o0->hasContactResponse() || !o1->hasContactResponse();
    }
    p.a = ca;
    p.b = cb;
    p.colliderA = ca->collider;
    p.colliderB = cb->collider;
    btVector3 impulse(0, 0, 0);
    for (int k = 0; k < count; ++k) {
      const btManifoldPoint& pt = m->getContactPoint(k);
      impulse += pt.m_normalWorldOnB * pt.getAppliedImpulse();
    }
    if (flip) impulse = -impulse;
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

void World::WriteBack() {
  for (BodyRec* b : writeOrder_) {
    if (!b->inWorld || !b->rb) continue;
    btRigidBody& rb = *b->rb;
    if (!rb.isActive() && !b->moving && !b->poseSet) continue;
    btTransform pose = rb.getWorldTransform();
    if (!Finite(pose) || !Finite(rb.getLinearVelocity()) || !Finite(rb.getAngularVelocity())) {
      Log::Info("body \"" + b->object->name() +
                "\" left the numbers; it is put back at rest where it last was");
      rb.setCenterOfMassTransform(b->lastGood);
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      pose = b->lastGood;
    }
    b->lastGood = pose;
    const btTransform objectPose = pose * b->com.inverse();
    b->object->transform().SetPositionAndRotation(ToVec(objectPose.getOrigin()),
                                                  Math::Normalized(ToQuat(objectPose.getRotation())));
    b->moving = false;
    b->poseSet = false;
  }
  for (BodyRec* b : writeOrder_) b->poseVersion = b->object->transform().poseVersion();
}

void World::PhysicsStep(float step) {
  if (bodies_.empty() && colliders_.empty() && pairs_.empty()) return;
  EnsureWorld();
  ++stepCounter_;
  const int n = std::max(1, substeps);
  const float h = step / static_cast<float>(n);
  if (h != lastSubstep_) {
    lastSubstep_ = h;
    for (auto& b : bodies_) b->drag = -1;  // damping depends on the internal step
  }
  Flush();
  PrepareStep();
  world_->getSolverInfo().m_numIterations = std::max(1, solverIterations);

  for (int s = 0; s < n; ++s) {
    for (auto& bp : bodies_) {
      BodyRec& b = *bp;
      if (!b.inWorld) continue;
      btRigidBody& rb = *b.rb;
      if (b.kinematic) {
        if (b.moving) {
          btTransform pose;
          const btScalar t = btScalar(s + 1) / btScalar(n);
          pose.setOrigin(b.moveStart.getOrigin().lerp(b.moveEnd.getOrigin(), t));
          pose.setRotation(b.moveStart.getRotation().slerp(b.moveEnd.getRotation(), t));
          rb.setWorldTransform(pose);
          b.stepVelocity = (b.moveEnd.getOrigin() - b.moveStart.getOrigin()) / step;
        } else {
          b.stepVelocity.setZero();
        }
      } else {
        if (b.hasInput) {
          const btVector3 lf = rb.getLinearFactor(), af = rb.getAngularFactor();
          const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
          btVector3 dv = (b.force * (1 / b.mass) + b.acceleration) * h;
          btVector3 dw = (invI * b.torque + b.angularAcceleration) * h;
          if (s == 0) {
            dv += b.impulse * (1 / b.mass) + b.velocityChange;
            dw += invI * b.angularImpulse + b.angularVelocityChange;
          }
          rb.setLinearVelocity(rb.getLinearVelocity() + dv * lf);
          rb.setAngularVelocity(rb.getAngularVelocity() + dw * af);
          rb.activate(true);
        }
        b.stepVelocity = rb.getLinearVelocity();
      }
      if (!b.triggers.empty()) {
        const btTransform objectPose = rb.getWorldTransform() * b.com.inverse();
        for (ColliderRec* t : b.triggers)
          if (t->object) t->object->setWorldTransform(objectPose * t->local);
      }
    }
    for (ColliderRec* c : movers_) {
      const btScalar t = btScalar(s + 1) / btScalar(n);
      btTransform pose;
      pose.setOrigin(c->moveStart.getOrigin().lerp(c->moveEnd.getOrigin(), t));
      pose.setRotation(c->moveStart.getRotation().slerp(c->moveEnd.getRotation(), t));
      c->object->setWorldTransform(pose);
    }
    for (auto& j : joints_)
      if (j->constraint) UpdateDrives(*j, h);
    world_->stepSimulation(h, 0, h);
    ProjectJoints();
    CollectContacts();
    for (auto& j : joints_)
      if (j->constraint && !j->broken &&
          (!j->constraint->isEnabled() || (j->limits && !j->limits->isEnabled()))) {
        j->broken = true;
        brokenJoints_.emplace_back(j->joint);
      }
  }
  for (auto& b : bodies_) {
    b->force.setZero();
    b->acceleration.setZero();
    b->impulse.setZero();
    b->velocityChange.setZero();
    b->torque.setZero();
    b->angularAcceleration.setZero();
    b->angularImpulse.setZero();
    b->angularVelocityChange.setZero();
    b->hasInput = false;
  }
  movers_.clear();
  WriteBack();
  // A broken joint leaves its object.
  std::vector<Ref<Joint>> broken;
  broken.swap(brokenJoints_);
  for (Ref<Joint>& j : broken)
    if (Joint* joint = j.get()) DestroyImmediate(joint);
  DeliverNotices();
}

// ---------------------------------------------------------------- notices

namespace {

struct Notice {
  enum Kind { kEnter, kStay, kExit } kind;
  uint64_t key;
  PairRec pair;
};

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
      if (p.reported) notices.push_back({Notice::kExit, it->first, p});
      it = pairs_.erase(it);
    }
  }
  std::sort(notices.begin(), notices.end(), [](const Notice& x, const Notice& y) { return x.key < y.key; });
  for (const Notice& n : notices) {
    Deliver(n, true);
    Deliver(n, false);
  }
}

}  // namespace wobble::physics_detail
