#include "levels/tutorial_level.hpp"

#include "core/level.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void TutorialLevel::OnEnable() {
  ClaimSceneInstance(this);
  if (Instance() == this) TutorialCourse::SetCurrent(this, this);
}

bool TutorialLevel::ResetsPlayer() const {
  return _CurrentLevel && _CurrentLevel->_CanResetPlayers;
}

Vec3 TutorialLevel::RespawnPoint(const Vec3& start) const {
  const Vec3 atStart = start + Vec3(0, 3, 0);
  if (_StepIndex == 0) return atStart;
  const size_t index = (_StepIndex == 1 || _StepIndex == 2) ? 0 : 1;
  if (index < SpawnPoints.size() && SpawnPoints[index]) return SpawnPoints[index]->position() + Vec3(0, 3, 0);
  Logger::Warning("tutorial respawn: spawn point " + std::to_string(index) +
                  " is missing; back to the start");
  return atStart;
}

WOBBLE_REGISTER_COMPONENT(TutorialLevel, WOBBLE_FIELD(_StepIndex), WOBBLE_FIELD(_TargetDroped),
                          WOBBLE_FIELD(_CurrentLevel), WOBBLE_FIELD(SpawnPoints))

}  // namespace wobble
