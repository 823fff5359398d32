/*
 * Log drives itself on every physics step, while CarriedDown acts only on contacts; either
 * destroys its whole object at a death collider.
 */
#include "levels/rolling.hpp"

#include "levels/thrown.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {

void Log::Awake() {
  rb = GetComponent<RigidBody>();
}

void Log::FixedUpdate() {
  if (!rb) return;
  rb->AddTorque(transform().right() * -100.0f, ForceMode::Force);
  const FruitChute* chute = FruitChute::Instance();
  // Only the push depends on the chute and on z speed below 30; the torque above goes on
  // regardless.
  if (rb->velocity().z < 30 && chute && chute->LogForceDirectionTrans)
    rb->AddForce(chute->LogForceDirectionTrans->forward() * 200.0f, ForceMode::Force);
}

void Log::OnCollisionEnter(const Collision& c) {
  if (Touches(c, "DeathCollider")) Destroy(gameObject());
}

void CarriedDown::Awake() {
  rb = GetComponent<RigidBody>();
}

void CarriedDown::OnCollisionEnter(const Collision& c) {
  if (Touches(c, "DeathCollider")) Destroy(gameObject());
}

void CarriedDown::OnCollisionStay(const Collision& c) {
  if (!rb || !Touches(c, carrierTag_)) return;
  const Vec3 v = rb->velocity();
  // Clearing z first stops the pushes adding up over a long contact: a body of mass 100 given 300
  // leaves each one at -3.
  rb->SetVelocity(Vec3(v.x, v.y, 0));
  rb->AddForce(Vec3(0, 0, -push_), ForceMode::Impulse);
}

WOBBLE_REGISTER_COMPONENT(Log)
WOBBLE_REGISTER_COMPONENT(Ball)
WOBBLE_REGISTER_COMPONENT(Fruit)

}  // namespace wobble
