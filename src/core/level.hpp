#pragma once
// The descriptor on the root of every level template: the kind of round, its quotas per mode, speeds, the
// spawn points and the intro fly-over.
#include <string>
#include <vector>

#include "core/catalogue.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class Level : public Component {
 public:
  MovementType _Type = MovementType::HaxMovement;
  int _QualificationSeats = 5;
  int _EliminationCount = 10;
  int _NormalQualificationSeats = 0;
  int _NormalEliminationCount = 0;
  float CameraFallMinY = 0;
  bool _CanResetPlayers = false;
  int _CamNumber = 0;
  float PlayerSpeed = 12;
  float EnemySpeed = 11;
  float FeetSpeed = 0.13f;
  float CameraAngle = 27;
  std::vector<Ref<Transform>> LevelEnemySpawnPoints;
  std::string LevelNameString;
  std::string LevelDescriptionString;
  std::string LevelSprite;
  Ref<SceneObject> CamMovementObject;
  std::vector<Ref<Transform>> CheckPoints;

  // In a normal round the normal-mode quotas replace the tournament ones, for every reader.
  void OnEnable() override;
  void CamMovementComplete();
  void DelayedStartCounting();

 private:
  bool quotasApplied_ = false;
};

}  // namespace wobble
