#include "bots/enemy_controller.hpp"

#include "platform/scene/fields.hpp"

namespace wobble {

WOBBLE_REGISTER_COMPONENT(EnemyController, WOBBLE_FIELD(_MovementType))

}  // namespace wobble
