/*
 * Gives game code its handle on one rigid body, whose Bullet record the physics world owns. Reads
 * and direct sets go through World::Built, and without a record the getters fall back to the
 * transform, zero or false. Forces, torques and the Move calls are not applied here; they are
 * stored in the record and the next fixed step uses them up. Bullet keeps a body's pose at its
 * centre of mass while callers see the object's pose, so the com offset is applied on the way in
 * and undone on the way out.
 */
#include "platform/physics/rigid_body.hpp"

#include "platform/physics/world.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

using physics_detail::BodyRec;
using physics_detail::ModeSums;
using physics_detail::ToBt;
using physics_detail::ToQuat;
using physics_detail::ToVec;
using physics_detail::World;

namespace {

// Refuses a value that would put a NaN into the world, with one line naming the body.
bool Accept(const RigidBody& rb, const Vec3& v, const char* what) {
  if (Math::IsFinite(v)) return true;
  Logger::Info(std::string("rigid body on \"") + rb.gameObject()->name() + "\": " + what +
               " is not a number; ignored");
  return false;
}

// The length test refuses a near-zero quaternion, which is finite but has no direction and could
// not be normalized.
bool Accept(const RigidBody& rb, const Quat& q, const char* what) {
  if (Math::IsFinite(q) && glm::length(q) > 1e-6f) return true;
  Logger::Info(std::string("rigid body on \"") + rb.gameObject()->name() + "\": " + what +
               " is not a rotation; ignored");
  return false;
}

// Forces and torques add up per mode until the next step.
void Gather(const RigidBody& rb, BodyRec* b, ModeSums BodyRec::*sums, const Vec3& v, ForceMode mode,
            const char* what) {
  // The value is checked before the record, so a bad one is logged even on a body that has no
  // record.
  if (!Accept(rb, v, what) || !b) return;
  (b->*sums).Add(mode, ToBt(v));
  b->hasInput = true;
}

// With com one unit up and no rotation, a Bullet pose at height 5 gives an object pose at height
// 4.
btTransform ObjectPoseOf(const BodyRec& b) {
  return b.rb->getWorldTransform() * b.com.inverse();
}

}  // namespace

// The default copy is enough because Link's copy constructor leaves rec null, so two components
// never share a record.
RigidBody::RigidBody(const RigidBody& other) = default;

// IfExists is used so that destroying a component cannot create a world.
RigidBody::~RigidBody() {
  if (link_.rec)
    if (World* w = World::IfExists()) w->RemoveBody(*this);
}

void RigidBody::OnEnable() {
  World::Get().AddBody(*this);
}

void RigidBody::OnDisable() {
  World::Get().RemoveBody(*this);
}

Vec3 RigidBody::velocity() const {
  const BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  return b ? ToVec(b->rb->getLinearVelocity()) : Vec3(0);
}

void RigidBody::SetVelocity(const Vec3& v) {
  if (!Accept(*this, v, "velocity")) return;
  // A kinematic body ignores the call, since its motion comes from its moves. The wake-up is
  // needed because Bullet does not move a sleeping body, whatever its velocity.
  if (BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr; b && !b->kinematic) {
    b->rb->setLinearVelocity(ToBt(v));
    b->rb->activate(true);
  }
}

Vec3 RigidBody::angularVelocity() const {
  const BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  return b ? ToVec(b->rb->getAngularVelocity()) : Vec3(0);
}

void RigidBody::SetAngularVelocity(const Vec3& w) {
  if (!Accept(*this, w, "angular velocity")) return;
  if (BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr; b && !b->kinematic) {
    b->rb->setAngularVelocity(ToBt(w));
    b->rb->activate(true);
  }
}

Vec3 RigidBody::GetPointVelocity(const Vec3& worldPoint) const {
  const BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  if (!b) return Vec3(0);
  // Bullet wants the point relative to the centre of mass, in world axes. Spinning at (0, 1, 0), a
  // point 2 along x adds (0, 0, -2) to the linear velocity.
  return ToVec(b->rb->getVelocityInLocalPoint(ToBt(worldPoint) - b->rb->getCenterOfMassPosition()));
}

// Read from Bullet rather than the transform, which lags behind after SetPosition until the next
// step writes it back.
Vec3 RigidBody::position() const {
  const BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  return b ? ToVec(ObjectPoseOf(*b).getOrigin()) : gameObject()->transform().position();
}

Quat RigidBody::rotation() const {
  const BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  return b ? Math::Normalized(ToQuat(ObjectPoseOf(*b).getRotation())) : gameObject()->transform().rotation();
}

