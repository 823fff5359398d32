#include "levels/gate_crash.hpp"

#include "levels/door_dash_level.hpp"
#include "levels/finish_rule.hpp"
#include "levels/movers.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble {

void GateCrash::OnEnable() {
  if (enabledOnce_) return;
  enabledOnce_ = true;
  ClaimSceneInstance(this);
}

void GateCrash::Update() {
  if (FinalLine) RunPlayerFinishRule(*FinalLine);
}

Vec3 GateCrash::GetNextTargetPoint(int doorLaneIndex) {
  const int lanes = static_cast<int>(DoorLanes.size());
  if (doorLaneIndex >= 0 && doorLaneIndex < lanes) {
    Transform* lane = DoorLanes[doorLaneIndex].get();
    const int gates = lane ? static_cast<int>(lane->childCount()) : 0;
    if (gates == 0) return lane ? lane->position() : (FinalLine ? PastFinishLine(*FinalLine) : Vec3(0));
    auto movingUp = [lane](int index) {
      const auto* door = lane->GetChild(index)->gameObject()->GetComponent<SlidingDoor>();
      return door && door->isMoveUp;
    };
    int index = Random::Range(0, gates);
    const bool success = LaneChanceRoll();
    // The first lanes' walls rise out of the floor, so a gate coming down is opening; the last lane's
    // gates lift, so there a gate going up is the one to run at.
    const bool lastLane = doorLaneIndex == lanes - 1;
    const bool redrawWhileUp = lastLane ? !success : success;
    for (int tries = 0; tries < kMaxRedraws && movingUp(index) == redrawWhileUp; ++tries)
      index = Random::Range(0, gates);
    return lane->GetChild(index)->position() + Vec3(0, 0, 2);
  }
  return FinalLine ? PastFinishLine(*FinalLine) : Vec3(0);
}

WOBBLE_REGISTER_COMPONENT(GateCrash, WOBBLE_FIELD(FinalLine), WOBBLE_FIELD(DoorLanes))

}  // namespace wobble
