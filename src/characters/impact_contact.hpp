#pragma once
// A body part that takes obstacle hits and hard impacts, kicks the ball, and sends the character back onto
// the pitch when it runs into a goal.
#include "characters/body_impact.hpp"

namespace wobble {

class Collider;
class VelkController;
struct Collision;

class ImpactContact : public HitContact {
 public:
  Ref<VelkController> Velk_Player;
  bool DoReposition = false;  // a goal reset is pending

  void OnCollisionEnter(const Collision& c) override;
  void OnTriggerEnter(Collider& other) override;

 protected:
  VelkController* HitCharacter() const override { return Velk_Player.get(); }

 private:
  Routine ReSetPos(Ref<Collider> goal);
};

}  // namespace wobble
