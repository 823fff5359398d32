#pragma once
// One per hexagon level: the extra solid platforms that only a single round (not a tournament) keeps,
// where twenty characters need the room.
#include <vector>

#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class HaxLevel : public Component, public SceneSingleton<HaxLevel, InstancePolicy::FirstWins> {
 public:
  std::vector<Ref<SceneObject>> ExtraNormalPlatforms;

  void OnEnable() override { ClaimSceneInstance(this); }
  void Start() override;
};

}  // namespace wobble
