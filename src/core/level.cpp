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

// Quotas count characters of a field of twenty; speeds are metres per second (a body's feet in their own
// units), far beyond any level's. `_Type` takes any number: one outside the kinds steers nothing.
WOBBLE_REGISTER_COMPONENT(Level, WOBBLE_FIELD(_Type), WOBBLE_FIELD_RANGE(_QualificationSeats, 0, 20),
                          WOBBLE_FIELD_RANGE(_EliminationCount, 0, 20),
                          WOBBLE_FIELD_RANGE(_NormalQualificationSeats, 0, 20),
                          WOBBLE_FIELD_RANGE(_NormalEliminationCount, 0, 20), WOBBLE_FIELD(CameraFallMinY),
                          WOBBLE_FIELD(_CanResetPlayers), WOBBLE_FIELD(_CamNumber),
                          WOBBLE_FIELD_RANGE(PlayerSpeed, 0, 100), WOBBLE_FIELD_RANGE(EnemySpeed, 0, 100),
                          WOBBLE_FIELD_RANGE(FeetSpeed, 0, 10), WOBBLE_FIELD(CameraAngle),
                          WOBBLE_FIELD(LevelEnemySpawnPoints), WOBBLE_FIELD(LevelNameString),
                          WOBBLE_FIELD(LevelDescriptionString), WOBBLE_FIELD(LevelSprite),
                          WOBBLE_FIELD(CamMovementObject), WOBBLE_FIELD(CheckPoints))

}  // namespace wobble
