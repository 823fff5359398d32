#pragma once
// The hidden-path tile round: its finish line and its tiles (the first ten hold the two path starts).
#include <vector>

#include "platform/scene/component.hpp"

namespace wobble {

class SquareTile;

class TipToeLevel : public Component {
 public:
  Ref<Transform> FinalLine;
  std::vector<Ref<SquareTile>> _AllSquareTiles;

  static TipToeLevel* Instance() { return instance_.get(); }
  void OnEnable() override {
    if (!instance_) instance_ = this;
  }
  void Update() override;

 private:
  static inline Ref<TipToeLevel> instance_;
};

}  // namespace wobble
