#pragma once
// A body part that takes hits: knock-out pushes from blocks, pendulums, sweepers and fruit, and parts of two
// characters bouncing apart. Also the small helpers every body contact shares.
#include "platform/audio/audio_clip.hpp"
#include "platform/math/math.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class SoundManager;
class VelkController;
struct Collision;

namespace contact {

// The controller on the object or the nearest of its parents.
VelkController* FindController(const SceneObject* from);
// The first contact point, or fallback when the notice carries none.
Vec3 FirstPoint(const Collision& c, const Vec3& fallback);
bool OnLayer(const SceneObject* o, const char* layerName);
// A pooled effect (1 hit, 2 landing, 4 water) when the scene has the pools.
void Particle(int index, const Vec3& pos);
// One of the sound manager's clips on the character's own source.
void Sound(const VelkController* v, ClipPtr SoundManager::*clip, float volume = 0.6f);
// Vibrations are for the player only.
void Heavy(const VelkController* v);
void Medium(const VelkController* v);
// The knock-out push: a nearly horizontal direction from the contact point to the Root (lowered by e),
// times force, on the Root's body.
void KnockOutPush(VelkController& v, const Vec3& point, float e, float force, ForceMode mode);
// Moves the Root to target, and every part not below the Root by the same offset, so that no joint is
// left stretched across the jump.
void MoveRoot(VelkController& v, const Vec3& target);
// Two touching parts of different characters bounce apart: a velocity change of 50 on each, away from the
// other. Both parts hear of the touch; when the other part's handler pushes too (theyPushToo), only one of
// the two calls pushes, so that each touch is one push (pushed twice, crowds flung each other out of the
// course).
void PushApart(const Component& mine, RigidBody* myBody, const Component& theirs, RigidBody* theirBody,
               bool theyPushToo);
// The Root's rigid body, null when the character has none.
RigidBody* RootBody(const VelkController& v);

}  // namespace contact

// A part that takes obstacle hits: its character counts as hit for 0.5 s after the last one.
class HitContact : public Component {
 public:
  void STopHit();

 protected:
  virtual VelkController* HitCharacter() const = 0;
  // Cancel pending clears, mark the hit for 0.5 s and knock out; with onlyWhenUnhit a character still in
  // the window is not knocked out again (a sweeper that keeps touching).
  void HitWindow(bool onlyWhenUnhit = false);
};

class BodyImpact : public HitContact {
 public:
  Ref<RigidBody> rb;
  Ref<VelkController> _PlayerVelk;

  void Start() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnCollisionStay(const Collision& c) override;

 protected:
  VelkController* HitCharacter() const override { return _PlayerVelk.get(); }
};

}  // namespace wobble
