#pragma once
// Bot steering: the kind of round decides how a bot moves.
#include "core/catalogue.hpp"
#include "platform/scene/component.hpp"

namespace wobble {

class EnemyController : public Component {
 public:
  MovementType _MovementType = MovementType::DoorDash;
};

}  // namespace wobble
