// The five scenes in build order. The splash screen and the scenes still waiting for their own controllers
// are laid out here; the subsystems that own a scene add their controllers to it.
#include "flow/splash_screen.hpp"
#include "flow/transition_canvas.hpp"
#include "flow/tutorial_scene.hpp"
#include "flow/ui_kit.hpp"
#include "menu/main_menu_scene.hpp"
#include "platform/render/camera.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "results/result_scene.hpp"
#include "round/gameplay_scene.hpp"

namespace wobble {
namespace {

using ui::AnchorPreset;
using namespace ui_kit;

// A camera that clears to the game's sky, so a scene without a level never shows black.
void Backdrop(const char* name) {
  SceneObject* o = SceneObject::Create(name);
  auto* cam = o->AddComponent<Camera>();
  cam->backgroundColor = {0.46f, 0.72f, 0.98f, 1};
}

SceneObject* CanvasRoot(const char* name) {
  SceneObject* root = SceneObject::Create(name);
  root->AddComponent<ui::Canvas>();
  Node(root, "Background", AnchorPreset::Stretch, {0, 0}, {0, 0})->AddComponent<ui::Image>()->color = {
      0.30f, 0.24f, 0.62f, 1};
  return root;
}

void BuildSplash(Scene&) {
  Backdrop("SplashCamera");
  SceneObject* root = CanvasRoot("Splash");
  Text(root, "Title", AnchorPreset::Center, {0, 120}, {1600, 300}, "WOBBLE PARTY", 150, kAccent)
      ->outlineWidth = 8;
  root->SetActive(false);
  auto* splash = root->AddComponent<SplashScreen>();
  splash->ProgressText =
      Text(root, "Progress", AnchorPreset::Center, {0, -160}, {600, 140}, "0%", 80, {1, 1, 1, 1});
  root->SetActive(true);
}

[[maybe_unused]] const bool kScenesRegistered = [] {
  SceneManager::Register("SplashScreen", 0, BuildSplash);
  SceneManager::Register("_Tutorial", 1, BuildTutorialScene);
  SceneManager::Register("_MainMenu", 2, BuildMainMenuScene);
  SceneManager::Register("_GamePlay", 3, BuildGamePlayScene);
  SceneManager::Register("_Result", 4, BuildResultScene);
  return true;
}();

}  // namespace
}  // namespace wobble
