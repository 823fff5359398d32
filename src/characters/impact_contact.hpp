#pragma once
// A body part that takes obstacle hits and hard impacts, kicks the ball, and sends the character back onto
// the pitch when it runs into a goal.
#include "platform/scene/component.hpp"

namespace wobble {

class Collider;
class VelkController;
struct Collision;

class ImpactContact : public Component {
 public:
  Ref<VelkController> Velk_Player;
  bool DoReposition = false;  // a goal reset is pending

  void OnCollisionEnter(const Collision& c) override;
  void OnTriggerEnter(Collider& other) override;
  void STopHit();

 private:
  void HitWindow();
  Routine ReSetPos(Ref<Collider> goal);
};

}  // namespace wobble
