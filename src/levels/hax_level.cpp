/*
 * In a tournament, destroys the listed platforms on Start; in a single round, or with no
 * LevelManager, it leaves them standing.
 */
#include "levels/hax_level.hpp"

#include "core/level_manager.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {

void HaxLevel::Start() {
  LevelManager* lm = LevelManager::Instance();
  if (!lm || !lm->IsTournmentMode) return;
  for (auto& platform : ExtraNormalPlatforms)
    if (platform) Destroy(platform.get());
}

WOBBLE_REGISTER_COMPONENT(HaxLevel, WOBBLE_FIELD(ExtraNormalPlatforms))

}  // namespace wobble
