// The Bullet world: set-up, gravity and the fixed step (gather input, substep, write poses back).
#include "platform/physics/world.hpp"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/physics/world_internal.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/transform.hpp"

namespace wobble::physics_detail {
namespace {

// Moves of a static collider up to this far in one step carry what rests on it; farther ones teleport.
constexpr btScalar kLongestSweep = 1.0f;
// A move has to stay under both limits: 0.3 units with a turn of 0.6 is treated as a jump.
constexpr btScalar kWidestSweep = 0.5f;  // radians

bool Finite(const btVector3& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
// Reads the rotation as a quaternion, so a NaN in the basis shows up in its components.
bool Finite(const btTransform& t) {
  const btQuaternion q = t.getRotation();
  return Finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
         std::isfinite(q.w());
}

// Caps each body's angular speed after the solver and before positions are integrated, as the engine
// convention asks.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

 protected:
  // Runs once per internal step. Input and contacts may both have raised the spin by now, so
  // capping here bounds what is actually integrated.
  void integrateTransforms(btScalar timeStep) override {
    swept_.clear();
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      // Sleeping and kinematic bodies are not integrated from their velocity here, so they need no
      // cap.
      if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
      const auto* rec =
          body->getUserIndex() == kBodyObject ? static_cast<const BodyRec*>(body->getUserPointer()) : nullptr;
      if (!rec) continue;
      const btScalar cap = rec->maxAngularVelocity;
      const btVector3 w = body->getAngularVelocity();
      // Squared lengths avoid a root for bodies under the cap. With a cap of 7, a spin of 14 is
      // scaled by 0.5 and keeps its axis; a cap of 0 stops the spin.
      if (w.length2() > cap * cap)
        body->setAngularVelocity(cap > 0 ? w * (cap / w.length()) : btVector3(0, 0, 0));
      // A fast body was swept once already, for its predictive contact, which the solver has just kept it
      // out of the surface with; Bullet would sweep it again here to clamp the motion.
      if (body->getCcdMotionThreshold() > 0) {
        swept_.push_back({body, body->getCcdMotionThreshold()});
        body->setCcdMotionThreshold(0);
      }
    }
    btDiscreteDynamicsWorld::integrateTransforms(timeStep);
    // The thresholds go back at once, because the next internal step needs them to make predictive
    // contacts again.
    for (const auto& [body, threshold] : swept_) body->setCcdMotionThreshold(threshold);
  }

 private:
  // Filled and read back within one integrateTransforms call; being a member, it keeps its storage
  // between steps.
  std::vector<std::pair<btRigidBody*, btScalar>> swept_;
};

class BroadphaseFilter final : public btOverlapFilterCallback {
 public:
  explicit BroadphaseFilter(const World& world) : world_(world) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    // Both sides must accept each other, so a layer masked out on either one is enough to drop the
    // pair.
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
      return false;
    const auto* o0 = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(p1->m_clientObject);
    // Two parts of one ragdoll overlap every step; their group answers without a lookup.
    const int group = world_.GroupTag(*o0);
    // Tag 0 means no group, so two untagged objects go on to PairAllowed instead of counting as
    // one group.
    if (group != 0 && group == world_.GroupTag(*o1)) return false;
    return world_.PairAllowed(o0, o1);
  }

 private:
  const World& world_;
};

// When the two materials ask for different modes, the one with the greater enum value wins, so the
// order of the pair does not matter. For 0.6 and 0.2, Minimum gives 0.2, Multiply 0.12, Maximum
// 0.6 and Average 0.4.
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
  // An object without a material record falls back to the product of the values stored on the
  // Bullet objects.
  if (!a || !b) return o0->getFriction() * o1->getFriction();
  return Combine(a->friction, b->friction, a->frictionCombine, b->frictionCombine);
}

btScalar CombinedRestitution(const btCollisionObject* o0, const btCollisionObject* o1) {
  const MaterialKey* a = World::MaterialOf(o0);
  const MaterialKey* b = World::MaterialOf(o1);
  if (!a || !b) return o0->getRestitution() * o1->getRestitution();
  return Combine(a->bounciness, b->bounciness, a->bounceCombine, b->bounceCombine);
}

}  // namespace

// ---------------------------------------------------------------- materials

