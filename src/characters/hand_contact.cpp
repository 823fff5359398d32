/*
 * Joins a hand to what it touches and throws it when the hold ends. OnCollisionEnter starts a hold
 * through Grab; Update watches the reach and the joint and calls Throw when either is gone. LetGo
 * is the other way out: it clears GrabedBody along with the joint, so no throw follows. hasJoint
 * is the hold's state, and it can already be false while a released joint still exists.
 */
#include "characters/hand_contact.hpp"

#include "characters/body_impact.hpp"
#include "characters/contact_hooks.hpp"
#include "characters/velk_controller.hpp"
#include "core/layers.hpp"
#include "core/level_manager.hpp"
#include "platform/input/input.hpp"
#include "platform/physics/joints.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

using namespace contact;

namespace {
constexpr int kHeroSkin = 35;

// Roster entry 0 stands for the player. During a tutorial, or with an empty roster, the stronger
// throw is off.
bool HeroSkinOutsideTutorial() {
  if (TutorialCourse::Current()) return false;
  LevelManager* lm = LevelManager::Instance();
  return lm && !lm->AllPlayersInfo.empty() && lm->AllPlayersInfo[0] &&
         lm->AllPlayersInfo[0]->_SkinId == kHeroSkin;
}
}  // namespace

// The held object's layer decides: a player holding something on the bot layer gets 150 or 300, on
// any other layer 1. A bot holding its own character also gets 1.
float HandContact::ThrowForce(bool playerHand, int heldLayer, bool heldIsThrower, bool heroSkin) {
  if (playerHand && heldLayer == Layers::kBot) return heroSkin ? 300 : 150;
  if (!playerHand && (heldLayer == Layers::kBot || heldLayer == Layers::kPlayer) && !heldIsThrower)
    return 100;
  return 1;
}

void HandContact::Start() {
  rb = GetComponent<RigidBody>();
}

// A bot has one request for both hands, so Left matters only for the player. Any non-zero axis
// value counts, negative ones included.
bool HandContact::ReachHeld() const {
  const VelkController& v = *Velk_Player;
  if (!v.useControls) return v._EnemyGrabTrigger != 0;
  return Input::GetAxisRaw(Left ? v.reachLeft : v.reachRight) != 0;
}

void HandContact::Grab(RigidBody* body) {
  hasJoint = true;
  auto* joint = gameObject()->AddComponent<FixedJoint>();
  // No pull may break the hold by itself; release happens by lowering this value or destroying the
  // joint.
  joint->breakForce = Physics::kInfinity;
  joint->connectedBody = body;
}

void HandContact::LetGo() {
  // Destroyed at once rather than left to the next physics step, because the character may be
  // moved right after this call.
  for (FixedJoint* joint : gameObject()->GetComponents<FixedJoint>()) DestroyImmediate(joint);
  hasJoint = false;
  GrabedBody = nullptr;
  _GrabedPlayerVelk = nullptr;
}

void HandContact::LetGoOf(const VelkController& character) {
  auto belongs = [&character](const RigidBody* body) {
    return body && FindController(body->gameObject()) == &character;
  };
  // Searches all hands, since another character's hand may be the one holding a part of this
  // character.
  for (HandContact* hand : FindObjectsOfType<HandContact>()) {
    // A hand just released keeps its joint until the next physics step: look at the joints too.
    bool holds = hand->Velk_Player.get() == &character || belongs(hand->GrabedBody.get());
    for (const FixedJoint* joint : hand->gameObject()->GetComponents<FixedJoint>())
      holds |= belongs(joint->connectedBody.get());
    if (holds) hand->LetGo();
  }
}

