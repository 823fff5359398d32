#pragma once
// A goal net of the football round: a trigger volume tagged "BlueGoal" or "RedGoal". A character that runs
// into it is put back on the pitch at its reset point.
#include "characters/contact_hooks.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class FootBallNet : public Component, public GoalNet {
 public:
  Ref<Transform> CharecterResetPoint;

  Transform* CharacterResetPoint() const override { return CharecterResetPoint.get(); }
};

}  // namespace wobble
