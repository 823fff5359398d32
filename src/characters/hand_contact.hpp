#pragma once
// A grabbing hand: holds what it grabbed with a fixed joint.
#include "platform/scene/component.hpp"

namespace wobble {

class HandContact : public Component {
 public:
  bool Left = false;
  bool hasJoint = false;  // holding something right now
};

}  // namespace wobble
