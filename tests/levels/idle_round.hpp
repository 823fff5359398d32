#pragma once
// A round controller that holds the round flags level components read, without loading a level.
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

}  // namespace wobble
