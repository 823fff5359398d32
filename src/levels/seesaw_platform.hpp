#pragma once
// A tilting see-saw platform: the feet standing on it add torque during a physics step, the next step
// applies the sum about the platform's up axis, and the tilt is kept within 20 degrees of level.
#include "characters/contact_hooks.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class RigidBody;

class SeeSawPlatform : public Component, public FootSurface {
 public:
  float Speed = 0;  // torque gathered since the last physics step

  void Start() override;
  void FixedUpdate() override;
  void LateUpdate() override;

  void ApplyTorque(float force) { Speed += force; }
  // A foot off the middle tips the platform towards its side.
  void FootResting(const Vec3& foot) override;

 private:
  Ref<RigidBody> _rb;
};

}  // namespace wobble
