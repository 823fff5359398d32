/*
 * Builds and runs the overlay that hides scene changes and shows the player count before a round.
 * The way out goes from ChangeScene through DoSceneOutTransition to the SceneOut coroutine, which
 * plays the cover clip, waits and starts the load. The way in begins when a SceneInOnLoad
 * subscription sees its scene's name and calls SceneArrived. The clips drive two alpha values,
 * which EnsureTransitionCanvas binds to the cover and gathering groups.
 */
#include "flow/transition_canvas.hpp"

#include <algorithm>

#include "flow/ui_clips.hpp"
#include "flow/ui_kit.hpp"
#include "platform/anim/animator.hpp"
#include "platform/runtime/random.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

using ui::AnchorPreset;
using namespace ui_kit;

void TransitionCanvas::Awake() {
  ClaimInstance(this);
}

void TransitionCanvas::DoSceneInTransition() {
  leaving_ = false;
  // A round loaded straight after the gathering count arrives with the panel still up; the new scene shows
  // without it.
  if (GatheringGroup) GatheringGroup->alpha = 0;
  if (SceneTransitionAnim) SceneTransitionAnim->Play("SceneInTransition", 0, 0);
}

void TransitionCanvas::DoSceneOutTransition(std::string sceneName) {
  StartCoroutine(SceneOut(std::move(sceneName)));
}

// The name is taken by value because the coroutine resumes after its caller has returned; a
// reference could dangle by the time the load starts.
Routine TransitionCanvas::SceneOut(std::string sceneName) {
  // Stays true through the wait and the load, until DoSceneInTransition clears it in the new
  // scene.
  leaving_ = true;
  if (SceneTransitionAnim) SceneTransitionAnim->Play("SceneTransition", 0, 0);
  // Real time: a press on a paused screen still leaves.
  co_await WaitForSecondsRealtime(kLoadDelay);
  SceneManager::LoadSceneAsync(sceneName);
}

float TransitionCanvas::coverAlpha() const {
  return CoverGroup ? CoverGroup->alpha : 0;
}

void TransitionCanvas::ShowCount(int n) {
  if (!PlayersCountText) return;
  // Keeps the text at two digits: 7 shows as 07/20 and 23 as 20/20.
  n = std::clamp(n, 0, 20);
  PlayersCountText->text = (n < 10 ? "0" : "") + std::to_string(n) + "/20";
  Transform* t = &PlayersCountText->transform();
  // A pulse lasts 0.2 s, as long as the wait between counts, so the last one may still be running;
  // two sequences would fight over the scale.
  Tweens::Kill(t);
  Tweens::NewSequence()
      .Append(DOScale(t, 1.05f, 0.1f))
      .Append(DOScale(t, 1.0f, 0.1f).SetEase(Ease::OutSine))
      .SetTarget(t);
}

Routine TransitionCanvas::GatheringCountUp(float counterVolume, bool heavyVibration, Color countColor) {
  if (SceneTransitionAnim) SceneTransitionAnim->Play("TransitionEntry", 0, 0);
  if (PlayersCountText) {
    PlayersCountText->color = {1, 1, 1, 1};
    PlayersCountText->text = "00/20";
  }
  co_await WaitForSeconds(1.3f);
  // With the animator off, no clip writes the panel's alpha during the count.
  if (SceneTransitionAnim) SceneTransitionAnim->SetEnabled(false);
  // Steps of 3 or 4 give five to seven counts: 1, 5, 9, 13, 17 at the fastest and 1, 4, 7, 10, 13,
  // 16, 19 at the slowest. The loop can end short of 20, so the full count is shown after it.
  for (int n = 1; n <= 20; n += Random::Range(3, 5)) {
    ShowCount(n);
    if (SoundManager* s = SoundManager::Instance()) s->PlayFX(s->Counter, counterVolume, true);
    if (HapticsManager* h = HapticsManager::instance()) {
      if (heavyVibration)
        h->DoHaptics_Heavy();
      else
        h->DoHaptics_Medium();
    }
    co_await WaitForSeconds(0.2f);
  }
  ShowCount(20);
  if (PlayersCountText) PlayersCountText->color = countColor;
  if (SceneTransitionAnim) SceneTransitionAnim->SetEnabled(true);
  co_await WaitForSeconds(0.2f);
}

