/*
 * Throws balls at a steady interval on two courses and checks every frame whether the player has
 * crossed the finish. Starting the round mechanics launches a coroutine if the throwing setup
 * passes its check, and that coroutine runs until throwing is over. One course picks its spawn
 * point at random and throws along the point's forward; the other goes through the points in turn
 * and throws along -z.
 */
#include "levels/fall_mountain.hpp"

#include "core/round_state.hpp"
#include "levels/finish_rule.hpp"
#include "levels/thrown.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/template_document.hpp"

namespace wobble {

void FallMountain::OnEnable() {
  ClaimSceneInstance(this);
  // Under FirstWins a second copy does not get the claim, so it must not replace the finish line
  // of the first.
  if (Instance() == this) CourseFinish::SetCurrent(this, this);
}

void FallMountain::Update() {
  if (FinalLine) RunPlayerFinishRule(*FinalLine);
}

void FallMountain::StartRoundMechanics() {
  if (CanThrow(gameObject()->name(), SpawnPoints, Ball)) StartCoroutine(BallSpawning());
}

Routine FallMountain::BallSpawning() {
  co_await WaitForNextFrame();
  while (ThrowingGoesOn()) {
    const Transform* point = SpawnPoints[Random::Range(0, static_cast<int>(SpawnPoints.size()))].get();
    // An empty point skips the throw but not the pause, so the rhythm stays.
    if (point) {
      const Quat rotation = point->rotation();
      // Whole numbers from 550 to 699. The vector below is the point's forward times this, so a
      // point turned a quarter about y throws along x.
      const float k = static_cast<float>(Random::Range(550, 700));
      ThrowCopy(Ball.get(), point->position(), rotation, &transform(), 4, 1.7f,
                (rotation * Vec3(0, 0, 1)) * k);
    }
    co_await WaitForSeconds(DelayBetweenBalls);
  }
}

void DizzyHeights::Update() {
  if (FinalLine) RunPlayerFinishRule(*FinalLine);
}

void DizzyHeights::StartSpawningBalls() {
  if (CanThrow(gameObject()->name(), SpawnPoints, Ball)) StartCoroutine(BallRoutine());
}

Routine DizzyHeights::BallRoutine() {
  co_await WaitForNextFrame();
  size_t i = 0;
  while (ThrowingGoesOn()) {
    if (const Transform* point = SpawnPoints[i].get()) {
      // Straight down the course whichever way the point is turned.
      const float k = static_cast<float>(Random::Range(250, 350));
      ThrowCopy(Ball.get(), point->position(), point->rotation(), &transform(), 4, 0.5f, Vec3(0, 0, -k));
      const RoundState* round = RoundState::Current();
      // Without a round or a smoke template the ball is still thrown. The puff keeps the
      // template's own rotation, not the point's.
      if (const Template* smoke = round ? round->SmokeParticleTemplate() : nullptr)
        smoke->Instantiate(point->position(), smoke->prototype().transform().rotation());
    }
    co_await WaitForSeconds(DelayBetweenBalls);
    // Three points give 0, 1, 2, 0; the index moves on past empty points too. The list must not be
    // empty here, as the remainder divides by its size.
    i = (i + 1) % SpawnPoints.size();
  }
}

WOBBLE_REGISTER_COMPONENT(FallMountain, WOBBLE_FIELD(FinalLine), WOBBLE_FIELD(SpawnPoints),
                          WOBBLE_FIELD(Ball), WOBBLE_FIELD(DelayBetweenBalls))
WOBBLE_REGISTER_COMPONENT(DizzyHeights, WOBBLE_FIELD(FinalLine), WOBBLE_FIELD(SpawnPoints),
                          WOBBLE_FIELD(Ball), WOBBLE_FIELD(DelayBetweenBalls))

}  // namespace wobble
