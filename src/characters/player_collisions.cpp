/*
 * Logs one line when a collision begins with an object tagged "Hax", and does nothing else on
 * contact.
 */
#include "characters/player_collisions.hpp"

#include "platform/physics/physics.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void PlayerCollisions::OnCollisionEnter(const Collision& c) {
  if (c.gameObject && c.gameObject->CompareTag("Hax")) Logger::Info("Hax");
}

WOBBLE_REGISTER_COMPONENT(PlayerCollisions)

}  // namespace wobble
