/*
 * Drives the inherited follow rig from a single level descriptor. Start settles on a camera (the
 * assigned one, then one on the same object, then the main camera) and sets up the rig; LateUpdate
 * then takes one follow step per frame. Without a descriptor neither touches the rig.
 */
#include "characters/tutorial_camera_controller.hpp"

#include "core/level.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void TutorialCameraController::Start() {
  if (!cam) cam = GetComponent<Camera>();
  if (!cam) cam = Camera::main();
  if (!_CurrentLevel) {
    Logger::Info("the tutorial camera has no level descriptor: it stays where it is");
    return;
  }
  SetUpRig(*_CurrentLevel);
}

void TutorialCameraController::LateUpdate() {
  if (_CurrentLevel) FollowStep(*_CurrentLevel, false);
}

WOBBLE_REGISTER_COMPONENT(TutorialCameraController, WOBBLE_FIELD(Cams), WOBBLE_FIELD(TargetPoint),
                          WOBBLE_FIELD(LookPoint), WOBBLE_FIELD(smoothness), WOBBLE_FIELD(cam),
                          WOBBLE_FIELD(currentSwipeValue), WOBBLE_FIELD(currentSwipeValue2),
                          WOBBLE_FIELD(aimHorzAxis), WOBBLE_FIELD(aimVerAxis), WOBBLE_FIELD(_CurrentLevel))

}  // namespace wobble
