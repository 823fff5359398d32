#pragma once
// A goal net of the football round: a trigger volume tagged "BlueGoal" or "RedGoal". A character that runs
// into it is put back on the pitch at its reset point.
#include "platform/scene/component.hpp"

namespace wobble {

class FootBallNet : public Component {
 public:
  Ref<Transform> CharecterResetPoint;
};

}  // namespace wobble
