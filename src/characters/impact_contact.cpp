/*
 * Answers a body part's contacts with knock-out pushes, ball kicks and goal resets. The checks in
 * OnCollisionEnter are independent, so one contact can trigger several of them. A goal trigger
 * starts a delayed move, and DoReposition blocks further ones until it is over.
 */
#include "characters/impact_contact.hpp"

#include "characters/contact_hooks.hpp"
#include "characters/velk_controller.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene/fields.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

using namespace contact;

void ImpactContact::OnCollisionEnter(const Collision& c) {
  VelkController* v = Velk_Player.get();
  SceneObject* other = c.gameObject.get();
  if (!v || !other) return;
  const Vec3 p = FirstPoint(c, transform().position());

  if (OnLayer(other, "Ground") || OnLayer(other, "PartyBlocks")) {
    Particle(ContactEffects::kHit, p);
    Sound(v, &SoundManager::SlowHit);
    Medium(v);
  }
  if (OnLayer(other, "Pandulum")) {
    Sound(v, &SoundManager::FastHit);
    HitWindow();
    Particle(ContactEffects::kHit, p);
    KnockOutPush(*v, p, 0.005f, 150, ForceMode::VelocityChange);
    Heavy(v);
  }
  // Works on closing speed alone, whatever was hit, and only for characters that allow it.
  if (v->canBeKnockoutByImpact && Math::Magnitude(c.relativeVelocity) > v->requiredForceToBeKO)
    v->ActivateRagdoll();
  if (other->CompareTag("FootBall")) {
    Medium(v);
    if (RigidBody* ball = other->GetComponent<RigidBody>()) {
      // Stopping the ball first makes each kick equally strong, however fast the ball came in.
      ball->SetVelocity(Vec3(0));
      // With a level forward direction this gives 15 forward and 7.5 up.
      ball->AddForce((transform().forward() + Vec3(0, 0.5f, 0)) * 15.0f, ForceMode::VelocityChange);
    }
    if (BotHearing* bot = BotHearing::Of(*v)) bot->BallKicked();
    Particle(ContactEffects::kHit, p);
    Sound(v, &SoundManager::BallHit, 1);
    Medium(v);
  }
  if (other->CompareTag("Fruit")) {
    Medium(v);
    HitWindow();
    KnockOutPush(*v, p, 0, 100, ForceMode::Impulse);
    Particle(ContactEffects::kHit, p);
    Sound(v, &SoundManager::BallHit);
    Heavy(v);
  }
  if (other->CompareTag("Rotator")) {
    Medium(v);
    HitWindow();
    KnockOutPush(*v, p, 0, 50, ForceMode::VelocityChange);
    Particle(ContactEffects::kHit, p);
    Sound(v, &SoundManager::FastHit);
    Heavy(v);
  }
  if (other->CompareTag("Platform")) {
    Medium(v);
    if (BotHearing* bot = BotHearing::Of(*v)) bot->PitchEdgeTouched();
  }
}

void ImpactContact::OnTriggerEnter(Collider& other) {
  // Without the flag, each further goal contact during the wait would start another reset.
  if (DoReposition || !(other.CompareTag("BlueGoal") || other.CompareTag("RedGoal"))) return;
  DoReposition = true;
  StartCoroutine(ReSetPos(&other));
  Heavy(Velk_Player.get());
}

Routine ImpactContact::ReSetPos(Ref<Collider> goal) {
  co_await WaitForSeconds(2);
  // The goal is looked up again after the two seconds, as it may be gone by then.
  const GoalNet* net = goal ? goal->GetComponent<GoalNet>() : nullptr;
  const Transform* point = net ? net->CharacterResetPoint() : nullptr;
  // The root goes 10 below the reset point, so that point must be placed with this offset in mind.
  if (point && Velk_Player) MoveRoot(*Velk_Player, point->position() - Vec3(0, 10, 0));
  // Cleared even when no move took place, or this part would ignore goals from then on.
  DoReposition = false;
}

WOBBLE_REGISTER_COMPONENT(ImpactContact, WOBBLE_FIELD(Velk_Player))

}  // namespace wobble
