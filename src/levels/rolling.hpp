#pragma once
// Rolling hazards: the fruit chute's logs and the mountain's balls.
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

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

// Driven down the course toward -z while it touches the ground; gone at a death collider.
class Ball : public Component {
 public:
  void Awake() override;
  void OnCollisionEnter(const Collision& c) override;
  void OnCollisionStay(const Collision& c) override;

 private:
  Ref<RigidBody> rb;
};

// The fruit chute round: where logs are pushed.
class FruitChute : public Component, public SceneSingleton<FruitChute, InstancePolicy::LastWins> {
 public:
  Ref<Transform> LogForceDirectionTrans;
  void OnEnable() override { ClaimSceneInstance(this); }
};

}  // namespace wobble