const MaterialKey* World::MaterialOf(const btCollisionObject* o) {
  // The user index says what the user pointer points to, so it must be checked before the cast. A
  // body has one material for all its solids; a static or trigger object has that of its own
  // collider.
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

// ---------------------------------------------------------------- set-up

World::World() {
  FrameSystems::Add(this, 100);
  // The hook looks the world up on each call rather than holding a pointer. A layer change while
  // this constructor runs finds none, since gWorld is set after it returns.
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

// For callers that must not bring a world into being, such as destructors and the layer hook.
World* World::IfExists() {
  return gWorld;
}

// Does nothing once a world exists. The parts are built in order of need: the dispatcher takes the
// configuration, and the world takes raw pointers to all four parts, which this class keeps alive.
void World::EnsureWorld() {
  if (world_) return;
  // These two callbacks are globals of Bullet, so they apply to each Bullet world in the process.
  gCalculateCombinedFrictionCallback = &CombinedFriction;
  gCalculateCombinedRestitutionCallback = &CombinedRestitution;
  config_ = std::make_unique<btDefaultCollisionConfiguration>();
  dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
  broadphase_ = std::make_unique<btDbvtBroadphase>();
  solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
  world_ =
      std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
  world_->setGravity(ToBt(gravity_));
  // Bullet now refreshes bounding boxes of active objects alone. Code that moves an inactive one
  // has to wake it or update its box itself.
  world_->setForceUpdateAllAabbs(false);
  world_->getSolverInfo().m_numIterations = std::max(1, solverIterations);
  filter_ = std::make_unique<BroadphaseFilter>(*this);
  world_->getPairCache()->setOverlapFilterCallback(filter_.get());
}

// Takes things down against the order of use: constraints before the bodies they refer to, objects
// out of the world before their records are freed, and the world before the solver, broadphase,
// dispatcher and configuration it points to. Back pointers in joints, colliders and bodies are
// cleared on the way, so that components outliving the world do not reach into freed records.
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
    // A record can exist without being in the world, so inWorld decides whether there is anything
    // to remove.
    if (world_ && b->rb && b->inWorld) world_->removeRigidBody(b->rb.get());
  }
  bodies_.clear();
  colliders_.clear();
  pairs_.clear();
  ignored_.clear();
  ignoredWith_.clear();
  hulls_.clear();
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

// Tears the world down first, then puts the settings back to their defaults. The Bullet world
// itself is not rebuilt here; EnsureWorld makes it again when needed, with these values.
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
  // A gravity that is not finite is ignored and the old one stays.
  if (!Math::IsFinite(g)) return;
  gravity_ = g;
  // Without a world the value is just stored, and EnsureWorld passes it on later.
  if (!world_) return;
  world_->setGravity(ToBt(g));
  for (auto& b : bodies_)
    if (b->rb && b->useGravity && !b->kinematic) {
      // Each Bullet body holds its own gravity. Sleeping bodies are set and woken too, or they
      // would hang where they rested under the old pull.
      b->rb->setGravity(ToBt(g));
      b->rb->activate(true);
    }
}

// ---------------------------------------------------------------- the step

