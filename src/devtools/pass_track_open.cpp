/*
 * Two separate hooks share this file's globals: a scene-loaded subscription that puts a one-shot
 * component into the menu, and a pay-step callback that counts its calls up to a chosen one.
 */
#include "devtools/pass_track_open.hpp"

#include <csignal>

#include "menu/main_menu_controller.hpp"
#include "pass/pass_rules.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/scene_object.hpp"

namespace wobble::PassTrackOpen {
namespace {

int gAttachment = 0;
int gKillAt = 0, gPays = 0;

// Presses the pass button after the menu's own start has shown its first screen.
class Opener : public Component {
 public:
  void Update() override {
    // The first Update only counts; the second makes the one attempt, whether or not a controller
    // exists by then.
    if (++frames_ < 2) return;
    if (MainMenuController* mc = MainMenuController::Instance()) mc->UI_OnRpBtn();
    SetEnabled(false);
  }

 private:
  int frames_ = 0;
};

void CountPay(int) {
  if (++gPays == gKillAt) raise(SIGKILL);
}

}  // namespace

void AttachToMenuScenes() {
  if (gAttachment) SceneManager::UnsubscribeSceneLoaded(gAttachment);
  gAttachment = SceneManager::SubscribeSceneLoaded([](Scene& scene) {
    if (scene.name() == "_MainMenu") SceneObject::Create("PassTrackOpener")->AddComponent<Opener>();
  });
}

// Counting restarts with each call; zero or less removes the hook.
void KillInsidePay(int n) {
  gKillAt = n;
  gPays = 0;
  PassRules::SetPayStepHook(n > 0 ? &CountPay : nullptr);
}

}  // namespace wobble::PassTrackOpen
