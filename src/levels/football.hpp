#pragma once
// The timed two-team match: the blue side (the player's) against the red side.
#include "platform/scene/component.hpp"

namespace wobble {

class FootBall : public Component {
 public:
  int Team1Goals = 0;  // blue
  int Team2Goals = 0;  // red

  static FootBall* Instance() { return instance_.get(); }
  void Awake() override { instance_ = this; }

 private:
  static inline Ref<FootBall> instance_;
};

}  // namespace wobble
