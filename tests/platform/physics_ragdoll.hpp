#pragma once
// A test character for the physics stability test and benchmark: thirteen capsule, box and sphere parts of a
// stocky figure about 2.1 units tall (35 kg, parts of 1 to 5 kg), each held by a joint whose drives pull it
// to a standing pose: the root to the world with spring 5000, the torso 1500, the rest 500, damper 0 and
// no force cap. The parts are children of one character object, facing +z.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "characters/body_parts.hpp"
#include "core/layers.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/joints.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble::physics_test {

// In body-part order.
struct PartShape {
  int connected;  // part index, or -1 for the world
  enum Shape { kBox, kCapsule, kSphere } shape;
  Vec3 position;  // above the feet
  Vec3 size;      // box size; capsule and sphere: (radius, height, 0)
  float mass;
  float spring;
  Vec3 anchor;  // in the part's frame
};

// +x is the character's right.
inline const std::array<PartShape, kBodyPartCount>& Parts() {
  static const std::array<PartShape, kBodyPartCount> parts = {{
      // Root
      {-1, PartShape::kBox, {0, 0.9f, 0}, {0.5f, 0.28f, 0.32f}, 5, 5000, {0, 0, 0}},
      // Body
      {kRoot, PartShape::kCapsule, {0, 1.36f, 0}, {0.28f, 0.72f, 0}, 5, 1500, {0, -0.36f, 0}},
      // Head
      {kBody, PartShape::kSphere, {0, 1.92f, 0}, {0.22f, 0, 0}, 4, 500, {0, -0.2f, 0}},
      // UpperRightArm
      {kBody, PartShape::kCapsule, {0.42f, 1.45f, 0}, {0.09f, 0.4f, 0}, 2, 500, {0, 0.2f, 0}},
      // LowerRightArm
      {kUpperRightArm, PartShape::kCapsule, {0.42f, 1.1f, 0}, {0.08f, 0.36f, 0}, 1.5f, 500, {0, 0.18f, 0}},
      // UpperLeftArm
      {kBody, PartShape::kCapsule, {-0.42f, 1.45f, 0}, {0.09f, 0.4f, 0}, 2, 500, {0, 0.2f, 0}},
      // LowerLeftArm
      {kUpperLeftArm, PartShape::kCapsule, {-0.42f, 1.1f, 0}, {0.08f, 0.36f, 0}, 1.5f, 500, {0, 0.18f, 0}},
      // UpperRightLeg
      {kRoot, PartShape::kCapsule, {0.16f, 0.71f, 0}, {0.13f, 0.42f, 0}, 3.5f, 500, {0, 0.21f, 0}},
      // LowerRightLeg
      {kUpperRightLeg, PartShape::kCapsule, {0.16f, 0.32f, 0}, {0.11f, 0.4f, 0}, 2.5f, 500, {0, 0.2f, 0}},
      // UpperLeftLeg
      {kRoot, PartShape::kCapsule, {-0.16f, 0.71f, 0}, {0.13f, 0.42f, 0}, 3.5f, 500, {0, 0.21f, 0}},
      // LowerLeftLeg
      {kUpperLeftLeg, PartShape::kCapsule, {-0.16f, 0.32f, 0}, {0.11f, 0.4f, 0}, 2.5f, 500, {0, 0.2f, 0}},
      // RightFoot
      {kLowerRightLeg,
       PartShape::kBox,
       {0.16f, 0.06f, 0.06f},
       {0.24f, 0.12f, 0.36f},
       1,
       500,
       {0, 0.06f, -0.06f}},
      // LeftFoot
      {kLowerLeftLeg,
       PartShape::kBox,
       {-0.16f, 0.06f, 0.06f},
       {0.24f, 0.12f, 0.36f},
       1,
       500,
       {0, 0.06f, -0.06f}},
  }};
  return parts;
}

struct Ragdoll {
  SceneObject* character = nullptr;
  std::array<SceneObject*, kBodyPartCount> parts{};
  std::array<RigidBody*, kBodyPartCount> bodies{};
  std::array<ConfigurableJoint*, kBodyPartCount> joints{};
  float standingRootHeight = 0;

  // A spring for every joint (the limp setting), or the standing springs when spring < 0.
  void SetDrives(float spring) {
    for (int i = 0; i < kBodyPartCount; ++i) {
      const JointDrive d{spring < 0 ? Parts()[i].spring : spring, 0};
      joints[i]->SetAngularXDrive(d);
      joints[i]->SetAngularYZDrive(d);
    }
  }
  // The largest distance between the two sides of a joint whose linear motion is locked.
  float MaxStretch() const {
    float worst = 0;
    for (int i = 1; i < kBodyPartCount; ++i) worst = std::max(worst, joints[i]->AnchorSeparation());
    return worst;
  }
  int StretchedOver(float limit) const {
    int n = 0;
    for (int i = 1; i < kBodyPartCount; ++i) n += joints[i]->AnchorSeparation() > limit ? 1 : 0;
    return n;
  }
  float RootTilt() const { return Math::Angle(parts[kRoot]->transform().up(), Vec3(0, 1, 0)); }
  float RootHeight() const { return parts[kRoot]->transform().position().y; }
  bool Finite() const {
    for (SceneObject* p : parts)
      if (!Math::IsFinite(p->transform().position()) || !Math::IsFinite(p->transform().rotation()))
        return false;
    return true;
  }
  bool Standing() const { return RootTilt() < 10 && RootHeight() > 0.85f * standingRootHeight; }
  // Down: the root tipped over or sunk below half its standing height.
  bool Fallen() const { return RootTilt() > 45 || RootHeight() < 0.45f * standingRootHeight; }

