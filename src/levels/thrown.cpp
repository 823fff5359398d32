/*
 * Helpers for levels that throw hazards: CanThrow checks the setup, ThrowingGoesOn is the
 * condition for carrying on, and ThrowCopy makes each throw.
 */
#include "levels/thrown.hpp"

#include "core/round_state.hpp"
#include "platform/physics/physics.hpp"
#include "platform/physics/rigid_body.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/objects.hpp"
#include "platform/tween/tween.hpp"

namespace wobble {

SceneObject* ThrowCopy(const SceneObject* prototype, const Vec3& position, const Quat& rotation,
                       Transform* parent, float scale, float scaleSeconds, const Vec3& impulse) {
  if (!prototype) return nullptr;
  SceneObject* copy = Instantiate(*prototype, position, rotation, parent);
  if (!copy) return nullptr;
  // The prototype may be kept inactive, and its copy has to be awake to be seen and to fly.
  copy->SetActive(true);
  DOScale(&copy->transform(), Vec3(scale), scaleSeconds);
  // A copy without a body is still placed and scaled, but gets no impulse.
  if (auto* rb = copy->GetComponent<RigidBody>()) rb->AddForce(impulse, ForceMode::Impulse);
  return copy;
}

bool Touches(const Collision& c, const char* tag) {
  return c.gameObject && c.gameObject->CompareTag(tag);
}

bool ThrowingGoesOn() {
  const RoundState* round = RoundState::Current();
  return !round || !(round->Complete() || round->Over());
}

bool CanThrow(const std::string& level, const std::vector<Ref<Transform>>& spawnPoints, bool hasHazard) {
  bool points = false;
  // One live entry is enough; null entries may remain in the list, so callers must still test the
  // point they pick.
  for (const auto& p : spawnPoints) points = points || p;
  if (points && hasHazard) return true;
  Logger::Info(level + ": " + (points ? "no hazard to throw" : "no spawn point to throw from") +
               ", nothing is thrown");
  return false;
}

}  // namespace wobble
