/*
 * Keeps the current round in one slot and looks it up afresh for each question asked of it.
 */
#include "core/round_state.hpp"

#include "platform/scene/singleton.hpp"

namespace wobble {
namespace {
ComponentSlot<RoundState> gCurrent;
}  // namespace

RoundState* RoundState::Current() {
  return gCurrent.get();
}

void RoundState::SetCurrent(Component* owner, RoundState* state) {
  gCurrent.Set(owner, state);
}

bool RoundRunning() {
  const RoundState* r = RoundState::Current();
  return r && r->Running();
}

bool RoundStartedAndNotOver() {
  const RoundState* r = RoundState::Current();
  // Still true after a win, when RoundRunning has turned false.
  return r && r->StartedAndNotOver();
}

}  // namespace wobble
