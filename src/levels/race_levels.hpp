#pragma once
// Four obstacle races that only anchor their finish line: the hit parade, the whirlygig, the see-saws
// and the slime climb. Each runs the player finish rule with its own FinalLine; the bots test the same
// line. The climb's slime rises under the runners while the round runs.
#include "levels/finish_rule.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

// A race level of its own kind: the finish rule on its line, and the kind's one instance.
template <class Kind>
class RaceLevel : public QualificationLevel, public SceneSingleton<Kind, InstancePolicy::LastWins> {
 public:
  void OnEnable() override { this->ClaimSceneInstance(static_cast<Kind*>(this)); }
};

class HitParadeLevel : public RaceLevel<HitParadeLevel> {};
class TheWhirlygigLevel : public RaceLevel<TheWhirlygigLevel> {};
class SeeSawLevel : public RaceLevel<SeeSawLevel> {};
class SlimbClimbLevel : public RaceLevel<SlimbClimbLevel> {};

// Moves its object 0.005 along its parent's z each frame while the round runs (a fixed amount per frame:
// the climb was timed that way). The templates turn the parent so that its z points up.
class WaterRising : public Component {
 public:
  static constexpr float kRisePerFrame = 0.005f;
  void Update() override;
};

}  // namespace wobble
