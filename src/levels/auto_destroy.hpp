#pragma once
// Clean-up of spent objects: effects and thrown things remove themselves.
#include "platform/scene/component.hpp"

namespace wobble {

// Destroys its own object 2 s after it is enabled.
class AutoDestroy : public Component {
 public:
  void OnEnable() override;
};

// Destroys its own object once the target has fallen below -20.
class HeightDestroy : public Component {
 public:
  Ref<Transform> target;
  void Update() override;
};

// Pooled effects switch themselves off 2 s after they are shown, which returns them to their pool.
class ParticleAutoDis : public Component {
 public:
  void OnEnable() override;
  void Dis();
};

}  // namespace wobble
