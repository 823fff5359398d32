#pragma once
// A goal net of the football round: a trigger volume tagged "BlueGoal" or "RedGoal". A ball that enters it
// scores for the other side; a character that runs into it is put back on the pitch at its reset point.
#include "characters/contact_hooks.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class FootBallNet : public Component, public GoalNet {
 public:
  Ref<Transform> CharecterResetPoint;

  void OnTriggerEnter(Collider& other) override;

  Transform* CharacterResetPoint() const override { return CharecterResetPoint.get(); }
};

}  // namespace wobble
