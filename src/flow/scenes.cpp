// The five scenes in build order. Each builder lays out its scene's root; the subsystems that own a scene
// add their controllers to it.
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "round/gameplay_scene.hpp"
#include "services/memory_alert.hpp"

namespace wobble {
namespace {

void BuildRoot(const char* name) {
  SceneObject::Create(name);
}

[[maybe_unused]] const bool kScenesRegistered = [] {
  SceneManager::Register("SplashScreen", 0, [](Scene&) {
    BuildRoot("Splash");
    MemoryAlert::Create();
  });
  SceneManager::Register("_Tutorial", 1, [](Scene&) { BuildRoot("Tutorial"); });
  SceneManager::Register("_MainMenu", 2, [](Scene&) { BuildRoot("MainMenu"); });
  SceneManager::Register("_GamePlay", 3, BuildGamePlayScene);
  SceneManager::Register("_Result", 4, [](Scene&) { BuildRoot("Result"); });
  return true;
}();

}  // namespace
}  // namespace wobble
