#pragma once
// Queries and settings of the physics world, and what contact notices carry. The world itself lives
// behind the components (RigidBody, colliders, joints) and steps once per fixed step.
#include <limits>
#include <optional>
#include <vector>

#include "platform/math/math.hpp"
#include "platform/physics/layers.hpp"
#include "platform/runtime/object.hpp"

namespace wobble {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

// One point of a contact, as seen from the object that gets the notice.
struct ContactPoint {
  Vec3 point{0};
  Vec3 normal{0};        // unit, from the other collider towards this one
  float separation = 0;  // negative when the two overlap
  Ref<Collider> thisCollider;
  Ref<Collider> otherCollider;
};

// What OnCollisionEnter/Stay/Exit receive: the other side of the pair and the contact of this step.
struct Collision {
  static constexpr int kMaxContacts = 4;

  Ref<Collider> collider;  // the other collider (null once it is destroyed)
  Ref<SceneObject> gameObject;
  Ref<Transform> transform;
  Ref<RigidBody> rigidbody;  // the other collider's body, null for a static collider
  // Velocity of the other body minus this one, taken before the step that made the contact; its length
  // is the impact speed.
  Vec3 relativeVelocity{0};
  Vec3 impulse{0};  // total impulse the contact put on this side during the step
  int contactCount = 0;
  ContactPoint contacts[kMaxContacts];

  const ContactPoint& GetContact(int index) const { return contacts[index]; }
};

struct RaycastHit {
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  Ref<Collider> collider;
  Ref<SceneObject> gameObject;  // the collider's object
  Ref<RigidBody> rigidbody;     // the collider's body, if any
  Ref<Transform> transform;     // the body's transform when there is a body, else the collider's
};

enum class QueryTriggerInteraction { UseGlobal = 0, Ignore = 1, Collide = 2 };

namespace Physics {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The closest hit along the ray within maxDistance (infinity for no limit) on the masked layers. A
// collider that contains the origin is not reported; mesh colliders are hit from their front side only.
std::optional<RaycastHit> Raycast(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                  int layerMask = kDefaultRaycastLayers,
                                  QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance = kInfinity,
             int layerMask = kDefaultRaycastLayers,
             QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// The closest hit whose surface normal acceptNormal takes (a plain function, so the ray allocates nothing).
bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance, int layerMask,
             QueryTriggerInteraction triggers, bool (*acceptNormal)(const Vec3& normal));
// Every hit along the ray, nearest first, one per collider.
std::vector<RaycastHit> RaycastAll(const Vec3& origin, const Vec3& direction, float maxDistance = kInfinity,
                                   int layerMask = kDefaultRaycastLayers,
                                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

// Whether a sphere overlaps a collider on the masked layers (a touching surface does not count).
bool CheckSphere(const Vec3& center, float radius, int layerMask = kDefaultRaycastLayers,
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// The shortest move that takes the sphere out of the collider it overlaps deepest; zero when it overlaps
// none. It may then overlap another: ask again from there.
Vec3 SpherePushOut(const Vec3& center, float radius, int layerMask = kDefaultRaycastLayers,
                   QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
// The first collider a sphere meets moving from origin along direction within the finite maxDistance:
// distance is how far the centre went, point and normal are those of the contact. As with rays, the
// colliders it overlaps at the start are not reported.
std::optional<RaycastHit> SphereCast(const Vec3& origin, float radius, const Vec3& direction,
                                     float maxDistance, int layerMask = kDefaultRaycastLayers,
                                     QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

Vec3 gravity();
void SetGravity(const Vec3& g);
// Whether rays hit triggers when they do not say (true by default).
bool queriesHitTriggers();
void SetQueriesHitTriggers(bool hit);

// Two colliders that never touch each other (the pair of bodies, for colliders on rigid bodies).
void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
bool GetIgnoreCollision(const Collider& a, const Collider& b);
// IgnoreCollision for every pair among these colliders (a ragdoll's own parts), cheaper for the physics
// to keep than the pairs one by one; IgnoreCollision(a, b, false) still parts any single pair.
void IgnoreCollisionsAmong(const std::vector<Collider*>& colliders);
// How many collider pairs are ignored now (a collider that goes takes its pairs along).
size_t IgnoredCollisionPairCount();

// Internal steps of the solver per fixed step (1 unless changed), and solver iterations per internal
// step. The game's fixed-step routines and notices run once per fixed step whatever these are.
int substeps();
void SetSubsteps(int n);
int defaultSolverIterations();
void SetDefaultSolverIterations(int n);

// Applies pending changes (new or changed colliders, bodies and joints) now rather than at the next step.
void SyncTransforms();

}  // namespace Physics
}  // namespace wobble
