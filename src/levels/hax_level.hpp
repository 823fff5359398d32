#pragma once
// One per hexagon level: the extra solid platforms that only a single round (not a tournament) keeps,
// where twenty characters need the room.
#include <vector>

#include "platform/scene/component.hpp"

namespace wobble {

class HaxLevel : public Component {
 public:
  std::vector<Ref<SceneObject>> ExtraNormalPlatforms;

  static HaxLevel* Instance() { return instance_.get(); }
  void OnEnable() override {
    if (!instance_) instance_ = this;
  }
  void Start() override;

 private:
  static inline Ref<HaxLevel> instance_;
};

}  // namespace wobble
