#pragma once
// The tutorial scene's controller: its steps, its level descriptor (which decides respawns) and the points
// a fallen player respawns at.
#include <vector>

#include "characters/contact_hooks.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class Level;

class TutorialLevel : public Component,
                      public SceneSingleton<TutorialLevel, InstancePolicy::FirstWins>,
                      public TutorialCourse {
 public:
  int _StepIndex = 0;
  int _TargetDroped = 0;  // dummies dropped into a death collider
  Ref<Level> _CurrentLevel;
  std::vector<Ref<Transform>> SpawnPoints;

  void OnEnable() override;

  // Respawns follow the level descriptor's rule: steps 1 and 2 come back at spawn point 0, later steps at
  // spawn point 1, the first step at the start.
  bool ResetsPlayer() const override;
  Vec3 RespawnPoint(const Vec3& start) const override;
  void TargetDropped() override { _TargetDroped += 1; }
};

}  // namespace wobble
