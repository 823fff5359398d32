#pragma once
// Joints between a rigid body (the one on the joint's object) and a connected body, or the world when no
// body is connected. The joint takes the two bodies' poses at the step it is made as its rest pose.
#include <limits>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class RigidBody;

namespace physics_detail {
struct JointRec;
class World;
}  // namespace physics_detail

// An angular spring towards the target rotation. Changing drives every step is cheap.
struct JointDrive {
  float positionSpring = 0;  // newton metres per radian
  float positionDamper = 0;  // newton metre seconds per radian
  float maximumForce = std::numeric_limits<float>::infinity();
  friend bool operator==(const JointDrive&, const JointDrive&) = default;
};

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };

// Position projection: after each internal step, a joint with locked linear motion that has stretched
// beyond projectionDistance is brought back to that distance by moving this body (the connected one stays).
// Joints are projected from the world outwards, so a chain of parts comes back together in one pass.
enum class JointProjectionMode { None = 0, Position = 1 };

class Joint : public Component {
 public:
  // Set before the joint is made, or changed later: the joint is then made again from the current poses.
  Ref<RigidBody> connectedBody;
  Vec3 anchor{0};  // in the object's own frame
  // Where the anchor sits on the connected body (in its frame, or in the world without one); computed
  // when the joint is made while autoConfigureConnectedAnchor holds.
  Vec3 connectedAnchor{0};
  bool autoConfigureConnectedAnchor = true;
  bool enableCollision = false;  // whether the two bodies still touch each other
  // The joint breaks (and its component is destroyed) when holding needs more than this; 0 breaks it
  // at the next step.
  float breakForce = std::numeric_limits<float>::infinity();
  float breakTorque = std::numeric_limits<float>::infinity();
  JointProjectionMode projectionMode = JointProjectionMode::None;
  float projectionDistance = 0.1f;

  ~Joint() override;

  void OnEnable() override;
  void OnDisable() override;

  // Distance between the anchor as placed on this body and as placed on the connected body (or in the
  // world): how far the joint is stretched. 0 while the joint is not made.
  float AnchorSeparation() const;
  // Whether the world holds the joint now (both bodies present).
  bool isActive() const { return rec_ != nullptr && active_; }

 protected:
  Joint() = default;
  Joint(const Joint& other);

 private:
  friend class physics_detail::World;
  physics_detail::JointRec* rec_ = nullptr;
  bool active_ = false;
};

// Linear motion locked, limited or free along the joint's axes; angular motion about the joint's
// axes free, limited or locked, with an X drive about the axis and a YZ drive about the other two
// pulling towards targetRotation.
//
// The joint's frame maps x onto axis and y onto secondaryAxis (made orthogonal), in the object's frame
// (or in the world when configuredInWorldSpace). targetRotation is the inverse of the rotation, written in
// that frame, of this body relative to the connected body from the rest pose: with W the frame, the
// body is pulled to rest * W * targetRotation^-1 * W^-1.
class ConfigurableJoint : public Joint {
 public:
  Vec3 axis{1, 0, 0};
  Vec3 secondaryAxis{0, 1, 0};
  bool configuredInWorldSpace = false;
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Locked;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Locked;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Locked;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  float linearLimit = 0;         // units, for limited linear motion
  float lowAngularXLimit = -45;  // degrees, for limited angular motion
  float highAngularXLimit = 45;
  float angularYLimit = 45;
  float angularZLimit = 45;
  JointDrive angularXDrive;
  JointDrive angularYZDrive;
  Quat targetRotation = Math::Identity();

  ConfigurableJoint() = default;

  // Normalised on use; one of near-zero length keeps the previous target.
  void SetTargetRotation(const Quat& q) { targetRotation = q; }
  void SetAngularXDrive(const JointDrive& d) { angularXDrive = d; }
  void SetAngularYZDrive(const JointDrive& d) { angularYZDrive = d; }
};

// Holds the two bodies in their pose at the step it is made.
class FixedJoint : public Joint {
 public:
  FixedJoint() = default;
};

}  // namespace wobble
