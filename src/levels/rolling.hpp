#pragma once
// Rolling hazards: the fruit chute's logs and fruit, the mountain's and the dizzy heights' balls.
#include "levels/fruit_chute.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class RigidBody;

// Rolls down the chute, pushed along the chute's log direction; gone when it reaches a death collider.
class Log : public Component {
 public:
  void Awake() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& c) override;

 private:
  Ref<RigidBody> rb;
};

// A thrown body carried down the course: while it touches a surface with the carrier tag its speed along z
// is replaced by one push toward -z; gone at a death collider.
class CarriedDown : public Component {
 public:
  void Awake() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnCollisionStay(const Collision& c) override;

 protected:
  CarriedDown(const char* carrierTag, float push) : carrierTag_(carrierTag), push_(push) {}

 private:
  Ref<RigidBody> rb;
  const char* carrierTag_;
  float push_;
};

// The mountain's and the dizzy heights' balls, driven down the course while they touch the ground.
class Ball : public CarriedDown {
 public:
  Ball() : CarriedDown("Ground", 300) {}
};

// The fruit chute's fruit, carried back down the chute by its sliding floor.
class Fruit : public CarriedDown {
 public:
  Fruit() : CarriedDown("SlidingBack", 15) {}
};

}  // namespace wobble
