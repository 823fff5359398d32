#include "levels/auto_destroy.hpp"

#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {

void AutoDestroy::OnEnable() {
  Destroy(gameObject(), 2.0f);
}

WOBBLE_REGISTER_COMPONENT(AutoDestroy)

}  // namespace wobble
