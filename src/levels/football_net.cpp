#include "levels/football_net.hpp"

#include "platform/scene/fields.hpp"

namespace wobble {

WOBBLE_REGISTER_COMPONENT(FootBallNet, WOBBLE_FIELD(CharecterResetPoint))

}  // namespace wobble
