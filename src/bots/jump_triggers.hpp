#pragma once
// A trigger volume on a course that guides bots: it steers them toward a point (or straight along the
// course), keeps them off the wrong side of that point while they are inside, and raises jumps where the
// course needs one. Only bot colliders tagged "Enemy" count; their steering sits two levels above.
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class Collider;
class EnemyController;

class JumpTriggers : public Component {
 public:
  bool IsDirectionalOnly = false;
  bool IsJumpDirectional = false;
  Ref<Transform> _target;
  bool isStraightForward = false;
  // Which side of _target is wrong: 0 behind it in z (steering-only volumes), 1 left of it in x,
  // 2 beyond it in z, 3 right of it in x.
  int directionIndex = 0;

  void OnTriggerEnter(Collider& other) override;
  void OnTriggerStay(Collider& other) override;
  void OnTriggerExit(Collider& other) override;

  // The steering of the bot whose collider this is, when it has a body; null otherwise.
  static EnemyController* BotOf(Collider& other);
  bool IsPlainJump() const { return !IsDirectionalOnly && !IsJumpDirectional; }
  bool OnWrongSide(const Vec3& comp) const;

 private:
  // Horizontal direction from the bot's centre of mass to the target; keeps the bot's direction when the
  // volume has no target.
  void SteerTowardTarget(EnemyController& bot);
  void SteerForwardOrToTarget(EnemyController& bot);
  Routine JumpAfterDelay(Ref<EnemyController> bot);

  bool targetMissingLogged_ = false;
};

}  // namespace wobble
