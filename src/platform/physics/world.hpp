#pragma once
// Internal to platform/physics: the Bullet world behind the components. Only the .cpp files of this folder
// include it; game code sees the components and Physics:: alone. World's members are defined in world.cpp
// (set-up and the step), world_bodies.cpp, world_filter.cpp, world_joints.cpp, world_contacts.cpp and
// physics_queries.cpp.
#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/physics/collider.hpp"
#include "platform/physics/joints.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/frame_system.hpp"

namespace wobble::physics_detail {

// What the forces (or torques) of each mode add up to until the next step.
struct ModeSums {
  enum Slot { kForce, kImpulse, kVelocityChange, kAcceleration, kSlots };
  btVector3 sum[kSlots] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}};

  // ForceMode's numbers have a gap (Acceleration is 5); -1 for a value outside the enum.
  static int SlotOf(ForceMode mode) {
    switch (mode) {
      case ForceMode::Force:
        return kForce;
      case ForceMode::Impulse:
        return kImpulse;
      case ForceMode::VelocityChange:
        return kVelocityChange;
      case ForceMode::Acceleration:
        return kAcceleration;
    }
    return -1;
  }
  const btVector3& operator[](Slot slot) const { return sum[slot]; }
  void Add(ForceMode mode, const btVector3& v) {
    if (const int slot = SlotOf(mode); slot >= 0) sum[slot] += v;
  }
  void Clear() {
    for (btVector3& v : sum) v.setZero();
  }
};

