#pragma once
// The rule every qualification level runs each frame with its own finish line: the player's crossing
// qualifies them, prunes the tournament roster, hands out positions and wins the round.
#include "platform/scene/component.hpp"

namespace wobble {

// Returns true when this call qualified the player.
bool RunPlayerFinishRule(const Transform& finalLine);

// The finish rule on a plain course: what the test level and simple race levels carry.
class QualificationLevel : public Component {
 public:
  Ref<Transform> FinalLine;
  void Update() override;
};

}  // namespace wobble
