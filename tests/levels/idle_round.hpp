#pragma once
// A round controller and a LevelManager that hold what level components read, without loading a level or
// looking up a country.
#include "core/level_manager.hpp"
#include "platform/scene/objects.hpp"
#include "round/game_controller.hpp"

namespace wobble {

inline GameController& IdleRoundController(bool started) {
  SceneObject* o = SceneObject::Create("GameController");
  o->SetActive(false);
  auto* gc = o->AddComponent<GameController>();
  gc->EnemyPrefabKey.clear();
  gc->SmokeParticleKey.clear();
  gc->SetEnabled(false);  // its own start would ask for a level
  o->SetActive(true);
  gc->IsGameStarted = started;
  return *gc;
}

inline LevelManager& IdleLevelManager(float difficulty, bool tournament = false) {
  SceneObject* o = SceneObject::Create("LevelManager");
  o->SetActive(false);
  auto* lm = o->AddComponent<LevelManager>();
  o->SetActive(true);
  lm->SetEnabled(false);  // it holds the instance; no start, so no country lookup
  lm->DificultyPercentage = difficulty;
  lm->IsTournmentMode = tournament;
  return *lm;
}

}  // namespace wobble
