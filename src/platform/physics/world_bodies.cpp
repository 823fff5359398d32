// Colliders and bodies: their records, the shapes made from collider fields, and the Bullet bodies that
// carry them (compound shapes, mass and inertia, the fields copied from RigidBody).
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/physics/world.hpp"
#include "platform/physics/world_internal.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/transform.hpp"

namespace wobble::physics_detail {
namespace {

constexpr btScalar kLinearSleep = 0.1f, kAngularSleep = 0.1f;
// Bullet takes a mass of 0 to mean an immovable body, so ApplyBodyFields holds the mass of a
// dynamic body at or above this.
constexpr float kMinMass = 1e-4f;

std::string NameOf(const Component* c) {
  return c && c->gameObject() ? c->gameObject()->name() : std::string("?");
}

// Damping per internal step that keeps a velocity share of 1 / (1 + drag * h).
btScalar BulletDamping(float drag, float h) {
  // Written as a negated test so that NaN also ends here; drag <= 0 would let it through.
  if (!(drag > 0) || !(h > 0)) return 0;
  // Bullet multiplies velocity by (1 - damping)^h in each step, so the damping is 1 - keep^(1/h).
  // With drag 1 and h 0.02, keep is 0.9804 and the damping 0.6285; 0.3715^0.02 gives 0.9804 back.
  const double keep = 1.0 / (1.0 + static_cast<double>(drag) * h);
  return static_cast<btScalar>(std::clamp(1.0 - std::pow(keep, 1.0 / h), 0.0, 1.0));
}

int DepthOf(const SceneObject* o) {
  int d = 0;
  for (; o && o->parent(); o = o->parent()) ++d;
  return d;
}

}  // namespace

// ---------------------------------------------------------------- component hooks

void World::AddCollider(Collider& c) {
  if (c.rec_) return;
  auto rec = std::make_unique<ColliderRec>();
  rec->collider = &c;
  rec->id = c.pairId();
  rec->index = colliders_.size();
  // The record lives on the heap under a unique_ptr, so this raw pointer survives the vector
  // growing.
  c.rec_ = rec.get();
  colliders_.push_back(std::move(rec));
  dirty_ = true;
}

// The record must still be whole for Detach and ForgetPairsOf, which take it out of the world, its
// body and the contact pairs; erasing comes last.
void World::RemoveCollider(Collider& c) {
  ColliderRec* rec = c.rec_;
  if (!rec) return;
  Detach(*rec);
  ForgetPairsOf(*rec, true);
  c.rec_ = nullptr;
  EraseRec(colliders_, rec);
}

// Only the record is made here. Its shapeDirty starts true, so the next Flush builds the Bullet
// body.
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
    // A pending collider will look for its body at the next flush anyway; an attached one must be
    // detached first so that Attach can choose again.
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
  // A Bullet constraint refers to its bodies, so the joints are taken apart while this body still
  // exists and left pending for the next flush.
  for (auto& j : joints_)
    if (j->a == b || j->b == b) {
      UnmakeJoint(*j);
      j->pending = true;
    }
  // Copies, because Detach erases from the body's own lists during these loops.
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
  // Attach skips a RigidBody without a record, so once this is cleared the freed colliders settle
  // on a body further up or become statics.
  rb.link_.rec = nullptr;
  // Emptied at once rather than at the next flush, since it holds raw pointers and the record is
  // about to be destroyed.
  writeOrder_.clear();
  writeOrderDirty_ = true;
  EraseRec(bodies_, b);
  dirty_ = true;
}

// One bit per layer: solids on layers 0 and 3 give 1 | 8 = 9. The shift needs layers from 0 to 31.
int World::LayerBitsOf(const BodyRec& b) const {
  int bits = 0;
  for (const ColliderRec* c : b.solids) bits |= static_cast<int>(1u << c->layer);
  return bits;
}

void World::Wake(BodyRec& b) {
  // True wakes kinematic bodies as well; a body in DISABLE_DEACTIVATION keeps that state.
  if (b.rb) b.rb->activate(true);
}

