/*
 * Runs the tutorial as a state machine polled every frame: _StepIndex selects the condition to
 * test, and meeting it swaps the old step's panel and scenery for the next one's.
 * _stepCompleteTransitioning pauses that polling while the next panel animates in. The fans
 * advance on their own index, though they share the player's position and the drop count with the
 * steps. Pressing play leads through timed callbacks to the first panel, while skipping or
 * claiming the dance leads to the reward area or straight to the menu.
 */
#include "levels/tutorial_level.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "characters/hand_contact.hpp"
#include "core/level.hpp"
#include "core/prefs_keys.hpp"
#include "core/scene_progress.hpp"
#include "platform/anim/animator.hpp"
#include "platform/input/input.hpp"
#include "platform/render/camera.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/analytics.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/graphic.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

namespace {
void Event(std::string_view name) {
  AnalyticsSink::Current().DesignEvent(name);
}
void Play(ClipPtr SoundManager::*clip) {
  // The clip is passed as a pointer to member so that it is read only once the manager is known to
  // exist.
  if (SoundManager* s = SoundManager::Instance()) s->PlayFX(s->*clip, 0.6f);
}
bool Used(const char* axis) {
  return Input::GetAxisRaw(axis) != 0;
}
void SetActive(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}
}  // namespace

void TutorialLevel::OnEnable() {
  ClaimSceneInstance(this);
  // Only the component that won the scene's instance slot becomes the current course, so a
  // duplicate cannot take over respawns and drop counts.
  if (Instance() == this) TutorialCourse::SetCurrent(this, this);
  Ref<TutorialLevel> self = this;
  sceneLoaded_ = SceneManager::SubscribeSceneLoaded([self](Scene&) {
    if (self) self->Invoke(&TutorialLevel::StartPanelAnimDelay, 0.5f);
  });
}

void TutorialLevel::OnDisable() {
  if (sceneLoaded_) SceneManager::UnsubscribeSceneLoaded(sceneLoaded_);
  // Clearing the id makes a second disable a no-op.
  sceneLoaded_ = 0;
}

void TutorialLevel::StartPanelAnimDelay() {
  SetActive(StartPanelAnim, true);
}

void TutorialLevel::Start() {
  Event("LevelPlayCounts : " + std::to_string(Pref::PlayCounts.Get()));
  Event("Tutorial : TutorialPanelView");
}

// ---------------------------------------------------------------- play and the step panels

void TutorialLevel::PlayTutorial() {
  Event("Tutorial : Play");
  SetActive(MenuScreen, false);
  SetActive(GamePlayScreen, true);
  ui::CanvasGroup* group = GamePlayScreen ? GamePlayScreen->GetComponent<ui::CanvasGroup>() : nullptr;
  Ref<TutorialLevel> self = this;
  auto shown = [self, group = Ref<ui::CanvasGroup>(group)] {
    if (!self) return;
    if (group) group->interactable = true;
    SetActive(self->Trainer, true);
    self->Invoke(&TutorialLevel::StartTutorial, 1.5f);
  };
  // With a canvas group the screen fades in for 0.3 s before shown runs, so the first step panel
  // comes about 1.8 s after the press. Without one shown runs at once and the wait is 1.5 s.
  if (group)
    DOFade(
        group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1, 0.3f)
        .OnComplete(shown);
  else
    shown();
  Play(&SoundManager::ButtonClick);
}

void TutorialLevel::ShowStepPanel(float overshoot, float settle) {
  if (_StepIndex >= static_cast<int>(_StepsUIObjects.size()) || !_StepsUIObjects[_StepIndex]) return;
  SceneObject* panel = _StepsUIObjects[_StepIndex].get();
  panel->SetActive(true);
  Ref<TutorialLevel> self = this;
  // The scenery appears and step polling resumes only when both scalings have ended, 0.4 s in all.
  // Until then the player's input cannot complete a step whose panel is still growing.
  Tweens::NewSequence()
      .Append(DOScale(&panel->transform(), overshoot, 0.3f))
      .Append(DOScale(&panel->transform(), settle, 0.1f))
      .OnComplete([self] {
        if (!self) return;
        const int i = self->_StepIndex;
        if (i < static_cast<int>(self->_StepsEnvironmentObjects.size()))
          SetActive(self->_StepsEnvironmentObjects[i], true);
        self->_stepCompleteTransitioning = false;
      })
      .SetTarget(&panel->transform());
}

