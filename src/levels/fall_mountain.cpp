#include "levels/fall_mountain.hpp"

#include "levels/finish_rule.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void FallMountain::OnEnable() {
  ClaimSceneInstance(this);
  if (Instance() == this) CourseFinish::SetCurrent(this, this);
}

void FallMountain::Update() {
  if (FinalLine) RunPlayerFinishRule(*FinalLine);
}

WOBBLE_REGISTER_COMPONENT(FallMountain, WOBBLE_FIELD(FinalLine))

}  // namespace wobble