inline btVector3 ToBt(const Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vec3 ToVec(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat ToQuat(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform Pose(const Vec3& p, const Quat& q) {
  return btTransform(ToBt(q), ToBt(p));
}

// What a btCollisionObject's user index says its user pointer is.
enum ObjectKind : int { kStaticObject = 1, kBodyObject = 2, kTriggerObject = 3 };

struct BodyRec;

// A convex hull worked out from a vertex list: its points, outward face planes and box volume.
struct HullRec {
  std::vector<btVector3> points;
  btAlignedObjectArray<btVector3> planes;
  float volume = 1;
};

// The collider fields a shape is made from, kept to notice changes.
struct ShapeKey {
  ColliderKind kind = ColliderKind::Box;
  Vec3 center{0}, size{0}, scale{0};
  float radius = 0, height = 0;
  int direction = 0;
  bool convex = false;
  uint32_t meshVersion = 0;
  size_t vertexCount = 0, indexCount = 0;
  bool operator==(const ShapeKey&) const = default;
};

struct MaterialKey {
  float friction = 0.6f, bounciness = 0;
  PhysicMaterialCombine frictionCombine{}, bounceCombine{};
  bool operator==(const MaterialKey&) const = default;
};

struct ColliderRec {
  Collider* collider = nullptr;  // the collider removes its record before it goes
  uint32_t id = 0;
  bool trigger = false;
  int layer = 0;
  bool pending = true;      // waiting to be attached at the next flush
  BodyRec* body = nullptr;  // the body it moves with (a solid part of it, or a trigger following it)
  int child = -1;           // index among the body's solids
  ShapeKey key;
  uint64_t keyVersion = ~uint64_t{0};  // the object's pose version when key was last found to hold
  MaterialKey material;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleMesh> mesh;
  btAlignedObjectArray<btVector3> planes;  // convex hulls: outward face planes (normal, offset in w)
  float volume = 1;
  btTransform shapeOffset = btTransform::getIdentity();  // the shape in the collider object's frame
  btTransform local = btTransform::getIdentity();        // the shape in the body's frame (body colliders)
  std::unique_ptr<btRigidBody> object;                   // statics and triggers: bodies of no mass
  uint64_t poseVersion = 0;
  bool moved = false;  // a static that code has moved: kinematic from then on
  btTransform moveStart = btTransform::getIdentity(), moveEnd = btTransform::getIdentity();
  size_t index = 0;
};

struct BodyRec {
  RigidBody* owner = nullptr;
  SceneObject* object = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btCollisionShape> empty;
  std::vector<ColliderRec*> solids;
  std::vector<ColliderRec*> triggers;
  btTransform com = btTransform::getIdentity();  // the body frame in the object frame
  bool inWorld = false;
  bool shapeDirty = true;
  bool refilter = false;
  uint64_t poseVersion = 0;
  int depth = 0;
  int layerBits = 0;  // layers of the solids, for rays
  int joints = 0;     // joints holding this body: it then never sleeps
  // Fields as last applied.
  float mass = -1, drag = -1, angularDrag = -1, maxAngularVelocity = 7;
  bool useGravity = true, kinematic = false;
  CollisionDetectionMode detection = CollisionDetectionMode::Discrete;
  int constraints = -1;
  MaterialKey material;            // of the first solid
  btVector3 unitInertia{1, 1, 1};  // principal inertia for a mass of 1
  // Input gathered between steps: forces and accelerations act over the step, impulses and velocity
  // changes at its start.
  ModeSums force, torque;
  bool hasInput = false;
  bool hasMovePosition = false, hasMoveRotation = false;
  Vec3 movePosition{0};
  Quat moveRotation = Math::Identity();
  btTransform moveStart = btTransform::getIdentity(), moveEnd = btTransform::getIdentity();
  bool moving = false;
  bool poseSet = false;             // placed by code: the transform follows at the step
  btVector3 stepVelocity{0, 0, 0};  // linear velocity before the current internal step
  btTransform lastGood = btTransform::getIdentity();
  size_t index = 0;
};

enum class AxisMode : uint8_t { kUnset, kFree, kLocked, kSoft, kSpring, kMotor };

struct JointRec {
  Joint* joint = nullptr;
  ConfigurableJoint* configurable = nullptr;
  BodyRec* a = nullptr;
  BodyRec* b = nullptr;  // null: the world
  bool pending = true;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
  std::unique_ptr<btGeneric6DofSpring2Constraint> limits;  // angular limits, when some axis is limited
  btTransform frameA0 = btTransform::getIdentity(), frameB0 = btTransform::getIdentity();
  Quat target = Math::Identity();
  bool targetInFrames = false;
  AxisMode mode[3] = {AxisMode::kUnset, AxisMode::kUnset, AxisMode::kUnset};
  float threshold = -1;
  int iterations = -1;
  RigidBody* connectedWhenMade = nullptr;
  bool broken = false;
  bool linearLocked = false;  // all three linear axes locked: the joint may be projected
  int depth = 0;              // joints between this one and the world, for projection order
  size_t index = 0;
};

// One collider pair that touches (or overlaps, for triggers), keyed by the two collider ids.
struct PairRec {
  ColliderRec* a = nullptr;  // smaller id; null once that collider has gone
  ColliderRec* b = nullptr;
  Ref<Collider> colliderA, colliderB;
  uint32_t idA = 0, idB = 0;
  bool trigger = false;
  bool reported = false;     // the begin notice went out
  uint64_t touchedStep = 0;  // the fixed step that last saw it touching
  int count = 0;
  Vec3 points[Collision::kMaxContacts];
  float separations[Collision::kMaxContacts] = {};
  Vec3 normal{0};  // from b towards a
  Vec3 velocityA{0}, velocityB{0};
  Vec3 impulseOnA{0};
};

class World final : public FrameSystem {
 public:
  static World& Get();
  static World* IfExists();

  // Component hooks.
  void AddCollider(Collider& c);
  void RemoveCollider(Collider& c);
  void AddBody(RigidBody& rb);
  void RemoveBody(RigidBody& rb);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  void OnLayerChanged(SceneObject& o);
  void RefilterAll();

  // Applies pending attachments, shapes and joints.
  void Flush();
  BodyRec* Built(const RigidBody& rb);  // flushes; the record once the body is in the world

  void PhysicsStep(float step) override;
  void Reset() override;

  // Queries.
  // accept, when set, passes over hits whose surface normal it refuses.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, int mask, bool hitTriggers,
               RaycastHit* closest, std::vector<RaycastHit>* all,
               bool (*accept)(const Vec3& normal) = nullptr);

  // Flushes; the Bullet world for the shape queries of physics_queries.cpp (null before the first collider).
  btCollisionWorld* QueryWorld();

  void SetGravity(const Vec3& g);
  Vec3 gravity() const { return gravity_; }
  void SetIgnore(const Collider& a, const Collider& b, bool ignore);
  bool Ignored(uint32_t a, uint32_t b) const;
  // A collider that goes takes its ignored pairs with it (ids are never reused, so they would only pile up).
  void ForgetIgnores(uint32_t id);
  size_t ignoredPairCount() const;
  // Every pair among these colliders ignored at once (a ragdoll's own parts). Kept as a group, which the
  // broadphase rejects from two numbers on the Bullet objects instead of a lookup per pair.
  void IgnoreAmong(const std::vector<Collider*>& colliders);
  // Changes whenever an ignore or a body's set of solids does; a group tag on a Bullet object holds for it.
  int ignoreEpoch() const { return ignoreEpoch_; }
  // The group every solid of this Bullet object belongs to, or 0; cached on the object for this epoch.
  int GroupTag(const btCollisionObject& o) const;
  int substeps = 1;
  int solverIterations = 10;
  bool queriesHitTriggers = true;

  // Used by the broadphase filter and the friction callbacks.
  bool PairAllowed(const btCollisionObject* o0, const btCollisionObject* o1) const;
  static const MaterialKey* MaterialOf(const btCollisionObject* o);

  // The collider of one side of a manifold point (child index for bodies with several solids).
  static ColliderRec* ColliderOf(const btCollisionObject* o, int childIndex);

  void Wake(BodyRec& b);

 private:
  World();
  void EnsureWorld();
  void DestroyWorld();

  void Attach(ColliderRec& c);
  void Detach(ColliderRec& c);
  void BuildShape(ColliderRec& c);
  // The hull of scaled vertex coordinates, worked out once per list; null when they hold no solid.
  const HullRec* HullOf(const std::vector<float>& coords);
  void BuildBody(BodyRec& b);
  void AddStaticObject(ColliderRec& c);
  void AddBodyToWorld(BodyRec& b);
  void RemoveBodyFromWorld(BodyRec& b);
  void ApplyBodyFields(BodyRec& b, bool force);
  void Filter(btCollisionObject& o, int layer);
  void MakeJoint(JointRec& j);
  void UnmakeJoint(JointRec& j);
  void UpdateDrives(JointRec& j, float h);
  void ProjectJoints();
  void PrepareStep();
  void CollectContacts();
  void WriteBack();
  void DeliverNotices();
  void ForgetPairsOf(ColliderRec& c, bool wakeOthers);
  int LayerBitsOf(const BodyRec& b) const;

  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btBroadphaseInterface> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::unique_ptr<btOverlapFilterCallback> filter_;

  std::vector<std::unique_ptr<ColliderRec>> colliders_;
  std::vector<std::unique_ptr<BodyRec>> bodies_;
  std::vector<std::unique_ptr<JointRec>> joints_;
  std::vector<BodyRec*> writeOrder_;  // parents before children
  bool writeOrderDirty_ = true;
  bool dirty_ = false;
  std::unordered_map<uint64_t, PairRec> pairs_;
  std::unordered_set<uint64_t> ignored_;
  std::unordered_map<std::string, std::optional<HullRec>> hulls_;
  std::unordered_map<uint32_t, std::vector<uint32_t>> ignoredWith_;  // each id's partners in ignored_
  std::unordered_map<uint32_t, uint32_t> groupOf_;                   // collider id -> its ignore group
  std::unordered_map<uint32_t, std::vector<uint32_t>> groups_;       // ignore group -> its collider ids
  uint32_t nextGroup_ = 1;
  int ignoreEpoch_ = 1;
  void DissolveGroup(uint32_t group);  // its pairs become single ignored pairs
  Vec3 gravity_{0, -9.81f, 0};
  uint64_t stepCounter_ = 0;
  float lastSubstep_ = 0.02f;
  std::vector<Ref<Joint>> brokenJoints_;
  // Statics moved by code, swept during this step.
  std::vector<ColliderRec*> movers_;
  // Made joints, from the world outwards.
  std::vector<JointRec*> projectionOrder_;
  bool projectionDirty_ = true;
};

inline uint64_t PairKey(uint32_t a, uint32_t b) {
  return a < b ? (uint64_t(a) << 32) | b : (uint64_t(b) << 32) | a;
}

}  // namespace wobble::physics_detail
