#pragma once
// A rigid body: the object and its colliders (on it and on children without a body of their own) move as
// one under gravity, forces, contacts and joints. The fields are read at every fixed step, so setting one
// takes effect at the next step; velocities, forces and moves go through the methods.
#include <cstdint>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

namespace physics_detail {
struct BodyRec;
class World;
}  // namespace physics_detail

// Force: newtons over the step, divided by the mass. Acceleration: over the step, mass ignored.
// Impulse: newton seconds at once, divided by the mass. VelocityChange: at once, mass ignored.
// The same four apply to torques with the inertia in place of the mass.
enum class ForceMode { Force = 0, Impulse = 1, VelocityChange = 2, Acceleration = 5 };

// Discrete: positions at each step only. The continuous modes sweep fast bodies so that they cannot skip
// through thin colliders.
enum class CollisionDetectionMode {
  Discrete = 0,
  Continuous = 1,
  ContinuousDynamic = 2,
  ContinuousSpeculative = 3
};

// Bits of RigidBody::constraints: world axes along which the body does not move or turn.
namespace RigidbodyConstraints {
constexpr int kNone = 0;
constexpr int kFreezePositionX = 2, kFreezePositionY = 4, kFreezePositionZ = 8;
constexpr int kFreezeRotationX = 16, kFreezeRotationY = 32, kFreezeRotationZ = 64;
constexpr int kFreezePosition = 14, kFreezeRotation = 112, kFreezeAll = 126;
}  // namespace RigidbodyConstraints

class RigidBody : public Component {
 public:
  // Authored fields.
  float mass = 1;
  float drag = 0;
  float angularDrag = 0.05f;
  bool useGravity = true;
  // Moved only by code (MovePosition / MoveRotation or its transform); pushes dynamic bodies it meets.
  bool isKinematic = false;
  CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
  float maxAngularVelocity = 7;  // radians per second
  int constraints = RigidbodyConstraints::kNone;
  // Solver iterations for the joints on this body; 0 keeps the world's count.
  int solverIterations = 0;

  RigidBody() = default;
  RigidBody(const RigidBody& other);
  ~RigidBody() override;

  Vec3 velocity() const;
  void SetVelocity(const Vec3& v);
  Vec3 angularVelocity() const;  // radians per second, world axes
  void SetAngularVelocity(const Vec3& w);
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  // The pose of the body's object. Setting it teleports the body (its transform follows at the step).
  Vec3 position() const;
  Quat rotation() const;
  void SetPosition(const Vec3& p);
  void SetRotation(const Quat& q);
  // Kinematic bodies travel to the pose over the next step, pushing what they meet; dynamic bodies are
  // placed there at the next step.
  void MovePosition(const Vec3& p);
  void MoveRotation(const Quat& q);

  Vec3 worldCenterOfMass() const;
  Vec3 centerOfMass() const;  // in the object's own frame

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);

  // A resting body may sleep; any force, velocity, move, touch or joint wakes it. Bodies with joints
  // never sleep.
  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class physics_detail::World;
  // The world's record; not copied with the component.
  struct Link {
    physics_detail::BodyRec* rec = nullptr;
    Link() = default;
    Link(const Link&) {}
    Link& operator=(const Link&) { return *this; }
  } link_;
};

}  // namespace wobble