// ---------------------------------------------------------------- flush: attach, shapes, bodies, joints

BodyRec* World::Built(const RigidBody& rb) {
  Flush();
  BodyRec* b = rb.link_.rec;
  return b && b->rb ? b : nullptr;
}

// The order matters: Attach fills the solids lists and marks bodies dirty, BuildBody turns those
// lists into Bullet bodies, and joints need these bodies to exist.
void World::Flush() {
  if (!dirty_) return;
  // Cleared before the work so that a request raised meanwhile is kept. Attach raises one for each
  // solid it gives a body, so the next call makes another pass, even though the body loop below
  // has already served it.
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
    // An ancestor has a smaller depth than its descendants, so depths 2, 0, 1, 0 become 0, 0, 1, 2
    // with parents first; equal depths keep their order in bodies_.
    std::stable_sort(writeOrder_.begin(), writeOrder_.end(),
                     [](const BodyRec* x, const BodyRec* y) { return x->depth < y->depth; });
  }
}

// Leaves c.shape null when no shape can be made, which callers must check. The mesh case reads
// c.body and c.trigger, so both must be set beforehand.
void World::BuildShape(ColliderRec& c) {
  Collider& col = *c.collider;
  c.key = KeyOf(col);
  c.keyVersion = col.gameObject()->transform().poseVersion();
  // The shape goes before the mesh, because a triangle mesh shape points into it.
  c.shape.reset();
  c.mesh.reset();
  c.planes.clear();
  const Vec3 s = c.key.scale;
  // Bullet shapes are centred on their own origin, so the collider's centre is kept as an offset:
  // centre (0, 1, 0) at scale 2 gives (0, 2, 0).
  c.shapeOffset = btTransform(btQuaternion::getIdentity(), ToBt(s * col.center));
  auto bad = [&](const std::string& why) {
    Logger::Info(std::string("collider on \"") + NameOf(&col) + "\" " + why + "; it touches nothing");
  };
  switch (col.kind()) {
    case ColliderKind::Box: {
      // The floor keeps a flat box solid: size (2, 1, 0) at scale 1 gives half extents (1, 0.5,
      // 0.001).
      const Vec3 half = glm::max(glm::abs(c.key.size) * s * 0.5f, Vec3(1e-3f));
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // Bullet takes a box's margin out of its inside, so it must stay below the thinnest half
      // extent: 0.05 gives a margin of 0.01, and from 0.2 upwards it is 0.04.
      box->setMargin(std::min(btScalar(0.04), btScalar(0.2) * std::min({half.x, half.y, half.z})));
      c.volume = 8 * half.x * half.y * half.z;
      c.shape = std::move(box);
      break;
    }
    case ColliderKind::Sphere: {
      // A sphere can't be stretched, so the largest axis of the scale counts: radius 0.5 at scale
      // (1, 2, 3) gives 1.5.
      const float r = std::max(1e-3f, std::abs(c.key.radius) * std::max({s.x, s.y, s.z}));
      c.shape = std::make_unique<btSphereShape>(r);
      c.volume = 4.18879f * r * r * r;
      break;
    }
    case ColliderKind::Capsule: {
      // Clamped because it also indexes the scale below.
      const int axis = std::clamp(c.key.direction, 0, 2);
      const float across = axis == 0   ? std::max(s.y, s.z)
                           : axis == 1 ? std::max(s.x, s.z)
                                       : std::max(s.x, s.y);
      const float r = std::max(1e-3f, std::abs(c.key.radius) * across);
      const float length = std::abs(c.key.height) * s[axis];
      // The collider's height includes the round ends, while Bullet wants the part between them:
      // height 2 with radius 0.5 leaves 1, and height 1 leaves 0, a plain ball.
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
        // A hull can do without such a point. The triangle branch can't, since dropping one shifts
        // the indices after it, so it compares the counts and gives up.
        if (!Math::IsFinite(v)) continue;
        coords.push_back(v.x * s.x);
        coords.push_back(v.y * s.y);
        coords.push_back(v.z * s.z);
      }
      // Bullet doesn't simulate moving concave meshes, so a solid on a body becomes a hull. A
      // trigger on a body keeps its triangles unless marked convex.
      const bool hull = m.convex || (c.body != nullptr && !c.trigger);
      if (!m.convex && c.body != nullptr && !c.trigger)
        Logger::Info("mesh collider on \"" + NameOf(&col) +
                     "\" moves with a body: it collides as its convex hull");
      if (hull) {
        const HullRec* h = HullOf(coords);
        if (!h) {
          bad("has no solid convex hull");
          return;
        }
        auto shape = std::make_unique<btConvexHullShape>();
        // False puts off the bounding box, which is then worked out once for all points.
        for (const btVector3& p : h->points) shape->addPoint(p, false);
        shape->recalcLocalAabb();
        shape->setMargin(0.01f);
        c.planes = h->planes;
        c.volume = h->volume;
        c.shape = std::move(shape);
      } else {
        const size_t n = coords.size() / 3;
        if (n != m.vertices.size()) {
          bad("has a vertex that is not a number");
          return;
        }
        auto mesh = std::make_unique<btTriangleMesh>();
        int skipped = 0;
        // One or two indices left over at the end form no triangle and are ignored.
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
          Logger::Info("mesh collider on \"" + NameOf(&col) + "\": " + std::to_string(skipped) +
                       " triangles with indices out of range left out");
        if (mesh->getNumTriangles() == 0) {
          bad("has no triangles");
          return;
        }
        // The shape keeps a pointer to the mesh without owning it, so the record holds both and
        // must release the shape first.
        c.shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        c.mesh = std::move(mesh);
        // BuildBody weighs solids by volume, and a mesh kept as triangles is never among them, so
        // a nominal value will do.
        c.volume = 1;
      }
      break;
    }
  }
  c.shape->setUserPointer(&c);
}

