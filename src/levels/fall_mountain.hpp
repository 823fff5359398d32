#pragma once
// The mountain race: big balls launched down the slope from the spawn points, and the finish line that bots
// head straight for once they pass the last slope. The dizzy heights throw their balls from the points in
// turn, each with a puff of smoke.
#include <vector>

#include "characters/contact_hooks.hpp"
#include "levels/round_mechanics.hpp"
#include "platform/runtime/routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class FallMountain : public Component,
                     public SceneSingleton<FallMountain, InstancePolicy::FirstWins>,
                     public CourseFinish,
                     public RoundMechanics {
 public:
  Ref<Transform> FinalLine;
  std::vector<Ref<Transform>> SpawnPoints;  // each launches along its own forward
  Ref<SceneObject> Ball;
  float DelayBetweenBalls = 3;

  void OnEnable() override;
  Transform* FinishLine() const override { return FinalLine.get(); }
  void Update() override;
  void StartRoundMechanics() override;
  Routine BallSpawning();
};

class DizzyHeights : public Component,
                     public SceneSingleton<DizzyHeights, InstancePolicy::FirstWins>,
                     public RoundMechanics {
 public:
  Ref<Transform> FinalLine;
  std::vector<Ref<Transform>> SpawnPoints;  // thrown from in this order, over and over
  Ref<SceneObject> Ball;
  float DelayBetweenBalls = 3;

  void OnEnable() override { ClaimSceneInstance(this); }
  void Update() override;
  void StartRoundMechanics() override { StartSpawningBalls(); }
  void StartSpawningBalls();

 private:
  Routine BallRoutine();
};

}  // namespace wobble