void TutorialLevel::StartTutorial() {
  SetActive(IntroPop, false);
  ShowStepPanel(1.3f, 1.2f);
}

// Hides everything belonging to the old index before advancing it. Going from step 0 to step 1,
// scenery 0 and panel 0 disappear, the index becomes 1, panel 1 grows to 1.1 and settles at 1.0,
// and then scenery 1 appears.
void TutorialLevel::StepCompleted() {
  _stepCompleteTransitioning = true;
  if (_StepIndex < static_cast<int>(_StepsEnvironmentObjects.size()))
    SetActive(_StepsEnvironmentObjects[_StepIndex], false);
  // The finished step's panel makes way for the next one.
  if (_StepIndex < static_cast<int>(_StepsUIObjects.size())) SetActive(_StepsUIObjects[_StepIndex], false);
  _StepIndex += 1;
  ShowStepPanel(1.1f, 1.0f);
  // Past the last panel ShowStepPanel returns before starting a tween, so no completion callback
  // would lower the flag.
  if (_StepIndex >= static_cast<int>(_StepsUIObjects.size())) _stepCompleteTransitioning = false;
}

// ---------------------------------------------------------------- each frame

void TutorialLevel::Update() {
  if (!_stepCompleteTransitioning) RunStep();
  // Fans are handled outside the transition check, so they can rise while a step panel is still
  // animating. They wait for the trainer, which PlayTutorial activates.
  if (Trainer && Trainer->activeSelf()) RaiseFans();
}

void TutorialLevel::RemoveHint(bool used) {
  if (!used || _StepIndex >= static_cast<int>(_StepsEnvironmentObjects.size())) return;
  SceneObject* step = _StepsEnvironmentObjects[_StepIndex].get();
  // Child 0 counts as a hint only while it has a sibling. In a step made of a hint and one other
  // object, the other becomes child 0 once the hint is gone, and this check keeps further input
  // from destroying it.
  if (!step || step->transform().childCount() <= 1) return;
  SceneObject* hint = step->transform().GetChild(0)->gameObject();
  if (hint->activeSelf()) Destroy(hint);
}

