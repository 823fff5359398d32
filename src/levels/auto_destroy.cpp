/*
 * Removes or hides objects without outside help, either by a timer started on enabling or by a
 * height check each frame.
 */
#include "levels/auto_destroy.hpp"

#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {

void AutoDestroy::OnEnable() {
  Destroy(gameObject(), 2.0f);
}

void HeightDestroy::Update() {
  // An unset target destroys nothing, and a height of exactly -20 still counts as alive.
  if (target && target->position().y < -20) Destroy(gameObject());
}

void ParticleAutoDis::OnEnable() {
  Invoke(&ParticleAutoDis::Dis, 2.0f);
}

void ParticleAutoDis::Dis() {
  gameObject()->SetActive(false);
}

WOBBLE_REGISTER_COMPONENT(AutoDestroy)
WOBBLE_REGISTER_COMPONENT(HeightDestroy, WOBBLE_FIELD(target))
WOBBLE_REGISTER_COMPONENT(ParticleAutoDis)

}  // namespace wobble