void HandContact::OnCollisionEnter(const Collision& c) {
  VelkController* v = Velk_Player.get();
  SceneObject* other = c.gameObject.get();
  if (!v || !other) return;
  RigidBody* body = other->GetComponent<RigidBody>();
  if (!body) body = c.rigidbody.get();

  if (v->useControls) {
    // The reach is tested at the moment of contact: touching first and reaching afterwards takes
    // hold only on a new contact.
    if (body && other->CompareTag("CanBeGrabbed") &&
        other->layer() != LayerMask::NameToLayer(v->thisPlayerLayer) && !hasJoint && ReachHeld()) {
      GrabedBody = body;
      if (body->gameObject()->layer() == Layers::kBot)
        if (VelkController* held = FindController(body->gameObject())) _GrabedPlayerVelk = held;
      Grab(body);
    }
    return;
  }

  if (body && other->CompareTag("CanBeGrabbed") && !hasJoint && v->_EnemyGrabTrigger != 0) {
    GrabedBody = body;
    const int layer = body->gameObject()->layer();
    if (layer == Layers::kBot || layer == Layers::kPlayer) {
      VelkController* held = FindController(body->gameObject());
      if (held) {
        _GrabedPlayerVelk = held;
        // Equal roots mean the hand touched its own character, which gets no joint.
        if (held->Root.get() != v->Root.get()) Grab(body);
      }
    }
  }
  // A bot's hand bounces off another hand instead of tangling; the player's hand leaves that to the bot's.
  if (HandContact* theirs = other->GetComponent<HandContact>(); theirs && theirs != this) {
    const VelkController* owner = theirs->Velk_Player.get();
    PushApart(*this, rb.get(), *theirs, theirs->rb.get(), owner && !owner->useControls);
  }
}

void HandContact::Update() {
  if (!Velk_Player) return;
  // Clearing hasJoint here keeps the second check from throwing again, and the joint itself may
  // outlive this frame.
  if (hasJoint && !ReachHeld()) {
    if (auto* joint = GetComponent<FixedJoint>()) joint->breakForce = 0;  // the world breaks it next step
    hasJoint = false;
    if (GrabedBody) Throw();
  }
  // Catches a joint that disappeared while the reach was still held; the body is thrown just as on
  // a normal release.
  if (hasJoint && !GetComponent<FixedJoint>()) {
    hasJoint = false;
    if (GrabedBody) Throw();
  }
}

// Needs a non-null GrabedBody, which Update checks. The push points from the hand to the body's
// position.
void HandContact::Throw() {
  VelkController& v = *Velk_Player;
  RigidBody* body = GrabedBody.get();
  const Vec3 d = Math::Normalized(body->position() - transform().position());
  const int layer = body->gameObject()->layer();
  // The held character is looked up from what the hand holds now, not from an earlier grab.
  VelkController* held = FindController(body->gameObject());
  const bool heldIsThrower = held && held->Root.get() == v.Root.get();
  const float force =
      ThrowForce(v.useControls, layer, heldIsThrower, v.useControls && HeroSkinOutsideTutorial());
  // A force of 1 marks everything that is not a valid character throw, so such a body gets a light
  // push and no ragdoll.
  const bool character = held && force > 1;
  if (character) {
    _GrabedPlayerVelk = held;
    if (RigidBody* root = RootBody(*held)) root->AddForce(d * force, ForceMode::Impulse);
    held->ActivateRagdoll();
    held->_GotHit = true;
    // Kept apart from _GrabedPlayerVelk, which LetGo or a new grab can change within the half
    // second before STopHit runs.
    thrown_ = held;
    Invoke(&HandContact::STopHit, 0.5f);
  } else {
    body->AddForce(d * 1.0f, ForceMode::Impulse);
  }
  GrabedBody = nullptr;
  Sound(&v, &SoundManager::Throw);
  Heavy(&v);
}

void HandContact::STopHit() {
  if (thrown_) thrown_->_GotHit = false;
}

WOBBLE_REGISTER_COMPONENT(HandContact, WOBBLE_FIELD(Velk_Player), WOBBLE_FIELD(Left))

}  // namespace wobble
