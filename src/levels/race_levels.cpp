/*
 * Lifts the climb's slime each frame of a running round and registers the race levels.
 */
#include "levels/race_levels.hpp"

#include "core/round_state.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void WaterRising::Update() {
  if (!RoundRunning()) return;
  // Frame rate sets the pace: at 60 frames a second this is 0.3 units a second.
  transform().SetLocalPosition(transform().localPosition() + Vec3(0, 0, kRisePerFrame));
}

WOBBLE_REGISTER_COMPONENT(HitParadeLevel, WOBBLE_FIELD(FinalLine))
WOBBLE_REGISTER_COMPONENT(TheWhirlygigLevel, WOBBLE_FIELD(FinalLine))
WOBBLE_REGISTER_COMPONENT(SeeSawLevel, WOBBLE_FIELD(FinalLine))
WOBBLE_REGISTER_COMPONENT(SlimbClimbLevel, WOBBLE_FIELD(FinalLine))
WOBBLE_REGISTER_COMPONENT(WaterRising)

}  // namespace wobble
