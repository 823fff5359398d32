#pragma once
// The gate round: rows (lanes) of gates sliding up and down across the course. Bots ask it for a gate to
// run at in each lane, preferring by difficulty the gates that are about to let them through.
#include <vector>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class GateCrash : public Component, public SceneSingleton<GateCrash, InstancePolicy::LastWins> {
 public:
  // Re-draws allowed when the drawn gate moves the wrong way.
  static constexpr int kMaxRedraws = 10;

  Ref<Transform> FinalLine;
  std::vector<Ref<Transform>> DoorLanes;

  void OnEnable() override;
  void Update() override;

  // A spot 2 units beyond a gate of the lane; past the last lane a spot beyond the finish line.
  Vec3 GetNextTargetPoint(int doorLaneIndex);

 private:
  bool enabledOnce_ = false;
};

}  // namespace wobble