  // Pushes the root along direction at the given speed and turns it the way the locomotion turning rule
  // does: the root target eases towards the inverse of the rotation looking along the direction.
  void Move(const Vec3& direction, float speed, float step, float turnSpeed = 6) {
    RigidBody* root = bodies[kRoot];
    const Vec3 v = root->velocity();
    const Vec3 d = Math::Normalized(Vec3(direction.x, 0, direction.z));
    root->SetVelocity(Math::Lerp(v, d * speed + Vec3(0, v.y, 0), 0.8f));
    if (d == Vec3(0)) return;
    ConfigurableJoint* j = joints[kRoot];
    j->SetTargetRotation(
        Math::Slerp(j->targetRotation, glm::inverse(Math::LookRotation(d)), step * turnSpeed));
  }
};

inline Ragdoll MakeRagdoll(const Vec3& feet, int layer = Layers::kBot) {
  Ragdoll r;
  r.character = SceneObject::Create("Character");
  r.character->transform().SetPosition(feet);
  const auto& shapes = Parts();
  std::vector<Collider*> colliders;
  for (int i = 0; i < kBodyPartCount; ++i) {
    const PartShape& s = shapes[i];
    SceneObject* o = SceneObject::Create(std::string(kBodyPartNames[i]), &r.character->transform());
    o->SetLayer(layer);
    o->transform().SetLocalPosition(s.position);
    Collider* c = nullptr;
    if (s.shape == PartShape::kBox) {
      auto* box = o->AddComponent<BoxCollider>();
      box->size = s.size;
      c = box;
    } else if (s.shape == PartShape::kCapsule) {
      auto* cap = o->AddComponent<CapsuleCollider>();
      cap->radius = s.size.x;
      cap->height = s.size.y;
      c = cap;
    } else {
      auto* sphere = o->AddComponent<SphereCollider>();
      sphere->radius = s.size.x;
      c = sphere;
    }
    colliders.push_back(c);
    auto* rb = o->AddComponent<RigidBody>();
    rb->mass = s.mass;
    // The light feet buzz at one internal step; more iterations on their joints calm them.
    if (i == kRightFoot || i == kLeftFoot) rb->solverIterations = 30;
    r.parts[i] = o;
    r.bodies[i] = rb;
  }
  for (int i = 0; i < kBodyPartCount; ++i) {
    const PartShape& s = shapes[i];
    auto* j = r.parts[i]->AddComponent<ConfigurableJoint>();
    j->anchor = s.anchor;
    // At one internal step a fast turn flings the limbs a few centimetres off their joints; projection
    // keeps them within 3 cm.
    j->projectionMode = JointProjectionMode::Position;
    j->projectionDistance = 0.03f;
    if (s.connected >= 0) {
      j->connectedBody = r.bodies[s.connected];
    } else {
      j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Free;
    }
    r.joints[i] = j;
  }
  r.SetDrives(-1);
  // A character's own parts never touch each other.
  Physics::IgnoreCollisionsAmong(colliders);
  r.standingRootHeight = shapes[kRoot].position.y;
  return r;
}

// Twenty characters four units apart on a wide ground box, facing +z.
inline std::vector<Ragdoll> MakeCrowd(int count = 20) {
  SceneObject* ground = SceneObject::Create("Ground");
  ground->SetLayer(Layers::kGround);
  ground->transform().SetPosition(Vec3(0, -0.5f, 0));
  ground->AddComponent<BoxCollider>()->size = Vec3(1000, 1, 1000);
  std::vector<Ragdoll> crowd;
  for (int i = 0; i < count; ++i)
    crowd.push_back(MakeRagdoll(Vec3(4.0f * (i % 5) - 8, 0, 4.0f * (i / 5) - 6)));
  return crowd;
}

// One heading for the whole crowd, so that it keeps its spacing: a new direction every 1.5 s, turning by up
// to 150 degrees, and back towards the middle when the crowd strays far.
class HeadingSchedule {
 public:
  Vec3 Next(const std::vector<Ragdoll>& crowd, float step) {
    time_ += step;
    if (time_ >= 1.5f) {
      time_ = 0;
      state_ = state_ * 1664525u + 1013904223u;
      heading_ += (static_cast<float>(state_ >> 8) / 16777216.0f * 300.0f - 150.0f);
      Vec3 centre(0);
      for (const Ragdoll& r : crowd) centre += r.parts[kRoot]->transform().position();
      centre /= static_cast<float>(crowd.size());
      if (glm::length(Vec3(centre.x, 0, centre.z)) > 150)
        heading_ = std::atan2(-centre.z, -centre.x) * Math::kRad2Deg;
    }
    return Vec3(std::cos(heading_ * Math::kDeg2Rad), 0, std::sin(heading_ * Math::kDeg2Rad));
  }

 private:
  float time_ = 0;
  float heading_ = 90;
  uint32_t state_ = 12345;
};

}  // namespace wobble::physics_test
