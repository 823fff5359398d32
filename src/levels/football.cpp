#include "levels/football.hpp"

#include "platform/scene/fields.hpp"

namespace wobble {

WOBBLE_REGISTER_COMPONENT(FootBall)

}  // namespace wobble