TransitionCanvas& EnsureTransitionCanvas() {
  if (TransitionCanvas* existing = TransitionCanvas::Instance()) return *existing;
  SceneObject* root = SceneObject::Create("TransitionCanvas");
  // Kept inactive while it is put together, so that Awake runs with the fields and the animator
  // already set.
  root->SetActive(false);
  root->AddComponent<ui::Canvas>()->sortOrder = 1000;  // over every scene's own canvas
  SceneObject* cover = Node(root, "Cover", AnchorPreset::Stretch, {0, 0}, {0, 0});
  Panel(cover, {0.16f, 0.12f, 0.38f, 1}, "white");
  Text(cover, "Title", AnchorPreset::Center, {0, 0}, {1400, 300}, "WOBBLE PARTY", 120, kAccent)
      ->outlineWidth = 6;
  auto* coverGroup = cover->AddComponent<ui::CanvasGroup>();
  coverGroup->alpha = 0;
  SceneObject* gathering = Node(root, "GatheringPanel", AnchorPreset::Center, {0, 0}, {720, 360});
  // Dark, so that the count, white while it runs, reads on it.
  Panel(gathering, kInk);
  Text(gathering, "Caption", AnchorPreset::Top, {0, -30}, {680, 90}, "FINDING PLAYERS", 48, kWhite);
  ui::Label* count =
      Text(gathering, "PlayersCount", AnchorPreset::Center, {0, -40}, {600, 180}, "00/20", 120, kWhite);
  count->outlineWidth = 5;
  auto* gatheringGroup = gathering->AddComponent<ui::CanvasGroup>();
  gatheringGroup->alpha = 0;
  // An overlay that is not covering lets every press through.
  coverGroup->blocksRaycasts = gatheringGroup->blocksRaycasts = false;

  auto* tc = root->AddComponent<TransitionCanvas>();
  tc->PlayersCountText = count;
  tc->LoadingGamePanel = gathering;  // what the menu shows while it prepares a round; the clips fade it in
  tc->CoverGroup = coverGroup;
  tc->GatheringGroup = gatheringGroup;
  auto* animator = root->AddComponent<Animator>();
  animator->SetController(UiClips::TransitionOverlayController());
  // The callbacks hold Refs and test them, so a clip that plays after a group is gone writes
  // nothing.
  Ref<ui::CanvasGroup> c = coverGroup, g = gatheringGroup;
  animator->BindFloat("CoverAlpha", [c](float a) {
    if (!c) return;
    c->alpha = a;
    c->blocksRaycasts = a > 0;  // no press reaches a scene that is being covered
  });
  animator->BindFloat("GatheringAlpha", [g](float a) {
    if (g) g->alpha = a;
  });
  tc->SceneTransitionAnim = animator;
  root->SetActive(true);  // it claims the process's instance, which outlives the scene
  return *tc;
}

void ChangeScene(std::string_view sceneName) {
  if (TransitionCanvas* tc = TransitionCanvas::Instance())
    tc->DoSceneOutTransition(std::string(sceneName));
  else
    SceneManager::LoadScene(sceneName);
}

void SceneArrived() {
  if (TransitionCanvas* tc = TransitionCanvas::Instance()) tc->DoSceneInTransition();
}

void SceneInOnLoad::Watch(std::string sceneName) {
  // Drops the earlier subscription first, so one hook watches at most one scene name.
  Stop();
  // The notice comes for other scenes too, hence the name test; the lambda owns its copy of the
  // name.
  id_ = SceneManager::SubscribeSceneLoaded([name = std::move(sceneName)](Scene& scene) {
    if (scene.name() == name) SceneArrived();
  });
}

void SceneInOnLoad::Stop() {
  if (id_) SceneManager::UnsubscribeSceneLoaded(id_);
  // Zero means no subscription, so OnDisable followed by the destructor unsubscribes once.
  id_ = 0;
}

WOBBLE_REGISTER_COMPONENT(SceneEntrance, WOBBLE_FIELD(SceneName))

WOBBLE_REGISTER_COMPONENT(TransitionCanvas, WOBBLE_FIELD(LoadingGamePanel), WOBBLE_FIELD(SceneTransitionAnim),
                          WOBBLE_FIELD(PlayersCountText))

}  // namespace wobble
