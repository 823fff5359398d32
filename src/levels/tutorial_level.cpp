#include "levels/tutorial_level.hpp"

#include "core/level.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

WOBBLE_REGISTER_COMPONENT(TutorialLevel, WOBBLE_FIELD(_StepIndex), WOBBLE_FIELD(_TargetDroped),
                          WOBBLE_FIELD(_CurrentLevel), WOBBLE_FIELD(SpawnPoints))

}  // namespace wobble
