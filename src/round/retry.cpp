/*
 * Carries out the end and pause screens' buttons: each handler passes through Press, adjusts the
 * tournament state if needed and then changes scene. Press lets one press through per component,
 * and nothing here resets isClicked, so a second button on the same screen is ignored too.
 */
#include "round/retry.hpp"

#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/scene.hpp"
#include "round/game_controller.hpp"
#include "services/sound_manager.hpp"

namespace wobble {

void Retry::OnEnable() {
  const LevelManager* lm = LevelManager::Instance();
  const bool tournament = lm && lm->IsTournmentMode;
  if (RetryButton) RetryButton->SetActive(!IsWinScreen && !tournament);
  if (ContinueButton) ContinueButton->SetActive(true);
  if (MenuButton) MenuButton->SetActive(!IsWinScreen && tournament);
}

// The pause is ended before time is set to 1, since a controller still paused would go on holding
// time still.
bool Retry::Press() {
  if (isClicked) return false;
  isClicked = true;
  if (GameController* gc = GameController::Instance()) gc->EndPause();
  Time::SetTimeScale(1);
  return true;
}

void Retry::RetryClicked() {
  if (!Press()) return;
  ChangeScene(SceneManager::GetActiveScene().name());
}

// A tournament in section 2, say, returns to the menu scene; section 4, a normal round or a
// missing LevelManager leads to the result.
void Retry::HomeClicked() {
  if (!Press()) return;
  const LevelManager* lm = LevelManager::Instance();
  ChangeScene(lm && lm->IsTournmentMode && lm->SectionNumber != 4 ? "_MainMenu" : "_Result");
}

void Retry::RestartHomeClicked() {
  if (!Press()) return;
  if (LevelManager* lm = LevelManager::Instance()) {
    lm->SectionNumber = 1;
    if (TransitionCanvas::Instance()) {
      lm->ResetTournament();
      lm->LevelContinued = false;
    }
    // A skin worn for a single try is given back here, so leaving early does not keep it selected.
    if (lm->IsCharecterTryingOnce) {
      lm->IsCharecterTryingOnce = false;
      Pref::SelectedSkin.Set(lm->OriginalSelectedCharecter);
    }
  }
  if (SoundManager* s = SoundManager::Instance()) {
    s->StopBGM();
    s->PlayRandomMenuMusic();
  }
  ChangeScene("_MainMenu");
}

void Retry::ResultClicked() {
  if (!Press()) return;
  ChangeScene("_Result");
}

WOBBLE_REGISTER_COMPONENT(Retry, WOBBLE_FIELD(isClicked), WOBBLE_FIELD(IsWinScreen),
                          WOBBLE_FIELD(RetryButton), WOBBLE_FIELD(ContinueButton), WOBBLE_FIELD(MenuButton))

}  // namespace wobble
