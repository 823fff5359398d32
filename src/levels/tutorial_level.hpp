#pragma once
// The tutorial scene's controller: its steps, its level descriptor (which decides respawns) and the points
// a fallen player respawns at.
#include <vector>

#include "platform/scene/component.hpp"

namespace wobble {

class Level;

class TutorialLevel : public Component {
 public:
  int _StepIndex = 0;
  int _TargetDroped = 0;  // dummies dropped into a death collider
  Ref<Level> _CurrentLevel;
  std::vector<Ref<Transform>> SpawnPoints;

  static TutorialLevel* Instance() { return instance_.get(); }

  void OnEnable() override {
    if (!instance_) instance_ = this;
  }

 private:
  static inline Ref<TutorialLevel> instance_;
};

}  // namespace wobble
