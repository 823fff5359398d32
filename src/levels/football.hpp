#pragma once
// The timed two-team match: the blue side (the player's) against the red side.
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class FootBall : public Component, public SceneSingleton<FootBall, InstancePolicy::LastWins> {
 public:
  int Team1Goals = 0;  // blue
  int Team2Goals = 0;  // red

  void OnEnable() override { ClaimSceneInstance(this); }
};

}  // namespace wobble
