/*
 * Keeps each enabled light in the registry's list, from which main() takes the front entry, and
 * registers the component's editable values as fields.
 */
#include "platform/render/light.hpp"

#include "platform/render/render_frame.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

// Returns null when no light is enabled, so callers must check.
Light* Light::main() {
  const auto& lights = RenderRegistry::Lights();
  return lights.empty() ? nullptr : lights.front();
}

void Light::OnEnable() {
  RenderRegistry::EnsureSystems();
  RenderRegistry::Add(RenderRegistry::Lights(), this);
}

void Light::OnDisable() {
  RenderRegistry::Remove(RenderRegistry::Lights(), this);
}

WOBBLE_REGISTER_COMPONENT(Light, WOBBLE_FIELD(color), WOBBLE_FIELD(intensity), WOBBLE_FIELD(ambientColor),
                          WOBBLE_FIELD(shadows), WOBBLE_FIELD(shadowStrength));

}  // namespace wobble
