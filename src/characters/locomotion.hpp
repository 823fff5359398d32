#pragma once
// Rules of walking that numbers decide, kept free of the body so that they can be checked alone.
#include "platform/math/math.hpp"

namespace wobble {

struct WalkRequest {
  bool walkForward = false;
  bool isKeyDown = false;
  bool moveAxisUsed = false;
};

// Move input starts a walk request (sideways input even while unbalanced, forward input only while balanced)
// and ends only one that input started, once both axes are back at 0.
void UpdateWalkRequest(float lr, float fb, bool balanced, WalkRequest& request);

// The root's velocity eased towards the move direction at full speed plus the horizontal velocity of the
// surface underfoot (so moving floors carry their riders): 80 % of the way each frame, the vertical speed
// kept.
Vec3 EaseMoveVelocity(const Vec3& velocity, const Vec3& direction, float moveSpeed,
                      const Vec3& surface = Vec3(0));

// Adds offset to the first component of a rotation written component by component, as the walk cycle does
// (no renormalising: the joint normalises when it uses it).
inline Quat AddToX(Quat q, float offset) {
  q.x += offset;
  return q;
}

}  // namespace wobble
