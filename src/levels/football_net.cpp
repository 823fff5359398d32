/*
 * Turns a tagged ball's entry into this trigger into one BallEnteredNet call, taking the side from
 * the net's own tag; a net with neither goal tag scores nothing.
 */
#include "levels/football_net.hpp"

#include "levels/football.hpp"
#include "platform/physics/collider.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void FootBallNet::OnTriggerEnter(Collider& other) {
  if (!other.CompareTag("FootBall")) return;
  const bool blueNet = CompareTag("BlueGoal");
  if (!blueNet && !CompareTag("RedGoal")) return;
  FootBall* ball = other.GetComponent<FootBall>();
  FootBallLevel* level = FootBallLevel::Instance();
  if (ball && level) level->BallEnteredNet(*ball, blueNet);
}

WOBBLE_REGISTER_COMPONENT(FootBallNet, WOBBLE_FIELD(CharecterResetPoint))

}  // namespace wobble
