/*
 * Keeps the HUD in step with the round and lets two of its counters decide the outcome. The count
 * methods recount the whole roster on each call instead of adding up events, so repeated calls do
 * not drift. When the seats fill without the player the round is lost, and when enough others are
 * out it is won; both paths also hand out the remaining positions in the LevelManager's list. The
 * sound and vibration toggles write the saved setting and the icon together, and CountingPanel
 * animates the count-in.
 */
#include "round/ui_controller.hpp"

#include <algorithm>

#include "characters/id_card.hpp"
#include "characters/velk_controller.hpp"
#include "core/level.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "levels/football.hpp"
#include "platform/audio/audio.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/scene/fields.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/graphic.hpp"
#include "round/game_controller.hpp"
#include "services/haptics_manager.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {

bool Active(const Ref<SceneObject>& o) {
  return o && o->activeSelf();
}

void SetText(const Ref<ui::Label>& label, std::string text) {
  if (label) label->text = std::move(text);
}

void SetSprite(const Ref<ui::Image>& image, const ui::SpriteRef& sprite) {
  if (image) image->sprite = sprite;
}

}  // namespace

// The shown count is held between 0 and the seats: 12 qualified for 10 seats reads 10/10. The
// inner max keeps the upper bound from falling below the lower one, which std::clamp does not
// allow.
std::string UIController::QualifiedText(int count, int seats) {
  return "QUALIFIED \n<size=80>" + std::to_string(std::clamp(count, 0, std::max(seats, 0))) + "/" +
         std::to_string(seats);
}

std::string UIController::EliminatedText(int count, int limit) {
  return "ELIMINATED \n<size=80>" + std::to_string(std::clamp(count, 0, std::max(limit, 0))) + "/" +
         std::to_string(limit);
}

void UIController::Awake() {
  instance_ = this;
}

void UIController::Start() {
  // 1 means on and 2 means off; any other stored value leaves the icon and volume as they were
  // built.
  switch (Pref::SoundOn.Get(Pref::kSoundOnIconsDefault)) {
    case 1:
      SetSprite(SoundOnOffImage, SoundOnSprite);
      AudioListener::SetVolume(1);
      break;
    case 2:
      SetSprite(SoundOnOffImage, SoundOffSprite);
      AudioListener::SetVolume(0);
      break;
    default:
      break;
  }
  SetSprite(VibrationOnOffImage, Pref::IsVibrationOn.Get() == 1 ? VibrationOnSprite : VibrationOffSprite);
}

void UIController::UpdateQualifiedCountText() {
  // The first count to arrive picks the panel for the round; if elimination already shows, this
  // one stays hidden.
  if (!Active(QualificationHolder) && !Active(EliminationHolder) && QualificationHolder)
    QualificationHolder->SetActive(true);
  GameController* gc = GameController::Instance();
  LevelManager* lm = LevelManager::Instance();
  if (!gc || !lm || !gc->_CurrentLevel) return;
  int q = 0;
  for (auto& v : gc->AllPlayers)
    if (v && v->_IsQualified) ++q;
  const int seats = gc->_CurrentLevel->_QualificationSeats;
  SetText(QualificationResultCountText, QualifiedText(q, seats));
  if (q >= seats && gc->_Player && !gc->_Player->_IsQualified) {
    // Everyone still without a position (0) gets the next one in list order: with
    // CurrentPositionNumber at 10 the first receives 11. This is done before DoGameOver, so the
    // positions are complete when the loss begins.
    for (auto& info : lm->AllPlayersInfo)
      if (info->_Position == 0) info->_Position = ++lm->CurrentPositionNumber;
    gc->DoGameOver();
  }
}

void UIController::UpdateEliminatedCountText() {
  if (!Active(QualificationHolder) && !Active(EliminationHolder) && EliminationHolder)
    EliminationHolder->SetActive(true);
  // In a round that shows the qualification panel, deaths are not counted and cannot win it.
  if (!Active(EliminationHolder)) return;
  GameController* gc = GameController::Instance();
  LevelManager* lm = LevelManager::Instance();
  if (!gc || !lm || !gc->_CurrentLevel) return;
  int e = 0;
  for (auto& v : gc->AllPlayers)
    if (v && v->_IsDead) ++e;
  const int limit = gc->_CurrentLevel->_EliminationCount;
  SetText(EliminationResultCountText, EliminatedText(e, limit));
  if (e < limit || !gc->_Player || gc->_Player->_IsDead) return;
  gc->DoGameWin();
  // Outside section 4 the tournament list shrinks to the living, with the player moved to the
  // front. That has to happen before the loop below, which depends on the order.
  if (lm->IsTournmentMode && lm->SectionNumber != 4) {
    Logger::Info("Watch Out Geting position To Zero ");
    std::vector<PlayerInfoRef> survivors;
    for (auto& v : gc->AllPlayers) {
      if (!v || v->_IsDead || v.get() == gc->_Player.get()) continue;
      auto* card = v->GetComponent<IdCard>();
      if (card && card->_info) survivors.push_back(card->_info);
    }
    if (auto* card = gc->_Player->GetComponent<IdCard>(); card && card->_info)
      survivors.insert(survivors.begin(), card->_info);
    lm->AllPlayersInfo = std::move(survivors);
  }
  // Hands out positions from the back, counting down: with three unplaced and the number at 3, the
  // last gets 3, the middle 2 and the first 1. The player, placed at the front above, thus gets
  // the best one.
  for (auto it = lm->AllPlayersInfo.rbegin(); it != lm->AllPlayersInfo.rend(); ++it)
    if ((*it)->_Position == 0) (*it)->_Position = lm->CurrentPositionNumber--;
}

