#pragma once
// A diagnostic on one of the player's parts: notes each touch of a hexagon tile in the log.
#include "platform/scene/component.hpp"

namespace wobble {

struct Collision;

class PlayerCollisions : public Component {
 public:
  void OnCollisionEnter(const Collision& c) override;
};

}  // namespace wobble
