#pragma once
// A grabbing hand: holds what it touches with a fixed joint while its reach is held, and throws it away from
// the hand on release. The player's hands take anything grabbable but the player; a bot's hands hold only
// other upright characters, and two bots' hands bounce apart.
#include "platform/scene/component.hpp"

namespace wobble {

class RigidBody;
class VelkController;
struct Collision;

class HandContact : public Component {
 public:
  Ref<VelkController> Velk_Player;
  bool Left = false;
  bool hasJoint = false;  // holding something right now
  Ref<RigidBody> rb;
  Ref<RigidBody> GrabedBody;
  Ref<VelkController> _GrabedPlayerVelk;

  // Impulse of a throw: 300 or 150 (the hero skin throws harder) for the player throwing an upright bot,
  // 100 for a bot throwing another upright character, 1 for anything else.
  static float ThrowForce(bool playerHand, int heldLayer, bool heldIsThrower, bool heroSkin);

  void Start() override;
  void Update() override;
  void OnCollisionEnter(const Collision& c) override;
  void STopHit();
  // Every hand of the character, and every hand holding one of its parts, lets go at once and without a
  // throw: a character put somewhere else must not drag a held character along, nor be dragged back.
  static void LetGoOf(const VelkController& character);

 private:
  bool ReachHeld() const;  // the grab input of this hand's side (the bot's grab request for bots)
  void Grab(RigidBody* body);
  void Throw();
  void LetGo();
  Ref<VelkController> thrown_;  // the character whose hit window this hand's STopHit ends
};

}  // namespace wobble