void TutorialLevel::RunStep() {
  if (!_PlayerCenterofMass) return;
  const Vec3 com = _PlayerCenterofMass->position();
  switch (_StepIndex) {
    case 0:
      RemoveHint(Used("Horizontal") || Used("Vertical"));
      // The distance is measured in all three axes, so height counts as well: a centre of mass 3.9
      // units from the marker completes the step, one 4.1 units away does not.
      if (_MoveTarget && glm::distance(com, _MoveTarget->position()) <= kMoveReach) {
        Transform* marker = _MoveTarget.get();
        const Vec3 s = marker->localScale();
        Ref<SceneObject> o = marker->gameObject();
        // The marker is flattened to zero height with its width and depth kept, then hidden. The
        // callback holds the object and tests it, since it runs 0.3 s later.
        DOScale(marker, Vec3(s.x, 0, s.z), 0.3f).OnComplete([o] {
          if (o) o->SetActive(false);
        });
        StepCompleted();
        Event("Tutorial : Player Move Comleted");
      }
      break;
    case 1: {
      const bool swiped = Used("Mouse X") || Used("Mouse Y");
      const bool still = !Used("Horizontal") && !Used("Vertical");
      SceneObject* step = _StepsEnvironmentObjects.size() > 1 ? _StepsEnvironmentObjects[1].get() : nullptr;
      // Looking around counts only without movement input and while the hint is still active.
      // Zeroing LookTime then satisfies the test below in the same frame.
      if (swiped && still && step && step->transform().childCount() > 1) {
        SceneObject* hint = step->transform().GetChild(0)->gameObject();
        if (hint->activeSelf()) {
          Destroy(hint);
          LookTime = 0;
        }
      }
      if (LookTime <= 0) {
        SetActive(TutorialCenterPlatform, true);
        SetActive(EnemyObject, true);
        StepCompleted();
        Event("Tutorial : Camera Rotation Comleted");
      }
      break;
    }
    case 2:
      RemoveHint(Used("Jump"));
      // Only forward progress along z is compared, so height and sideways position do not matter.
      if (_JumpTarget && com.z > _JumpTarget->position().z) {
        StepCompleted();
        Event("Tutorial : Jump Comleted");
      }
      break;
    case 3:
      UpdateGrabIcon();
      RemoveHint(Used("Grab"));
      // The count is never reset here, so a dummy dropped during an earlier step completes this
      // one on its first poll.
      if (_TargetDroped >= 1) {
        SetActive(TutorialBridge, true);
        StepCompleted();
        Event("Tutorial : Grab And Throw Comleted");
      }
      break;
    case 4:
      // This step does not advance the index, so the active in-play screen serves as the once-only
      // guard. Hiding it keeps the win sound and the event from repeating every frame.
      if (_FinalTarget && com.z > _FinalTarget->position().z && GamePlayScreen &&
          GamePlayScreen->activeSelf()) {
        GamePlayScreen->SetActive(false);
        if (TutorialCompletedScreen && !TutorialCompletedScreen->activeSelf()) {
          TutorialCompletedScreen->SetActive(true);
          Play(&SoundManager::WinSound);
        }
        if (_StepsEnvironmentObjects.size() > 4) SetActive(_StepsEnvironmentObjects[4], false);
        Event("Tutorial : FinishLine Crossed Comleted");
      }
      break;
    default:
      break;
  }
}

void TutorialLevel::RaiseFans() {
  // Activates one fan and moves it to local height y over one second; a missing row is skipped.
  auto raise = [this](size_t row, float y) {
    if (row >= fans.size() || !fans[row]) return;
    fans[row]->gameObject()->SetActive(true);
    DOLocalMoveY(fans[row].get(), y, 1);
  };
  // Each case moves the index on as it raises its fan, so no tween is restarted on later frames,
  // and the fans rise strictly in order.
  switch (fansIndex) {
    case 0:
      raise(0, 4.5f);
      fansIndex = 1;
      break;
    case 1:
      if (_PlayerCenterofMass && fans.size() > 1 && fans[1] &&
          _PlayerCenterofMass->position().z > fans[1]->position().z - 8) {
        raise(1, 4);
        fansIndex = 2;
      }
      break;
    case 2:
      if (_TargetDroped >= 1) {
        raise(2, 3);
        fansIndex = 3;
      }
      break;
    default:
      break;
  }
}

void TutorialLevel::UpdateGrabIcon() {
  grabIcon_.Follow(GrabIcon.get(), leftHand.get(), rightHand.get());
}

// ---------------------------------------------------------------- skip, reward and the way to the menu

bool TutorialLevel::OpenRewardArea() {
  // On a repeat visit the reward is bypassed, and false tells the callers to stop. ToMenu plays
  // the click itself, so they must not play it again.
  if (Pref::TutorialShown.Get() == 1) {
    ToMenu();
    return false;
  }
  // Set before the area opens, so a second press on skip or reward goes to the menu.
  Pref::TutorialShown.Set(1);
  SetActive(GameElements, false);
  SetActive(Tutorial, false);
  SetActive(RewardArea, true);
  if (RewardCharecter) RewardCharecter->SetInteger("DanceNumber", 1);
  Pref::SelectedDance.Set(1);
  return true;
}

