#include "characters/player_collisions.hpp"

#include "platform/physics/physics.hpp"
#include "platform/runtime/log.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void PlayerCollisions::OnCollisionEnter(const Collision& c) {
  if (c.gameObject && c.gameObject->CompareTag("Hax")) Log::Info("Hax");
}

WOBBLE_REGISTER_COMPONENT(PlayerCollisions)

}  // namespace wobble
