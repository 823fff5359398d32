/*
 * Starts the game and, after the tutorial's reward, leads on to the menu. Awake sets up the
 * services and the overlay before Start asks for the sound manager, and Loading then runs a timed
 * counter followed by the real load.
 */
#include "flow/splash_screen.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/prefs_keys.hpp"
#include "core/scene_progress.hpp"
#include "flow/process_services.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/anim/animator.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/analytics.hpp"
#include "platform/ui/graphic.hpp"
#include "services/analytics.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

void SplashScreen::Awake() {
  Time::SetTargetFrameRate(60);
  sceneNum = 1;
  // Analytics first: its first-run crown grant comes before anything reads the crowns.
  if (!Analytics::m_Instance()) AddAnalyticsServices(*SceneObject::Create("Analytics"));
  EnsureProcessServices();
  EnsureTransitionCanvas();
}

void SplashScreen::Start() {
  if (SoundManager* s = SoundManager::Instance()) {
    s->StopBGM();
    s->PlayRandomMenuMusic();
  }
  StartCoroutine(Loading());
}

void SplashScreen::Show(int percent) {
  if (ProgressText) ProgressText->text = std::to_string(percent) + "%";
}

Routine SplashScreen::Loading() {
  int n = 0;
  while (n < 100) {
    Show(std::min(n, 99));
    co_await WaitForSeconds(0.05f);
    // The upper bound is exclusive, so a step is 2 to 5: between 20 and 50 waits of 0.05 s, about
    // 1 to 2.5 s in all.
    n += Random::Range(2, 6);
  }
  Show(99);
  std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync(sceneNum);
  while (load && !load->isDone()) {
    // A raw progress of 0.9 counts as full: 0.45 gives 0.5, and the label turns to 100 once the
    // raw value passes 0.81.
    progress = std::clamp(load->progress() / 0.9f, 0.0f, 1.0f);
    if (progress > 0.9f) Show(100);
    co_await WaitForNextFrame();
  }
}

void TutorialLoading::ToMenu() {
  AnalyticsSink::Current().DesignEvent("Tutorial : ClaimReward");
  // Stored before the menu starts to load, so the menu already finds the dance owned.
  Pref::Dance.Set(1, 1);
  PlayButtonClick();
  StartCoroutine(LoadMenu());
}

Routine TutorialLoading::LoadMenu() {
  if (TransitionCanvas* tc = TransitionCanvas::Instance())
    if (tc->SceneTransitionAnim) tc->SceneTransitionAnim->Play("SceneTransition", 0, 0);
  // Gives the cover clip half a second before the loading canvas goes up.
  co_await WaitForSeconds(0.5f);
  if (LoadingCanvas) LoadingCanvas->SetActive(true);
  co_await LoadSceneShowingProgress("_MainMenu", progress, ProgressText);
}

WOBBLE_REGISTER_COMPONENT(SplashScreen, WOBBLE_FIELD(sceneNum), WOBBLE_FIELD(ProgressText),
                          WOBBLE_FIELD(minWaitAtStart))
WOBBLE_REGISTER_COMPONENT(TutorialLoading, WOBBLE_FIELD(ProgressText), WOBBLE_FIELD(LoadingCanvas))

}  // namespace wobble