void World::AddStaticObject(ColliderRec& c) {
  // A body of no mass: static until code moves it, then kinematic, so that what it carries moves with it.
  btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c.shape.get());
  auto o = std::make_unique<btRigidBody>(info);
  o->setUserPointer(&c);
  // Both kinds carry a ColliderRec as user pointer. A trigger without a body is filed as
  // kStaticObject too, so the kind alone doesn't tell whether something is a trigger.
  o->setUserIndex(c.body ? kTriggerObject : kStaticObject);
  o->setFriction(c.material.friction);
  o->setRestitution(c.material.bounciness);
  SetStaticState(*o, c.trigger, c.moved, c.body != nullptr);
  if (c.body) {
    // The Bullet body stands at object pose * com, so undoing com gives the object's pose as
    // simulated. Before the first BuildBody it comes from the scene.
    const btTransform bodyObject =
        c.body->rb ? c.body->rb->getWorldTransform() * c.body->com.inverse() : ObjectPose(*c.body->object);
    o->setCenterOfMassTransform(bodyObject * c.local);
  } else {
    o->setCenterOfMassTransform(ObjectPose(*c.collider->gameObject()) * c.shapeOffset);
  }
  // Added after the pose is set, because Bullet takes the broadphase box from it.
  world_->addRigidBody(o.get(), static_cast<int>(1u << c.layer), Physics::LayerCollisionMask(c.layer));
  c.object = std::move(o);
}

