/*
 * Feet add to Speed between physics steps, FixedUpdate spends the sum, and LateUpdate limits the
 * resulting tilt.
 */
#include "levels/seesaw_platform.hpp"

#include <algorithm>

#include "characters/feet_contact.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void SeeSawPlatform::Start() {
  _rb = GetComponent<RigidBody>();
}

void SeeSawPlatform::FixedUpdate() {
  if (_rb) _rb->AddTorque(transform().up() * Speed, ForceMode::Force);
  // Cleared even without a body, so that no step applies torque twice.
  Speed = 0;
}

// Platforms are authored at 270 degrees about x, so 230..290 is 20 degrees either way.
void SeeSawPlatform::FootResting(const Vec3& foot) {
  const float px = transform().position().x;
  if (foot.x != px) ApplyTorque(FeetContact::SeeSawTorque(foot.x, px));
}

void SeeSawPlatform::LateUpdate() {
  Vec3 e = transform().localEulerAngles();
  const float clamped = std::clamp(e.x, 230.0f, 290.0f);
  // Within the limits the rotation is left untouched; at 300 it would be set back to 290.
  if (clamped == e.x) return;
  e.x = clamped;
  transform().SetLocalEulerAngles(e);
}

WOBBLE_REGISTER_COMPONENT(SeeSawPlatform, WOBBLE_FIELD(Speed))

}  // namespace wobble
