#include "characters/velk_controller.hpp"

#include "platform/audio/audio.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void VelkController::Awake() {
  if (COMP) StartPosition = COMP->position();
}

// The centre-of-mass point follows the body's parts; with no parts it stays where the body put it.
void VelkController::Update() {
  if (!COMP || Velk_Parts.empty()) return;
  Vec3 sum(0);
  int n = 0;
  for (const auto& part : Velk_Parts)
    if (part) {
      sum += part->transform().position();
      ++n;
    }
  if (n > 0) COMP->SetPosition(sum / static_cast<float>(n));
}

WOBBLE_REGISTER_COMPONENT(VelkController, WOBBLE_FIELD(useControls), WOBBLE_FIELD(moveSpeed),
                          WOBBLE_FIELD(jumpForce), WOBBLE_FIELD(StepDuration),
                          WOBBLE_FIELD(_isMovingJumpAllowed), WOBBLE_FIELD(COMP), WOBBLE_FIELD(Velk_Parts),
                          WOBBLE_FIELD(SoundSource))

}  // namespace wobble