void World::PrepareStep() {
  // Colliders whose fields, scale or (for statics) pose changed.
  for (size_t i = 0; i < colliders_.size(); ++i) {
    ColliderRec& c = *colliders_[i];
    // Already waiting to be built, so there is nothing to compare yet.
    if (c.pending) continue;
    Collider& col = *c.collider;
    // Solids and triggers are different kinds of object, so a switch detaches the collider and
    // queues it instead of changing it in place.
    if (col.isTrigger != c.trigger) {
      Detach(c);
      c.pending = true;
      dirty_ = true;
      continue;
    }
    const MaterialKey material = MaterialOfCollider(col);
    // A new material needs no rebuild; the record and the live Bullet object are updated where
    // they are.
    if (!(material == c.material)) {
      c.material = material;
      if (c.object) {
        c.object->setFriction(material.friction);
        c.object->setRestitution(material.bounciness);
      }
      // The first solid speaks for the whole body, so changes to the materials of its other solids
      // do not alter the body's friction or bounce.
      if (c.body && !c.body->solids.empty() && c.body->solids[0] == &c && c.body->rb) {
        c.body->material = material;
        c.body->rb->setFriction(material.friction);
        c.body->rb->setRestitution(material.bounciness);
      }
    }
    // The scale can only have changed with the pose version.
    const uint64_t version = col.gameObject()->transform().poseVersion();
    // While the pose version is unchanged, the scale from the old key is reused and need not be
    // worked out again.
    const ShapeKey key = version == c.keyVersion ? KeyOf(col, &c.key.scale) : KeyOf(col);
    if (!(key == c.key)) {
      Detach(c);
      c.pending = true;
      dirty_ = true;
      continue;
    }
    c.keyVersion = version;
    // From here on it concerns colliders without a body; those with one follow that body's pose.
    if (!c.body && c.object) {
      if (version != c.poseVersion) {
        c.poseVersion = version;
        auto& rb = static_cast<btRigidBody&>(*c.object);
        // The first move turns the static object into a kinematic one, and that happens once. It
        // leaves the world and comes back because Bullet sorts bodies by their flags when they are
        // added.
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
          // The object is not moved yet; the substeps carry it from moveStart to moveEnd.
          movers_.push_back(&c);
        } else {
          // A jump is placed whole before the substeps, and its bounding box is refreshed by hand
          // to match.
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
  // Comes after the loops that mark colliders and joints as pending, and before the loop below
  // reads the bodies.
  Flush();
  // Bodies: fields, and poses set through the transform.
  for (auto& bp : bodies_) {
    BodyRec& b = *bp;
    if (!b.rb) continue;
    ApplyBodyFields(b, false);
    const Transform& t = b.object->transform();
    // WriteBack records the version it leaves behind, so a difference here means that something
    // else moved the object since. The body is then placed there, before any Move request is read,
    // so the move starts from the new pose.
    if (t.poseVersion() != b.poseVersion) {
      b.poseVersion = t.poseVersion();
      b.rb->setCenterOfMassTransform(ObjectPose(*b.object) * b.com);
      b.rb->activate(true);
    }
    if (b.hasMovePosition || b.hasMoveRotation) {
      const btTransform now = b.rb->getWorldTransform() * b.com.inverse();
      // Starts from the current pose so that a MovePosition alone keeps the rotation and a
      // MoveRotation alone keeps the position.
      btTransform end = now;
      if (b.hasMovePosition) end.setOrigin(ToBt(b.movePosition));
      if (b.hasMoveRotation) end.setRotation(ToBt(b.moveRotation));
      b.hasMovePosition = b.hasMoveRotation = false;
      // A kinematic body keeps start and end, and the substeps walk it between them; a dynamic one
      // is put at the end pose right away.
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

void World::WriteBack() {
  for (BodyRec* b : writeOrder_) {
    if (!b->inWorld || !b->rb) continue;
    btRigidBody& rb = *b->rb;
    // A sleeping body's transform is already right. The moving and poseSet flags let through
    // bodies that were placed by code and may not be active.
    if (!rb.isActive() && !b->moving && !b->poseSet) continue;
    btTransform pose = rb.getWorldTransform();
    // One body with a NaN could spread it through its contacts to others, so it goes back to its
    // last finite pose with no velocity.
    if (!Finite(pose) || !Finite(rb.getLinearVelocity()) || !Finite(rb.getAngularVelocity())) {
      Logger::Error("body \"" + b->object->name() +
                    "\" left the numbers; it is put back at rest where it last was");
      rb.setCenterOfMassTransform(b->lastGood);
      rb.setLinearVelocity(btVector3(0, 0, 0));
      rb.setAngularVelocity(btVector3(0, 0, 0));
      pose = b->lastGood;
    }
    // Stored as the centre-of-mass pose, the form that the recovery above hands back to Bullet.
    b->lastGood = pose;
    const btTransform objectPose = pose * b->com.inverse();
    b->object->transform().SetSteppedPose(ToVec(objectPose.getOrigin()),
                                          Math::Normalized(ToQuat(objectPose.getRotation())),
                                          Time::fixedStepCount());
    b->moving = false;
    b->poseSet = false;
  }
  // A second pass, because writing one object's pose can change the version of objects below it.
  // Recorded too early, that version would look like a move by game code at the next step.
  for (BodyRec* b : writeOrder_) b->poseVersion = b->object->transform().poseVersion();
}

// Runs one fixed step: pick up changes, run the substeps, then clear the input, write the poses
// back, remove broken joints and deliver notices. The later parts rely on the earlier ones, so the
// order matters.
void World::PhysicsStep(float step) {
  // Leftover pairs count as well, so a step still runs after the last object has gone while pairs
  // remain.
  if (bodies_.empty() && colliders_.empty() && pairs_.empty()) return;
  EnsureWorld();
  ++stepCounter_;
  const int n = std::max(1, substeps);
  // A step of 0.02 with 4 substeps gives 0.005 each; a substep count below 1 is taken as 1.
  const float h = step / static_cast<float>(n);
  if (h != lastSubstep_) {
    lastSubstep_ = h;
    // Drag's registered range starts at 0, so -1 serves as a stored value that no such field
    // matches.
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
          // Runs up to exactly 1 in the last substep: with 4 substeps it is 0.25, 0.5, 0.75 and 1,
          // so the body ends on moveEnd.
          const btScalar t = btScalar(s + 1) / btScalar(n);
          pose.setOrigin(b.moveStart.getOrigin().lerp(b.moveEnd.getOrigin(), t));
          pose.setRotation(b.moveStart.getRotation().slerp(b.moveEnd.getRotation(), t));
          // Bullet derives a kinematic body's velocity from the change of its transform, so moving
          // it a share per substep lets it push what it meets instead of jumping into it.
          rb.setWorldTransform(pose);
          // The whole move over the whole step, so it is the same in each substep.
          b.stepVelocity = (b.moveEnd.getOrigin() - b.moveStart.getOrigin()) / step;
        } else {
          b.stepVelocity.setZero();
        }
      } else {
        if (b.hasInput) {
          const btVector3 lf = rb.getLinearFactor(), af = rb.getAngularFactor();
          const btMatrix3x3& invI = rb.getInvInertiaTensorWorld();
          using M = ModeSums;
          // Continuous modes are spread over the substeps. 10 newtons on a mass of 2 with two
          // substeps of 0.01 add 0.05 each, 0.1 in all.
          btVector3 dv = (b.force[M::kForce] * (1 / b.mass) + b.force[M::kAcceleration]) * h;
          btVector3 dw = (invI * b.torque[M::kForce] + b.torque[M::kAcceleration]) * h;
          // Impulses and velocity changes act at once, so they go into the first substep alone;
          // repeating them would multiply them by the substep count.
          if (s == 0) {
            dv += b.force[M::kImpulse] * (1 / b.mass) + b.force[M::kVelocityChange];
            dw += invI * b.torque[M::kImpulse] + b.torque[M::kVelocityChange];
          }
          // The factors are applied by hand because setLinearVelocity and setAngularVelocity take
          // the vector as it is; a factor of 0 keeps input from moving the body on that axis.
          rb.setLinearVelocity(rb.getLinearVelocity() + dv * lf);
          rb.setAngularVelocity(rb.getAngularVelocity() + dw * af);
          rb.activate(true);
        }
        // Taken before the solver runs, so it is the speed the body brings into its contacts, not
        // what they leave of it.
        b.stepVelocity = rb.getLinearVelocity();
      }
      // A body's triggers are separate Bullet objects, so they are placed by hand from its pose in
      // each substep. Their local pose is relative to the object, hence the com offset is undone
      // first.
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
    // With 0 as the most substeps, Bullet takes exactly one internal step of length h and keeps no
    // leftover time, so the loop here alone decides the substeps.
    world_->stepSimulation(h, 0, h);
    ProjectJoints();
    CollectContacts();
    // Bullet disables a constraint whose breaking impulse is exceeded. Either the main constraint
    // or its limits giving way breaks the joint, and the broken flag keeps it from being listed
    // again in a later substep.
    for (auto& j : joints_)
      if (j->constraint && !j->broken &&
          (!j->constraint->isEnabled() || (j->limits && !j->limits->isEnabled()))) {
        j->broken = true;
        brokenJoints_.emplace_back(j->joint);
      }
  }
  // Cleared after all substeps, not inside the loop, because forces have to act in each of them.
  for (auto& b : bodies_) {
    b->force.Clear();
    b->torque.Clear();
    b->hasInput = false;
  }
  movers_.clear();
  WriteBack();
  // A broken joint leaves its object.
  std::vector<Ref<Joint>> broken;
  // The list is swapped out first, so destroying a joint cannot change the list being walked.
  broken.swap(brokenJoints_);
  for (Ref<Joint>& j : broken)
    if (Joint* joint = j.get()) DestroyImmediate(joint);
  DeliverNotices();
}

}  // namespace wobble::physics_detail
