#pragma once
// The fruit chute race: up a floor that slides back, under fruit thrown from the spawn points and logs
// rolling down from the top. Nothing thrown is kept: the death colliders at the bottom take it all.
#include <vector>

#include "levels/round_mechanics.hpp"
#include "platform/runtime/routine.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class FruitChute : public Component,
                   public SceneSingleton<FruitChute, InstancePolicy::LastWins>,
                   public RoundMechanics {
 public:
  Ref<Transform> FinalLine;
  std::vector<Ref<Transform>> SpawnPoints;  // each throws along its own forward
  std::vector<Ref<SceneObject>> Fruits;     // the fruit kinds
  Ref<SceneObject> Log;
  float DelayBetweenFruits = 3;
  float DelayBetweenLogs = 3;
  Ref<Transform> LogForceDirectionTrans;  // logs are driven along its forward
  Ref<Transform> LogSpawnPoint;           // the middle of the log spawn area

  void OnEnable() override { ClaimSceneInstance(this); }
  void Update() override;
  void StartRoundMechanics() override { StartSpawningFruits(); }
  void StartSpawningFruits();

  // Where a log appears for draws a in [-4, 1.01] across and b in [-2, 2.01] up.
  static Vec3 LogPosition(const Vec3& spawnPoint, float a, float b);

 private:
  Routine FruitRoutine();
  Routine LogRoutine();
};

}  // namespace wobble