void World::Attach(ColliderRec& c) {
  // Cleared first, so a collider whose shape can't be made isn't tried and logged again at every
  // flush.
  c.pending = false;
  Collider& col = *c.collider;
  SceneObject& obj = *col.gameObject();
  c.trigger = col.isTrigger;
  c.layer = obj.layer();
  c.material = MaterialOfCollider(col);
  c.poseVersion = obj.transform().poseVersion();
  BodyRec* owner = nullptr;
  // Climbs from the collider's own object to the nearest RigidBody that has a record.
  for (SceneObject* o = &obj; o && !owner; o = o->parent())
    if (auto* rb = o->GetComponent<RigidBody>(); rb && rb->link_.rec) owner = rb->link_.rec;
  c.body = owner;
  BuildShape(c);
  if (!c.shape) return;
  if (owner) {
    // Where the shape sits in the body's object frame.
    const btTransform ownerPose = ObjectPose(*owner->object);
    // With the body at x = 5, the collider object at x = 7 and an offset of 1, unrotated, this
    // gives x = 3.
    c.local = ownerPose.inverse() * ObjectPose(obj) * c.shapeOffset;
    if (c.trigger) {
      owner->triggers.push_back(&c);
      AddStaticObject(c);
    } else {
      owner->solids.push_back(&c);
      ++ignoreEpoch_;  // a group tag on the body may no longer hold
      // Flush builds bodies after attaching, so the new solid is in the world by the end of the
      // same flush.
      owner->shapeDirty = true;
      dirty_ = true;
    }
  } else {
    AddStaticObject(c);
  }
}

// Doesn't set pending: callers that want the collider attached again do so themselves. On a record
// that was never attached there is nothing to undo.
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
      // The compound holds bare pointers to its child shapes, so it goes before this collider's
      // shape is freed below.
      b->compound.reset();
      b->shapeDirty = true;
      dirty_ = true;
    }
    // A trigger is no part of the body's shape, so the body needs no rebuild.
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
  // Bullet hands the world's gravity to dynamic bodies as they are added, unless they are flagged
  // against it; bodies that aren't to be pulled are held at zero.
  if (!b.useGravity || b.kinematic) b.rb->setGravity(btVector3(0, 0, 0));
}

void World::RemoveBodyFromWorld(BodyRec& b) {
  if (!b.inWorld || !b.rb || !world_) return;
  world_->removeRigidBody(b.rb.get());
  b.inWorld = false;
}

// Puts the body together again from its solids at the object's scene pose. The btRigidBody is
// reused and keeps its velocity if dynamic, so pointers to it stay good across rebuilds.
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
  // Must match the order in which children are added to the compound, since a contact names a
  // solid by its child index.
  for (size_t i = 0; i < b.solids.size(); ++i) b.solids[i]->child = static_cast<int>(i);
  b.layerBits = LayerBitsOf(b);
  btCollisionShape* shape = b.empty.get();
  std::unique_ptr<btCompoundShape> compound;
  if (b.solids.empty()) {
    // An inertia of 0 would make Bullet refuse to turn the body, so one is supplied: 0.4 * 1 *
    // 0.5^2 = 0.1.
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
      // Shares of a total mass of 1, by volume: volumes 3 and 1 weigh 0.75 and 0.25.
      masses.push_back(total > 0 ? c->volume / total : 1.0f / b.solids.size());
    }
    btTransform principal;
    // Bullet stores inertia as three numbers along the body's own axes, so the body frame has to
    // sit at the centre of mass and along the principal axes.
    compound->calculatePrincipalAxisTransform(masses.data(), principal, b.unitInertia);
    const btTransform inv = principal.inverse();
    // Children are restated in that frame so that they stay where they were: equal boxes at x = 0
    // and x = 2 put the centre at 1 and end up at -1 and 1.
    for (size_t i = 0; i < b.solids.size(); ++i)
      compound->updateChildTransform(static_cast<int>(i), inv * b.solids[i]->local, false);
    compound->recalculateLocalAabb();
    b.com = principal;
    shape = compound.get();
  }
  b.material = b.solids.empty() ? MaterialKey{} : b.solids[0]->material;
  if (!b.rb) {
    // The mass of 1 is provisional; ApplyBodyFields sets the real one below.
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shape, b.unitInertia);
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setUserPointer(&b);
    b.rb->setUserIndex(kBodyObject);
    b.rb->setSleepingThresholds(kLinearSleep, kAngularSleep);
  } else {
    b.rb->setCollisionShape(shape);
  }
  // The old compound is freed here, after the body has been pointed at the new shape.
  b.compound = std::move(compound);
  b.rb->setFriction(b.material.friction);
  b.rb->setRestitution(b.material.bounciness);
  b.rb->setCenterOfMassTransform(objectPose * b.com);
  b.lastGood = b.rb->getWorldTransform();
  b.mass = -1;  // apply every field again
  ApplyBodyFields(b, true);
  // Restored after ApplyBodyFields, which zeroes velocities when the body changes kind.
  if (!b.kinematic) {
    b.rb->setLinearVelocity(v);
    b.rb->setAngularVelocity(w);
  }
  // Added last, because Bullet reads the mass, flags and pose as a body enters the world.
  AddBodyToWorld(b);
  b.poseVersion = b.object->transform().poseVersion();
  // Triggers riding on the body keep their place on it.
  for (ColliderRec* t : b.triggers)
    if (t->object) t->object->setWorldTransform(b.rb->getWorldTransform() * b.com.inverse() * t->local);
}

