/*
 * Turns a bot's contact with a trigger volume into steering and jump requests. On entry, the two
 * mode flags select between setting a direction, requesting a jump at once, or aiming at the
 * target and jumping after a delay. While the bot stays inside, its direction is corrected or the
 * jump request is renewed, and leaving clears DaviationTrigger.
 */
#include "bots/jump_triggers.hpp"

#include "bots/enemy_controller.hpp"
#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/round_state.hpp"
#include "platform/physics/collider.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"

namespace wobble {

// Enter and stay dereference _VelkController and COMP without further tests, so both are checked
// here.
EnemyController* JumpTriggers::BotOf(Collider& other) {
  if (!other.CompareTag("Enemy")) return nullptr;
  SceneObject* parent = other.gameObject()->parent();
  SceneObject* grandparent = parent ? parent->parent() : nullptr;
  EnemyController* bot = grandparent ? grandparent->GetComponent<EnemyController>() : nullptr;
  if (!bot || !bot->_VelkController || !bot->_VelkController->COMP) return nullptr;
  return bot;
}

// Only index 0 depends on the mode flags. The comparisons are strict: with index 1 and the target
// at x = 10, a bot at x = 8 is on the wrong side, one at x = 10 is not.
bool JumpTriggers::OnWrongSide(const Vec3& comp) const {
  if (!_target) return false;
  const Vec3 t = _target->position();
  return (IsDirectionalOnly && !IsJumpDirectional && directionIndex == 0 && comp.z < t.z) ||
         (directionIndex == 1 && comp.x < t.x) || (directionIndex == 2 && comp.z > t.z) ||
         (directionIndex == 3 && comp.x > t.x);
}

void JumpTriggers::SteerTowardTarget(EnemyController& bot) {
  if (!_target) {
    if (!targetMissingLogged_)
      Logger::Warning("bot volume " + gameObject()->name() + " has no target to steer toward");
    targetMissingLogged_ = true;
    return;
  }
  const Vec3 comp = bot._VelkController->COMP->position();
  const Vec3 t = _target->position();
  // Taking the bot's own height flattens the direction: from (0, 1, 0) to a target at (3, 5, 4) it
  // gives (0.6, 0, 0.8).
  bot.moveDirection = Math::Normalized(Vec3(t.x, comp.y, t.z) - comp);
}

void JumpTriggers::SteerForwardOrToTarget(EnemyController& bot) {
  if (isStraightForward)
    bot.moveDirection = Vec3(0, 0, 1);
  else
    SteerTowardTarget(bot);
}

void JumpTriggers::OnTriggerEnter(Collider& other) {
  EnemyController* bot = BotOf(other);
  if (!bot) return;
  VelkController& body = *bot->_VelkController;
  if (IsDirectionalOnly) {
    // With both flags set, entry does nothing; the stay handler can still steer for indices 1 to
    // 3.
    if (IsJumpDirectional) return;
    SteerForwardOrToTarget(*bot);
    bot->DaviationTrigger = true;
  } else if (!IsJumpDirectional) {
    body._EnemyJumpTrigger = 1;
    body.jumpAxisUsed = false;
  } else {
    SteerTowardTarget(*bot);
    // One pending jump per volume: a second bot coming in takes the first one's place.
    StopAllCoroutines();
    StartCoroutine(JumpAfterDelay(bot));
    bot->DaviationTrigger = true;
  }
}

Routine JumpTriggers::JumpAfterDelay(Ref<EnemyController> bot) {
  co_await WaitForSeconds(0.25f);
  // The bot or its body may be gone after the wait, so both are tested again.
  if (bot && bot->_VelkController) bot->_VelkController->_EnemyJumpTrigger = 1;
}

void JumpTriggers::OnTriggerStay(Collider& other) {
  EnemyController* bot = BotOf(other);
  if (!bot) return;
  VelkController& body = *bot->_VelkController;
  if (IsPlainJump()) {
    // Steep courses keep asking for jumps while the bot is inside.
    const RoundState* round = RoundState::Current();
    const Level* level = round ? round->CurrentLevel() : nullptr;
    if (level && (level->_Type == MovementType::FallMountain || level->_Type == MovementType::TheWhirlygig)) {
      body._EnemyJumpTrigger = 1;
      body.jumpAxisUsed = false;
    }
    return;
  }
  // The wrong side is tested first, so isStraightForward can override the aim at the target there,
  // even in a directional jump volume.
  if (OnWrongSide(body.COMP->position())) {
    SteerForwardOrToTarget(*bot);
    bot->DaviationTrigger = true;
  } else if (!IsDirectionalOnly && IsJumpDirectional) {
    SteerTowardTarget(*bot);
    bot->DaviationTrigger = true;
  }
}

// BotOf is not used here, so the flag is cleared even for a bot that has lost its body. A delayed
// jump stays pending after the exit.
void JumpTriggers::OnTriggerExit(Collider& other) {
  if (!other.CompareTag("Enemy")) return;
  SceneObject* parent = other.gameObject()->parent();
  SceneObject* grandparent = parent ? parent->parent() : nullptr;
  if (EnemyController* bot = grandparent ? grandparent->GetComponent<EnemyController>() : nullptr)
    bot->DaviationTrigger = false;
}

WOBBLE_REGISTER_COMPONENT(JumpTriggers, WOBBLE_FIELD(IsDirectionalOnly), WOBBLE_FIELD(IsJumpDirectional),
                          WOBBLE_FIELD(_target), WOBBLE_FIELD(isStraightForward),
                          WOBBLE_FIELD(directionIndex))

}  // namespace wobble
