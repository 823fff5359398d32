#pragma once
// The follow camera: watches the player from behind and above, easing after its centre of mass.
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class VelkController;

class CameraController : public Component {
 public:
  Ref<VelkController> Target;
  float Distance = 9;
  float Height = 5;
  float FollowSharpness = 6;  // per second
  float CameraAngle = 27;     // pitch, degrees

  // Starts following from where the target is now.
  void StartNow();
  void LateUpdate() override;

 private:
  bool following_ = false;
  Vec3 look_{0};
};

}  // namespace wobble