void RigidBody::SetPosition(const Vec3& p) {
  if (!Accept(*this, p, "position")) return;
  BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  if (!b) {
    gameObject()->transform().SetPosition(p);
    return;
  }
  // Changes the origin of the object's pose and keeps its rotation, then goes back to the
  // centre-of-mass pose.
  btTransform pose = ObjectPoseOf(*b);
  pose.setOrigin(ToBt(p));
  b->rb->setCenterOfMassTransform(pose * b->com);
  b->rb->activate(true);
  b->poseSet = true;  // the transform follows at the step
}

void RigidBody::SetRotation(const Quat& q) {
  if (!Accept(*this, q, "rotation")) return;
  BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  if (!b) {
    gameObject()->transform().SetRotation(q);
    return;
  }
  // The object's origin stays put, so the body turns about that origin and its centre of mass may
  // shift.
  btTransform pose = ObjectPoseOf(*b);
  pose.setRotation(ToBt(Math::Normalized(q)));
  b->rb->setCenterOfMassTransform(pose * b->com);
  b->rb->activate(true);
  b->poseSet = true;
}

void RigidBody::MovePosition(const Vec3& p) {
  if (!Accept(*this, p, "move position")) return;
  // Just a request: a later call before the step replaces it. Unlike SetPosition, it has no effect
  // on a body without a record.
  if (BodyRec* b = link_.rec) {
    b->hasMovePosition = true;
    b->movePosition = p;
  }
}

void RigidBody::MoveRotation(const Quat& q) {
  if (!Accept(*this, q, "move rotation")) return;
  if (BodyRec* b = link_.rec) {
    b->hasMoveRotation = true;
    b->moveRotation = Math::Normalized(q);
  }
}

Vec3 RigidBody::worldCenterOfMass() const {
  const BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  return b ? ToVec(b->rb->getCenterOfMassPosition()) : gameObject()->transform().position();
}

Vec3 RigidBody::centerOfMass() const {
  const BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  return b ? ToVec(b->com.getOrigin()) : Vec3(0);
}

void RigidBody::AddForce(const Vec3& f, ForceMode mode) {
  Gather(*this, link_.rec, &BodyRec::force, f, mode, "force");
}

void RigidBody::AddRelativeForce(const Vec3& f, ForceMode mode) {
  // The force is turned to world axes with the rotation at the time of the call; turning the body
  // later does not redirect it.
  AddForce(rotation() * f, mode);
}

void RigidBody::AddTorque(const Vec3& t, ForceMode mode) {
  Gather(*this, link_.rec, &BodyRec::torque, t, mode, "torque");
}

void RigidBody::AddRelativeTorque(const Vec3& t, ForceMode mode) {
  AddTorque(rotation() * t, mode);
}

void RigidBody::AddForceAtPosition(const Vec3& f, const Vec3& worldPoint, ForceMode mode) {
  // Checked before anything is added, or a bad point would leave the force in place without its
  // torque.
  if (!Accept(*this, worldPoint, "force position")) return;
  AddForce(f, mode);
  // A force of 10 along z applied 1 along x from the centre of mass gives a torque of (0, -10, 0).
  AddTorque(glm::cross(worldPoint - worldCenterOfMass(), f), mode);
}

bool RigidBody::IsSleeping() const {
  const BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::WakeUp() {
  if (BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr) b->rb->activate(true);
}

void RigidBody::Sleep() {
  BodyRec* b = link_.rec ? World::Get().Built(*this) : nullptr;
  // Kinematic and jointed bodies are left as they are, with their velocities untouched.
  if (!b || b->kinematic || b->joints > 0) return;
  // The velocities are cleared so that the body does not carry on with its old motion when it is
  // woken.
  b->rb->setLinearVelocity(btVector3(0, 0, 0));
  b->rb->setAngularVelocity(btVector3(0, 0, 0));
  b->rb->setActivationState(ISLAND_SLEEPING);
}

// A massless or weightless-to-infinity body breaks the solver; negative drag feeds energy in.
WOBBLE_REGISTER_COMPONENT(RigidBody, WOBBLE_FIELD_RANGE(mass, 1e-4, 1e6), WOBBLE_FIELD_RANGE(drag, 0, 1e4),
                          WOBBLE_FIELD_RANGE(angularDrag, 0, 1e4), WOBBLE_FIELD(useGravity),
                          WOBBLE_FIELD(isKinematic), WOBBLE_FIELD(collisionDetectionMode),
                          WOBBLE_FIELD_RANGE(maxAngularVelocity, 0, 1e4), WOBBLE_FIELD(constraints),
                          WOBBLE_FIELD_RANGE(solverIterations, 0, 255));

}  // namespace wobble
