#pragma once
// The tutorial scene's follow camera: the round camera's twin without a round controller or listener. It
// takes its mount and pitch from its own level descriptor when it first runs and follows from then on.
#include "characters/camera_controller.hpp"

namespace wobble {

class TutorialCameraController : public FollowCamera {
 public:
  Ref<Level> _CurrentLevel;

  void Start() override;
  void LateUpdate() override;
};

}  // namespace wobble
