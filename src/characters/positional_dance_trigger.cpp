/*
 * Remembers the last dance index requested and passes it to the animator's "DanceNumber", if an
 * animator is assigned.
 */
#include "characters/positional_dance_trigger.hpp"

#include "platform/anim/animator.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

void PositionalDanceTrigger::TriggerDance(int danceIndex) {
  dance_ = danceIndex;
  if (CharecterAnim) CharecterAnim->SetInteger("DanceNumber", danceIndex);
}

WOBBLE_REGISTER_COMPONENT(PositionalDanceTrigger, WOBBLE_FIELD(CharecterAnim))

}  // namespace wobble
