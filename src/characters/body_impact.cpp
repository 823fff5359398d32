#include "characters/body_impact.hpp"

#include <vector>

#include "characters/contact_hooks.hpp"
#include "characters/hand_contact.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "platform/physics/layers.hpp"
#include "platform/physics/physics.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace contact {

VelkController* FindController(const SceneObject* from) {
  return from ? from->GetComponentInParent<VelkController>() : nullptr;
}

Vec3 FirstPoint(const Collision& c, const Vec3& fallback) {
  return c.contactCount > 0 ? c.contacts[0].point : fallback;
}

bool OnLayer(const SceneObject* o, const char* layerName) {
  return o && o->layer() == LayerMask::NameToLayer(layerName);
}

void Particle(int index, const Vec3& pos) {
  if (ContactEffects* effects = ContactEffects::Current()) effects->SpawnParticle(index, pos);
}

void Sound(const VelkController* v, ClipPtr SoundManager::*clip, float volume) {
  SoundManager* s = SoundManager::Instance();
  if (s && v) s->PlayFX(v->SoundSource.get(), s->*clip, volume);
}

void Heavy(const VelkController* v) {
  if (v && v->useControls) HeavyVibration();
}

void Medium(const VelkController* v) {
  if (v && v->useControls)
    if (HapticsManager* h = HapticsManager::instance()) h->DoHaptics_Medium();
}

RigidBody* RootBody(const VelkController& v) {
  return v.Root ? v.Root->GetComponent<RigidBody>() : nullptr;
}

void MoveRoot(VelkController& v, const Vec3& target) {
  if (!v.Root) return;
  // A grab across the jump would yank both characters at once and fling them out of the course.
  HandContact::LetGoOf(v);
  Transform& root = v.Root->transform();
  const Vec3 offset = target - root.position();
  root.SetPosition(target);
  // A part below the Root or below another part moves with it already.
  auto carried = [&](const Transform& t) {
    if (t.IsChildOf(&root)) return true;
    for (const auto& q : v.Velk_Parts)
      if (q && &q->transform() != &t && t.IsChildOf(&q->transform())) return true;
    return false;
  };
  std::vector<Transform*> loose;
  for (const auto& part : v.Velk_Parts)
    if (part && !carried(part->transform())) loose.push_back(&part->transform());
  for (Transform* t : loose) t->SetPosition(t->position() + offset);
}

void KnockOutPush(VelkController& v, const Vec3& point, float e, float force, ForceMode mode) {
  RigidBody* body = RootBody(v);
  if (!body) return;
  const Vec3 root = v.Root->transform().position();
  const Vec3 d = Math::Normalized(root - Vec3(point.x, root.y - e, point.z));
  body->AddForce(d * force, mode);
}

namespace {
bool Holds(const VelkController& holder, const VelkController& held) {
  for (const auto& part : holder.Velk_Parts) {
    const HandContact* hand = part ? part->GetComponent<HandContact>() : nullptr;
    const RigidBody* body = hand && hand->hasJoint ? hand->GrabedBody.get() : nullptr;
    if (body && FindController(body->gameObject()) == &held) return true;
  }
  return false;
}
}  // namespace

void PushApart(const Component& mine, RigidBody* myBody, const Component& theirs, RigidBody* theirBody,
               bool theyPushToo) {
  // The older of the two gives the push. The push is the same either way, but not the order in which it adds
  // to what else pushes the bodies this step, and addresses would make a seeded round come out differently
  // from run to run.
  if (theyPushToo && mine.CreationOrder() > theirs.CreationOrder()) return;
  // A held character and its holder are not bounced apart: the hold pulls them back together, and every
  // touch of the tumbling pair would add speed until both are flung out of the course.
  const VelkController* me = FindController(mine.gameObject());
  const VelkController* them = FindController(theirs.gameObject());
  if (me && them && (Holds(*me, *them) || Holds(*them, *me))) return;
  const Vec3 d = Math::Normalized(mine.transform().position() - theirs.transform().position());
  if (myBody) myBody->AddForce(d * 50.0f, ForceMode::VelocityChange);
  if (theirBody) theirBody->AddForce(-d * 50.0f, ForceMode::VelocityChange);
}

}  // namespace contact

