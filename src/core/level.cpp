#include "core/level.hpp"

#include "core/level_manager.hpp"
#include "core/round_state.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void Level::OnEnable() {
  if (quotasApplied_) return;  // "when first enabled"
  quotasApplied_ = true;
  LevelManager* lm = LevelManager::Instance();
  if (lm && !lm->IsTournmentMode) {
    _QualificationSeats = _NormalQualificationSeats;
    _EliminationCount = _NormalEliminationCount;
  }
}

void Level::CamMovementComplete() {
  Invoke(&Level::DelayedStartCounting, 1.0f);
}

void Level::DelayedStartCounting() {
  if (RoundState* round = RoundState::Current()) round->StartCounting();
}

WOBBLE_REGISTER_COMPONENT(Level, WOBBLE_FIELD(_Type), WOBBLE_FIELD(_QualificationSeats),
                          WOBBLE_FIELD(_EliminationCount), WOBBLE_FIELD(_NormalQualificationSeats),
                          WOBBLE_FIELD(_NormalEliminationCount), WOBBLE_FIELD(CameraFallMinY),
                          WOBBLE_FIELD(_CanResetPlayers), WOBBLE_FIELD(_CamNumber), WOBBLE_FIELD(PlayerSpeed),
                          WOBBLE_FIELD(EnemySpeed), WOBBLE_FIELD(FeetSpeed), WOBBLE_FIELD(CameraAngle),
                          WOBBLE_FIELD(LevelEnemySpawnPoints), WOBBLE_FIELD(LevelNameString),
                          WOBBLE_FIELD(LevelDescriptionString), WOBBLE_FIELD(LevelSprite),
                          WOBBLE_FIELD(CamMovementObject), WOBBLE_FIELD(CheckPoints))

}  // namespace wobble
