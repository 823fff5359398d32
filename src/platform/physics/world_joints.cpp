// Joints: fixed and configurable joints as Bullet constraints, their angular drives, breaking, and the
// projection that pulls locked anchors back together.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <unordered_map>

#include "platform/physics/world.hpp"
#include "platform/physics/world_internal.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/scene/transform.hpp"

namespace wobble::physics_detail {
namespace {

// Stiffness of locked linear axes: the share of the error removed per step.
constexpr btScalar kLinearLockErp = 0.8f;

}  // namespace

// ---------------------------------------------------------------- joints

void World::AddJoint(Joint& j) {
  // A second call finds rec_ set and does nothing. Only the record is made here; the constraint
  // comes from MakeJoint, which needs the bodies.
  if (j.rec_) return;
  auto rec = std::make_unique<JointRec>();
  rec->joint = &j;
  rec->configurable = dynamic_cast<ConfigurableJoint*>(&j);
  rec->index = joints_.size();
  j.rec_ = rec.get();
  joints_.push_back(std::move(rec));
  dirty_ = true;
}

// The Bullet side is taken down while the record still holds its constraints and bodies. EraseRec
// comes last because it frees the record.
void World::RemoveJoint(Joint& j) {
  JointRec* rec = j.rec_;
  if (!rec) return;
  UnmakeJoint(*rec);
  // The list holds raw record pointers, one of which is about to dangle. UnmakeJoint has set
  // projectionDirty_, so the next ProjectJoints fills it again.
  projectionOrder_.clear();
  j.rec_ = nullptr;
  j.active_ = false;
  EraseRec(joints_, rec);
}

void World::UnmakeJoint(JointRec& j) {
  projectionDirty_ = true;
  if (world_) {
    // Bullet keeps raw pointers to constraints, so they must leave the world before reset frees
    // them.
    if (j.constraint) world_->removeConstraint(j.constraint.get());
    if (j.limits) world_->removeConstraint(j.limits.get());
  }
  j.constraint.reset();
  j.limits.reset();
  if (j.a) j.a->joints = std::max(0, j.a->joints - 1);
  if (j.b) j.b->joints = std::max(0, j.b->joints - 1);
  j.a = j.b = nullptr;
  // UpdateDrives never wants kUnset, so it will set up each axis anew on the next constraint.
  for (auto& m : j.mode) m = AxisMode::kUnset;
  j.targetInFrames = false;
  if (j.joint) j.joint->active_ = false;
}

namespace {
// Bullet locks an axis whose two limits are equal and frees one whose lower limit is above the
// upper, hence 1 and -1. The absolute value keeps a negative limit from freeing the axis by
// accident.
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
  // A secondary axis that is zero or parallel to x gives no direction. The y axis stands in, or
  // the z axis when x is itself near y: x = (0, 1, 0) crossed with (0, 0, 1) gives (1, 0, 0).
  if (glm::length(z) < 1e-5f) {
    z = glm::cross(x, std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1));
  }
  z = glm::normalize(z);
  const Vec3 y = glm::cross(z, x);
  return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}
}  // namespace

