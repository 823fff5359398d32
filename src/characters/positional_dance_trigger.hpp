#pragma once
// The dance trigger of a podium character: sets the "Dances" animator's "DanceNumber". The
// results podium drives its stands with it; the menu's podium characters will too.
#include "platform/scene/component.hpp"

namespace wobble {

class Animator;

class PositionalDanceTrigger : public Component {
 public:
  Ref<Animator> CharecterAnim;

  void TriggerDance(int danceIndex);
  // The dance last asked for (0 before any).
  int danceIndex() const { return dance_; }

 private:
  int dance_ = 0;
};

}  // namespace wobble
