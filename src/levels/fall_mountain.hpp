#pragma once
// The mountain race: its finish line, which bots head straight for once they pass the last slope.
#include "characters/contact_hooks.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class FallMountain : public Component,
                     public SceneSingleton<FallMountain, InstancePolicy::FirstWins>,
                     public CourseFinish {
 public:
  Ref<Transform> FinalLine;

  void OnEnable() override;
  Transform* FinishLine() const override { return FinalLine.get(); }
  void Update() override;
};

}  // namespace wobble
