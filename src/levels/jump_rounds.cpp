/*
 * Sizes the jump box from the difficulty when either round starts and runs the showdown's platform
 * drops. StartDropping launches one coroutine, which picks a pattern at random and then, entry by
 * entry, waits, shakes the named platform and hands it to physics. A bad index is logged and
 * skipped, so the rest of the pattern still plays.
 */
#include "levels/jump_rounds.hpp"

#include <algorithm>

#include "core/level_manager.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/scene_object.hpp"
#include "platform/tween/tween.hpp"

namespace wobble {
namespace {

constexpr int kDrops = 5;
constexpr float kShakeSeconds = 2;
constexpr float kShakeStrength = 0.25f;
constexpr int kShakeVibrato = 20;
constexpr float kDropImpulse = -10;

void SizeJumpBox(BoxCollider* box) {
  if (!box) return;
  const LevelManager* lm = LevelManager::Instance();
  // Without a LevelManager the difficulty counts as 100, giving the full width of 8.
  box->size.x = JumpBoxWidth(lm ? lm->DificultyPercentage : 100);
}

}  // namespace

float JumpBoxWidth(float difficulty) {
  // Difficulty 50 gives 2 + 6 * 0.5 = 5.
  return Math::Lerp(2, 8, difficulty / 100);
}

void JumpClub::Start() {
  SizeJumpBox(_colider.get());
}

bool FieldCodec<DropPattern>::Read(DropPattern& out, const nlohmann::json& j, FieldReadContext& ctx,
                                   std::string& err) {
  // The key is checked first because indexing a const json object with a missing key is undefined.
  if (!j.is_object() || !j.contains("pattren")) {
    err = "expected a drop pattern {\"pattren\": [...]}";
    return false;
  }
  return FieldCodec<std::vector<int>>::Read(out.pattren, j["pattren"], ctx, err);
}

void JumpShowDown::Start() {
  SizeJumpBox(_colider.get());
}

void JumpShowDown::StartDropping() {
  if (dropping_) return;
  if (pattrens.empty()) {
    Logger::Info("jump showdown: no drop patterns");
    return;
  }
  // Stays set after the drops end, so a repeated start cannot run a second pattern.
  dropping_ = true;
  StartCoroutine(Drop());
}

Routine JumpShowDown::Drop() {
  pattern_ = Random::Range(0, static_cast<int>(pattrens.size()));
  co_await WaitForNextFrame();
  const std::vector<int> order = pattrens[pattern_].pattren;
  // A pattern may be shorter than five entries; the default of four gives four drops.
  const int drops = std::min<int>(kDrops, static_cast<int>(order.size()));
  for (int i = 0; i < drops; ++i) {
    co_await WaitForSeconds(PlatformDropDelay);
    // Checked after the wait and before the shake: once the round is decided no new platform
    // starts shaking, but one already shaking still falls.
    if (RoundDecided()) continue;
    const int r = order[i];
    SceneObject* platform = r >= 0 && r < static_cast<int>(Platforms.size()) ? Platforms[r].get() : nullptr;
    if (!platform) {
      Logger::Info("jump showdown: drop pattern names platform " + std::to_string(r) + ", which is missing");
      continue;
    }
    shaken_.push_back(r);
    DOShakePosition(&platform->transform(), kShakeSeconds, kShakeStrength, kShakeVibrato, 0, false, true);
    // The shake time adds to the delay, so at the default 5 s the drops come about 7 s apart.
    co_await WaitForSeconds(kShakeSeconds);
    DropPlatform(r);
  }
}

void JumpShowDown::DropPlatform(int index) {
  SceneObject* platform = Platforms[index].get();
  // Looked up again because the platform may have been destroyed during the shake.
  if (!platform) return;
  if (auto* body = platform->GetComponent<RigidBody>()) {
    // Has to precede the impulse, since a kinematic body does not respond to forces.
    body->isKinematic = false;
    body->AddForce(Vec3(0, kDropImpulse, 0), ForceMode::Impulse);
  }
}

WOBBLE_REGISTER_COMPONENT(JumpClub, WOBBLE_FIELD(_colider))
WOBBLE_REGISTER_COMPONENT(JumpShowDown, WOBBLE_FIELD(Platforms), WOBBLE_FIELD(PlatformDropDelay),
                          WOBBLE_FIELD(pattrens), WOBBLE_FIELD(_colider))

}  // namespace wobble