// Compares RigidBody's fields with those last applied and passes on the differences; force applies
// them regardless. Needs b.rb to exist.
void World::ApplyBodyFields(BodyRec& b, bool force) {
  const RigidBody& f = *b.owner;
  btRigidBody& rb = *b.rb;
  // NaN or infinity becomes 1; zero or a negative mass becomes kMinMass.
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
      // Comes after the flags: those of a body that was kinematic still hold Bullet's static bit,
      // which setMassProps clears for a mass above 0. Inertia grows with mass, so 0.1 per unit
      // becomes 0.5 at mass 5.
      rb.setMassProps(mass, b.unitInertia * mass);
      if (kinematicChanged) {
        rb.setLinearVelocity(btVector3(0, 0, 0));
        rb.setAngularVelocity(btVector3(0, 0, 0));
      }
      // Forced, because setActivationState won't take a body out of DISABLE_DEACTIVATION.
      rb.forceActivationState(b.joints > 0 ? DISABLE_DEACTIVATION : ACTIVE_TAG);
      rb.setDeactivationTime(0);
    }
    rb.updateInertiaTensor();
    if (kinematicChanged && b.inWorld) {
      // The pairs it may have change with its kind.
      RemoveBodyFromWorld(b);
      AddBodyToWorld(b);
    }
    // A new mass or kind touches what follows, such as whether gravity pulls, so the remaining
    // settings are applied too.
    force = true;
  }
  if (force || f.drag != b.drag || f.angularDrag != b.angularDrag) {
    b.drag = f.drag;
    b.angularDrag = f.angularDrag;
    // The damping depends on the length of the internal step, which isn't compared above; when
    // that changes, force is what brings it up to date.
    rb.setDamping(BulletDamping(f.drag, lastSubstep_), BulletDamping(f.angularDrag, lastSubstep_));
  }
  if (force || f.useGravity != b.useGravity) {
    b.useGravity = f.useGravity;
    const bool pulled = b.useGravity && !b.kinematic;
    // The flag keeps Bullet from giving the body the world's gravity again when it is re-added or
    // the world's gravity is set.
    rb.setFlags(pulled ? rb.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                       : rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rb.setGravity(pulled ? ToBt(gravity_) : btVector3(0, 0, 0));
    // A sleeping body wouldn't notice that gravity was switched on or off.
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
      // A 1 x 0.2 x 1 box gives 0.2, so it is swept after moving 0.1 in a step, with a sphere of
      // radius 0.08 that fits inside its half thickness of 0.1.
      const btScalar smallest = std::max(btScalar(0.01), std::min({ext.x(), ext.y(), ext.z()}));
      // Swept once it moves half its thickness in a step. A whole thickness would do against tunnelling, but
      // a ball thrown down the mountain then meets the characters as discrete contacts, which knock them far
      // less: the round gets easier than it is meant to be.
      rb.setCcdMotionThreshold(smallest * 0.5f);
      rb.setCcdSweptSphereRadius(smallest * 0.4f);
    }
  }
  if (force || f.constraints != b.constraints) {
    b.constraints = f.constraints;
    const int k = f.constraints;
    using namespace RigidbodyConstraints;
    // A factor of 0 stops forces and impulses from changing the velocity along that world axis.
    rb.setLinearFactor(btVector3((k & kFreezePositionX) ? 0 : 1, (k & kFreezePositionY) ? 0 : 1,
                                 (k & kFreezePositionZ) ? 0 : 1));
    rb.setAngularFactor(btVector3((k & kFreezeRotationX) ? 0 : 1, (k & kFreezeRotationY) ? 0 : 1,
                                  (k & kFreezeRotationZ) ? 0 : 1));
  }
  b.maxAngularVelocity = std::isnan(f.maxAngularVelocity) ? 7.0f : std::max(0.0f, f.maxAngularVelocity);
}