using namespace contact;

void BodyImpact::Start() {
  rb = GetComponent<RigidBody>();
  _PlayerVelk = FindController(gameObject());
  if (!_PlayerVelk) Logger::Warning("BodyImpact on '" + gameObject()->name() + "' has no character above it");
}

void HitContact::STopHit() {
  if (VelkController* v = HitCharacter()) v->_GotHit = false;
}

void HitContact::HitWindow(bool onlyWhenUnhit) {
  VelkController* v = HitCharacter();
  if (!v) return;
  const bool knockOut = !onlyWhenUnhit || !v->_GotHit;
  CancelInvoke();
  v->_GotHit = true;
  Invoke(&HitContact::STopHit, 0.5f);
  if (knockOut) v->ActivateRagdoll();
}

void BodyImpact::OnCollisionEnter(const Collision& c) {
  if (!_PlayerVelk) _PlayerVelk = FindController(gameObject());
  VelkController* v = _PlayerVelk.get();
  SceneObject* other = c.gameObject.get();
  if (!v || !other) return;
  const Vec3 p = FirstPoint(c, transform().position());

  if (OnLayer(other, "Ground")) {
    Particle(ContactEffects::kHit, p);
    Sound(v, &SoundManager::SlowHit);
    Medium(v);
  }
  if (other->layer() == Layers::kDullHit) Sound(v, &SoundManager::SlowHit);
  if (OnLayer(other, "PartyBlocks")) {
    Particle(ContactEffects::kHit, p);
    KnockOutPush(*v, p, 0, 50, ForceMode::VelocityChange);
    HitWindow();
    Sound(v, &SoundManager::SlowHit);
    Heavy(v);
  }
  if (OnLayer(other, "Pandulum")) {
    HitWindow();
    Particle(ContactEffects::kHit, p);
    KnockOutPush(*v, p, 0.005f, 150, ForceMode::VelocityChange);
    Sound(v, &SoundManager::FastHit);
    Heavy(v);
  }
  // Parts of two characters bounce apart rather than sinking into each other.
  if (BodyImpact* theirs = other->GetComponent<BodyImpact>(); theirs && theirs != this)
    PushApart(*this, rb.get(), *theirs, other->GetComponent<RigidBody>(), true);
  if (other->CompareTag("Rotator")) {
    Sound(v, &SoundManager::FastHit);
    HitWindow();
    KnockOutPush(*v, p, 0, 50, ForceMode::VelocityChange);
    Particle(ContactEffects::kHit, p);
    Heavy(v);
  }
  if (other->CompareTag("Fruit")) {
    Sound(v, &SoundManager::SlowHit);
    HitWindow();
    KnockOutPush(*v, p, 0, 100, ForceMode::Impulse);
    Particle(ContactEffects::kHit, p);
    Heavy(v);
  }
}

// A sweeper that keeps touching a character keeps pushing it and keeps it in the hit window, but knocks it
// out only once and pushes it once per step.
void BodyImpact::OnCollisionStay(const Collision& c) {
  SceneObject* other = c.gameObject.get();
  if (!other || !other->CompareTag("Rotator")) return;
  if (!_PlayerVelk) _PlayerVelk = FindController(gameObject());
  VelkController* v = _PlayerVelk.get();
  if (!v) return;
  const Vec3 p = FirstPoint(c, transform().position());
  Sound(v, &SoundManager::FastHit);
  HitWindow(true);
  // Every part touching the sweeper reports the contact; the character takes one push per step, or a body
  // pinned on the arm gathers a part's push per part and flies out of the world.
  RigidBody* body = v->sweeperPushStep == Time::fixedStepCount() ? nullptr : RootBody(*v);
  if (body) {
    v->sweeperPushStep = Time::fixedStepCount();
    const Vec3 root = v->Root->transform().position();
    const Vec3 d = Math::Normalized(root - Vec3(p.x, root.y, p.z));
    body->AddForce(Vec3(1.5f * d.x, d.y, 1.5f * d.z) * 50.0f, ForceMode::VelocityChange);
  }
  Particle(ContactEffects::kHit, p);
  Heavy(v);
}

WOBBLE_REGISTER_COMPONENT(BodyImpact)

}  // namespace wobble
