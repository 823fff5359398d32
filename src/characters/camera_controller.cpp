#include "characters/camera_controller.hpp"

#include <cmath>

#include "characters/velk_controller.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void CameraController::StartNow() {
  following_ = true;
  if (Target && Target->COMP) look_ = Target->COMP->position();
}

void CameraController::LateUpdate() {
  if (!following_ || !Target || !Target->COMP) return;
  const float blend = 1.0f - std::exp(-FollowSharpness * Time::deltaTime());
  look_ = Math::Lerp(look_, Target->COMP->position(), blend);
  const Vec3 eye = look_ + Vec3(0, Height, -Distance);
  transform().SetPositionAndRotation(eye, Math::LookRotation(look_ + Vec3(0, 1, 0) - eye));
}

WOBBLE_REGISTER_COMPONENT(CameraController, WOBBLE_FIELD(Target), WOBBLE_FIELD(Distance),
                          WOBBLE_FIELD(Height), WOBBLE_FIELD(FollowSharpness), WOBBLE_FIELD(CameraAngle))

}  // namespace wobble