const HullRec* World::HullOf(const std::vector<float>& coords) {
  // A level repeats one tile shape hundreds of times: the hull of each vertex list is worked out once.
  std::string key(reinterpret_cast<const char*>(coords.data()), coords.size() * sizeof(float));
  // An entry without a value records a list already found to hold no solid, so the failure isn't
  // worked out again.
  if (auto it = hulls_.find(key); it != hulls_.end()) return it->second ? &*it->second : nullptr;
  // Entered before computing, so each early return leaves the empty entry behind. Map elements
  // keep their address when the table grows, so pointers handed out earlier stay good.
  std::optional<HullRec>& slot = hulls_[std::move(key)];
  btConvexHullComputer computer;
  // A solid needs at least 4 points, hence 12 floats, and at least 4 faces; compute reports
  // failure as a negative number.
  if (coords.size() < 12 ||
      computer.compute(coords.data(), 3 * sizeof(float), static_cast<int>(coords.size() / 3), 0, 0) < 0 ||
      computer.faces.size() < 4)
    return nullptr;
  HullRec& h = slot.emplace();
  btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo, centroid(0, 0, 0);
  for (int i = 0; i < computer.vertices.size(); ++i) {
    h.points.push_back(computer.vertices[i]);
    lo.setMin(computer.vertices[i]);
    hi.setMax(computer.vertices[i]);
    centroid += computer.vertices[i];
  }
  centroid /= btScalar(computer.vertices.size());
  for (int f = 0; f < computer.faces.size(); ++f) {
    const btConvexHullComputer::Edge* e = &computer.edges[computer.faces[f]];
    const btVector3 v0 = computer.vertices[e->getSourceVertex()];
    const btConvexHullComputer::Edge* e1 = e->getNextEdgeOfFace();
    const btVector3 v1 = computer.vertices[e1->getSourceVertex()];
    const btVector3 v2 = computer.vertices[e1->getNextEdgeOfFace()->getSourceVertex()];
    btVector3 n = (v1 - v0).cross(v2 - v0);
    // The first three corners lie almost in a line, so their cross product gives no dependable
    // direction.
    if (n.length2() < 1e-12f) continue;
    n.normalize();
    // The mean of the vertices lies inside the hull, so a normal leaning towards it is turned
    // round, whatever the winding of the face.
    if (n.dot(centroid - v0) > 0) n = -n;
    btVector3 plane = n;
    // Makes n.dot(p) + w the signed distance, positive outside: for the face x = 1, w is -1 and a
    // point at x = 3 gives 2.
    plane[3] = -n.dot(v0);
    h.planes.push_back(plane);
  }
  const btVector3 ext = hi - lo;
  // This is the volume of the bounding box, not of the hull: a corner tetrahedron with unit legs
  // counts as 1, not 1/6. The floor keeps a hull's share of the mass above zero.
  h.volume = std::max(btScalar(1e-6), ext.x() * ext.y() * ext.z());
  return &h;
}

}  // namespace wobble::physics_detail
