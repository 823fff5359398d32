/*
 * Runs the finish rule each frame and, once the round mechanics start, two independent coroutine
 * loops: one throws random fruit, the other drops logs. Each loop checks ThrowingGoesOn before a
 * spawn and ends at the first check that fails. A chute without a log setup still throws fruit.
 */
#include "levels/fruit_chute.hpp"

#include "levels/finish_rule.hpp"
#include "levels/thrown.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"

namespace wobble {

void FruitChute::Update() {
  if (FinalLine) RunPlayerFinishRule(*FinalLine);
}

void FruitChute::StartSpawningFruits() {
  bool fruit = false;
  // One filled slot is enough to start; the loop copes with empty ones by skipping that throw.
  for (const auto& f : Fruits) fruit = fruit || f;
  if (CanThrow(gameObject()->name(), SpawnPoints, fruit)) StartCoroutine(FruitRoutine());
  if (Log && LogSpawnPoint)
    StartCoroutine(LogRoutine());
  else
    Logger::Info(gameObject()->name() + ": no log or log spawn point, no logs roll");
}

// The depth stays that of the spawn point: (0, 10, 5) with a = -4 and b = 2 gives (-4, 12, 5).
Vec3 FruitChute::LogPosition(const Vec3& spawnPoint, float a, float b) {
  return Vec3(spawnPoint.x + a, spawnPoint.y + b, spawnPoint.z);
}

Routine FruitChute::FruitRoutine() {
  co_await WaitForNextFrame();
  while (ThrowingGoesOn()) {
    const SceneObject* kind = Fruits[Random::Range(0, static_cast<int>(Fruits.size()))].get();
    const Transform* point = SpawnPoints[Random::Range(0, static_cast<int>(SpawnPoints.size()))].get();
    if (kind && point) {
      // The copy starts turned as its spawn point, so the throw follows the point's forward.
      const Quat rotation = point->rotation();
      // The integer range excludes its upper bound, as the index draws above rely on, so the
      // factor is 13 to 17.
      const float k = static_cast<float>(Random::Range(13, 18));
      ThrowCopy(kind, point->position(), rotation, &transform(), 0.6f, 1.7f, (rotation * Vec3(0, 0, 1)) * k);
    }
    // Kept outside the if: a draw of an empty slot must still wait, or the loop would spin without
    // yielding.
    co_await WaitForSeconds(DelayBetweenFruits);
  }
}

Routine FruitChute::LogRoutine() {
  co_await WaitForNextFrame();
  while (ThrowingGoesOn()) {
    if (Log && LogSpawnPoint) {
      const float a = Random::Range(-4.0f, 1.01f);
      const float b = Random::Range(-2.0f, 2.01f);
      const SceneObject& prototype = *Log;
      if (SceneObject* log = Instantiate(prototype, LogPosition(LogSpawnPoint->position(), a, b),
                                         prototype.transform().rotation(), &transform()))
        log->SetActive(true);
    }
    co_await WaitForSeconds(DelayBetweenLogs);
  }
}

WOBBLE_REGISTER_COMPONENT(FruitChute, WOBBLE_FIELD(FinalLine), WOBBLE_FIELD(SpawnPoints),
                          WOBBLE_FIELD(Fruits), WOBBLE_FIELD(Log), WOBBLE_FIELD(DelayBetweenFruits),
                          WOBBLE_FIELD(DelayBetweenLogs), WOBBLE_FIELD(LogForceDirectionTrans),
                          WOBBLE_FIELD(LogSpawnPoint))

}  // namespace wobble