void UIController::UpdateGoalsCountText() {
  if (TeamHolder && !TeamHolder->activeSelf()) TeamHolder->SetActive(true);
  const FootBallLevel* match = FootBallLevel::Instance();
  SetText(TeamResultCountText, std::to_string(match ? match->Team1Goals : 0) + "-" +
                                   std::to_string(match ? match->Team2Goals : 0));
}

void UIController::ShowClock(const std::string& text) {
  if (!_ClockText) return;
  if (SceneObject* panel = _ClockText->gameObject()->parent(); panel && !panel->activeSelf())
    panel->SetActive(true);
  // Writes only on a change, so the clock can be reported every frame without touching the label.
  if (_ClockText->text != text) _ClockText->text = text;
}

void UIController::SoundToggle() {
  SoundManager* sound = SoundManager::Instance();
  // Any value other than 1 counts as off here and is switched to 1. CheckSound follows once the
  // new value is stored.
  if (Pref::SoundOn.Get() == 1) {
    SetSprite(SoundOnOffImage, SoundOffSprite);
    Pref::SoundOn.Set(2);
  } else {
    if (sound) sound->PlayClick();
    SetSprite(SoundOnOffImage, SoundOnSprite);
    Pref::SoundOn.Set(1);
  }
  if (sound) sound->CheckSound();
}

void UIController::VibrationToggle() {
  // Flips between 0 and 1. The new value is stored before the vibration is requested.
  const int now = 1 - Pref::IsVibrationOn.Get();
  Pref::IsVibrationOn.Set(now);
  HeavyVibration();
  SetSprite(VibrationOnOffImage, now == 1 ? VibrationOnSprite : VibrationOffSprite);
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayClick();
}

void CountingPanel::OnEnable() {
  StartCoroutine(Count());
}

// Display only: it calls nothing when it ends. The four steps take four times TickInterval, and an
// interval above 0.25 seconds lets each shrink from 1.6 to 1 finish before the next step resets
// the scale.
Routine CountingPanel::Count() {
  static const char* const kSteps[] = {"3", "2", "1", "GO!"};
  for (const char* step : kSteps) {
    if (Number) {
      Number->text = step;
      Number->transform().SetLocalScale(Vec3(1.6f));
      DOScale(&Number->transform(), 1.0f, 0.25f).SetEase(Ease::OutBack);
    }
    PopSound();
    co_await WaitForSeconds(TickInterval);
  }
}

void CountingPanel::PopSound() {
  if (SoundManager* sound = SoundManager::Instance()) sound->PlayFX(sound->Counter, 1.0f, true);
}

WOBBLE_REGISTER_COMPONENT(
    UIController, WOBBLE_FIELD(MenuScreen), WOBBLE_FIELD(GamePlayScreen), WOBBLE_FIELD(GameWinScreen),
    WOBBLE_FIELD(GameLoseScreen), WOBBLE_FIELD(PauseScreen), WOBBLE_FIELD(LevelInstructionScreen),
    WOBBLE_FIELD(NormalLevelSkipScreen), WOBBLE_FIELD(TournamentLevelSkipScreen),
    WOBBLE_FIELD(QualificationHolder), WOBBLE_FIELD(EliminationHolder), WOBBLE_FIELD(TeamHolder),
    WOBBLE_FIELD(GrabIcon), WOBBLE_FIELD(HeadArrowIcon), WOBBLE_FIELD(QualificationResultCountText),
    WOBBLE_FIELD(EliminationResultCountText), WOBBLE_FIELD(TeamResultCountText),
    WOBBLE_FIELD(LevelInstructionTitleText), WOBBLE_FIELD(LevelInstructionDescriptionText),
    WOBBLE_FIELD(NormalInstructionPlayBtn), WOBBLE_FIELD(SoundOnOffImage), WOBBLE_FIELD(VibrationOnOffImage),
    WOBBLE_FIELD(_ClockText), WOBBLE_FIELD(CountdownText))
WOBBLE_REGISTER_COMPONENT(CountingPanel, WOBBLE_FIELD(Number), WOBBLE_FIELD(TickInterval))

}  // namespace wobble