// Builds the constraint once the bodies it needs have Bullet bodies. A return before pending is
// cleared leaves the joint waiting for another try. A joint to its own body is no longer pending,
// since waiting would not help.
void World::MakeJoint(JointRec& j) {
  Joint& joint = *j.joint;
  SceneObject& objA = *joint.gameObject();
  RigidBody* own = objA.GetComponent<RigidBody>();
  BodyRec* a = own ? own->link_.rec : nullptr;
  if (!a || !a->rb) {
    if (!own)
      Logger::Info("joint on \"" + objA.name() + "\" has no rigid body on its object; it holds nothing");
    return;  // stays pending until its body is there
  }
  RigidBody* connected = joint.connectedBody.get();
  BodyRec* b = nullptr;
  if (connected) {
    b = connected->link_.rec;
    if (!b || !b->rb) return;  // the connected body is not in the world (yet)
    if (b == a) {
      Logger::Info("joint on \"" + objA.name() + "\" is connected to its own body; it holds nothing");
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
  // Bullet wants constraint frames relative to the centre of mass, not to the object's origin, so
  // the frame is built in world space and then taken into each body.
  const btTransform frameAWorld(btMatrix3x3(ToBt(tA.rotation())) * basis, anchorWorld);
  j.frameA0 = a->rb->getCenterOfMassTransform().inverse() * frameAWorld;
  btTransform frameBWorld = frameAWorld;
  if (b) {
    const Transform& tB = b->object->transform();
    // With automatic setup the present anchor position is written back to connectedAnchor, so the
    // joint starts without a gap. Otherwise the two anchors may start apart and the solver draws
    // them together.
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
      // Angular limits get a constraint of their own, because UpdateDrives turns the main one's
      // frame to the drive target and limits placed there would turn with it.
      j.limits = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, rbB, j.frameA0, j.frameB0, RO_XYZ);
      for (int i = 0; i < 3; ++i) j.limits->setLimit(i, 1, -1);
      const float lo[3] = {cj->lowAngularXLimit, -cj->angularYLimit, -cj->angularZLimit};
      const float hi[3] = {cj->highAngularXLimit, cj->angularYLimit, cj->angularZLimit};
      for (int i = 0; i < 3; ++i) {
        // The two ends are put in order and turned into radians: 30 and -45 become -0.785 and
        // 0.524. Left in reverse, they would read as a free axis.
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
  // UpdateDrives computes no negative value for these two, so -1 makes its first call write both
  // to the new constraint.
  j.threshold = -1;
  j.iterations = -1;
  j.target = Math::Identity();
  j.targetInFrames = false;
  world_->addConstraint(j.constraint.get(), !joint.enableCollision);
  for (BodyRec* body : {a, b}) {
    if (!body) continue;
    // The first joint on a non-kinematic body keeps it from falling asleep, so a changed drive
    // acts without a separate wake.
    if (++body->joints == 1 && !body->kinematic) body->rb->forceActivationState(DISABLE_DEACTIVATION);
  }
  joint.active_ = true;
}

// Brings the constraint up to date with the joint's settings. The step length h must be above 0,
// as it is divided by below.
void World::UpdateDrives(JointRec& j, float h) {
  btGeneric6DofSpring2Constraint& c = *j.constraint;
  const Joint& joint = *j.joint;
  // Break threshold: an impulse per internal step.
  const float limit = std::min(joint.breakForce, joint.breakTorque);
  // With a breakForce of 1000, a breakTorque of 2000 and h of 0.01 the threshold is 10. A negative
  // limit counts as 0.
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
    // Bullet takes -1 as no override, which leaves the world's own iteration count in force.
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
  // With all three axes locked, a turned frame would make the locks hold the body at the target,
  // so the target is left out.
  if (allLocked) {
    target = Math::Identity();
  } else {
    const Quat& q = cj->targetRotation;
    const float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero or non-finite quaternion cannot be normalised, so the target used before stays.
    if (std::isfinite(len) && len > 1e-6f) target = q / len;
  }
  if (!j.targetInFrames || target != j.target) {
    j.target = target;
    j.targetInFrames = true;
    // Starting from frameA0 each time keeps successive targets from adding up.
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
      // With h 0.01, k 10000, d 100 and response 1, hkd is 200 and the denominator 2, so erp and
      // cfm are both 0.5. With k 1000 and d 10, hkd is 20 and the denominator 0.2, which takes the
      // explicit spring.
      if (denominator >= 1) {
        // Implicit spring: a soft lock whose softness is the spring's.
        erp = h * k / hkd;
        cfm = 1 / denominator;
        // A soft lock has no force limit here, so a capped drive becomes a motor, whose force can
        // be held to cap.
        want = capped ? AxisMode::kMotor : AxisMode::kSoft;
      } else {
        // Too soft for the implicit form to converge; an explicit spring is stable here.
        want = AxisMode::kSpring;
      }
    }
    AxisMode& mode = j.mode[i];
    // On a change of mode, motor and spring are switched off first, so that the old means does not
    // go on acting beside the new one.
    if (want != mode) {
      c.enableMotor(dof, false);
      c.enableSpring(dof, false);
      if (want == AxisMode::kLocked || want == AxisMode::kSoft)
        c.setLimit(dof, 0, 0);
      else
        c.setLimit(dof, 1, -1);
      // A soft lock may have left its own ERP and CFM on the axis, so both are set back to hard
      // values.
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
      // getAngle returns what calculateTransforms last stored. One refresh from the current poses
      // serves all axes in this call.
      if (!anglesKnown) {
        c.calculateTransforms();
        anglesKnown = true;
      }
      const btScalar angle = c.getAngle(i);
      if (want == AxisMode::kMotor) {
        c.setParam(BT_CONSTRAINT_CFM, cfm, dof);
        // The speed that takes away the share erp of the angle in one step: erp 0.5, angle 0.2 and
        // h 0.01 give -10.
        c.setTargetVelocity(dof, -erp * angle / h);
        c.setMaxMotorForce(dof, cap);
      } else {
        // Weakens the spring so that stiffness times angle stays within cap: k 100, cap 20 and
        // angle 0.5 give 40, a torque of 20. Near zero angle the division is avoided and k is
        // kept.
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

// Shifts body A of a joint until its anchor is within projectionDistance of the other anchor.
// Rotation and velocity are left as they are.
void World::ProjectJoints() {
  if (projectionDirty_) {
    projectionDirty_ = false;
    projectionOrder_.clear();
    // When a body is A of several joints, emplace keeps the first, so the chain is followed
    // through that one.
    std::unordered_map<const BodyRec*, const JointRec*> holding;  // a body -> a joint on it
    for (auto& j : joints_)
      if (j->constraint) holding.emplace(j->a, j.get());
    for (auto& j : joints_) {
      if (!j->constraint) continue;
      int depth = 1;
      // Counts the joints from this one up to the root. If a hand hangs on an arm, the arm on a
      // torso and the torso on the world, their joints get 3, 2 and 1. The bound of 64 ends the
      // walk when joints form a ring.
      for (const JointRec* up = j.get(); up->b && depth < 64; ++depth) {
        auto it = holding.find(up->b);
        if (it == holding.end()) break;
        up = it->second;
      }
      j->depth = depth;
      projectionOrder_.push_back(j.get());
    }
    // Joints near the root go first, so a body is in place before those hanging from it are moved
    // to it. The stable sort keeps equal depths in the order of joints_.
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
    // Written this way round so that a NaN length is skipped too. A length of 0 also stops here,
    // before the division below.
    if (!(length > allowed)) continue;
    btTransform t = a.getWorldTransform();
    // With a gap of 0.5 and 0.1 allowed the factor is 0.8: the body moves 0.4 and 0.1 remains.
    t.setOrigin(t.getOrigin() + gap * (1 - allowed / length));
    a.setWorldTransform(t);
    // Bullet works out the poses it hands to motion states from the interpolation transform, so
    // that one has to move along.
    a.setInterpolationWorldTransform(t);
  }
}

}  // namespace wobble::physics_detail
