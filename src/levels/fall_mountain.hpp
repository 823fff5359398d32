#pragma once
// The mountain race: its finish line, which bots head straight for once they pass the last slope.
#include "platform/scene/component.hpp"

namespace wobble {

class FallMountain : public Component {
 public:
  Ref<Transform> FinalLine;

  static FallMountain* Instance() { return instance_.get(); }
  void OnEnable() override {
    if (!instance_) instance_ = this;
  }
  void Update() override;

 private:
  static inline Ref<FallMountain> instance_;
};

}  // namespace wobble