void TutorialLevel::SkipClicked(bool InGame) {
  if (!OpenRewardArea()) return;
  Event(InGame ? "Tutorial : SkippedIngame" : "Tutorial : SkippedInStart");
  Invoke(&TutorialLevel::RewardDelay, 0.6f);
  Play(&SoundManager::ButtonClick);
}

void TutorialLevel::RewardDance() {
  if (!OpenRewardArea()) return;
  Invoke(&TutorialLevel::RewardDelay, 0.6f);
  Play(&SoundManager::ButtonClick);
}

void TutorialLevel::RewardDelay() {
  Play(&SoundManager::Confetti);
  HeavyVibration();
}

void TutorialLevel::ToMenu() {
  Play(&SoundManager::ButtonClick);
  StartCoroutine(LoadMenu());
}

Routine TutorialLevel::LoadMenu() {
  if (SceneTransitionAnim) SceneTransitionAnim->Play("SceneTransition", 0, 0);
  // Gives the transition half a second on screen before the loading canvas covers it.
  co_await WaitForSeconds(0.5f);
  SetActive(LoadingCanvas, true);
  co_await LoadSceneShowingProgress("_MainMenu", progress, ProgressText);
}

// ---------------------------------------------------------------- respawns

bool TutorialLevel::ResetsPlayer() const {
  return _CurrentLevel && _CurrentLevel->_CanResetPlayers;
}

Vec3 TutorialLevel::RespawnPoint(const Vec3& start) const {
  const Vec3 atStart = start + Vec3(0, 3, 0);
  if (_StepIndex == 0) return atStart;
  // Steps 3 and later use point 1. If that point stands at height 2, the player returns at height
  // 5, because every respawn is lifted by 3.
  const size_t index = (_StepIndex == 1 || _StepIndex == 2) ? 0 : 1;
  if (index < SpawnPoints.size() && SpawnPoints[index]) return SpawnPoints[index]->position() + Vec3(0, 3, 0);
  // A missing point is logged and falls back to the lifted start position, so the caller still
  // gets a usable place.
  Logger::Warning("tutorial respawn: spawn point " + std::to_string(index) +
                  " is missing; back to the start");
  return atStart;
}

// SceneTransitionAnim and progress are not registered as fields; LoadMenu skips the transition
// when no animator has been assigned.
WOBBLE_REGISTER_COMPONENT(TutorialLevel, WOBBLE_FIELD(TutorialCompletedScreen),
                          WOBBLE_FIELD(_PlayerCenterofMass), WOBBLE_FIELD(StartPanelAnim),
                          WOBBLE_FIELD(Trainer), WOBBLE_FIELD(IntroPop), WOBBLE_FIELD(_StepsUIObjects),
                          WOBBLE_FIELD(_StepsEnvironmentObjects), WOBBLE_FIELD(_StepIndex),
                          WOBBLE_FIELD(_MoveTarget), WOBBLE_FIELD(_TargetDroped), WOBBLE_FIELD(_GapEdge),
                          WOBBLE_FIELD(_JumpTarget), WOBBLE_FIELD(_FinalTarget), WOBBLE_FIELD(TutorialBridge),
                          WOBBLE_FIELD(TutorialCenterPlatform), WOBBLE_FIELD(LookTime),
                          WOBBLE_FIELD(leftHand), WOBBLE_FIELD(rightHand), WOBBLE_FIELD(_CurrentLevel),
                          WOBBLE_FIELD(fans), WOBBLE_FIELD(fansIndex), WOBBLE_FIELD(SpawnPoints),
                          WOBBLE_FIELD(RewardCharecter), WOBBLE_FIELD(GameElements), WOBBLE_FIELD(Tutorial),
                          WOBBLE_FIELD(RewardArea), WOBBLE_FIELD(EnemyObject), WOBBLE_FIELD(ProgressText),
                          WOBBLE_FIELD(LoadingCanvas), WOBBLE_FIELD(MenuScreen), WOBBLE_FIELD(GamePlayScreen),
                          WOBBLE_FIELD(GrabIcon))

}  // namespace wobble
