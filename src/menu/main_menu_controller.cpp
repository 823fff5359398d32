/*
 * Turns saved progress into the menu's map, counters and buttons, and carries a press through to
 * the gameplay scene. Start2 fills the view from the preferences and LevelManager, and counts in
 * openLevels the won levels that head the order. A round start then runs as a chain of coroutines:
 * a normal level loads _GamePlay directly after the count, while a tournament round loads it held
 * back until GoToGamePlay raises IsLoadGamePlay. LevelSelected and IsStartingTournment are shared
 * latches by which the entry points refuse a second start, and the chosen round itself travels in
 * LevelManager.
 */
#include "menu/main_menu_controller.hpp"

#include <algorithm>
#include <string>

#include "ads/ads_manager.hpp"
#include "core/level_manager.hpp"
#include "core/prefs_keys.hpp"
#include "core/xp_level.hpp"
#include "menu/menu_rules.hpp"
#include "platform/anim/animator.hpp"
#include "platform/runtime/logger.hpp"
#include "platform/runtime/random.hpp"
#include "platform/runtime/routine.hpp"
#include "platform/runtime/settings.hpp"
#include "platform/runtime/time.hpp"
#include "platform/scene/fields.hpp"
#include "platform/scene/objects.hpp"
#include "platform/scene/scene.hpp"
#include "platform/services/analytics.hpp"
#include "platform/services/memory.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/graphic.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/rich_text.hpp"
#include "platform/ui/text_field.hpp"
#include "services/analytics.hpp"
#include "services/haptics_manager.hpp"
#include "services/internet_check.hpp"
#include "services/outside_links.hpp"
#include "services/sound_manager.hpp"

namespace wobble {
namespace {

constexpr const char* kSuccessVideoLine = "\n\n\nSuccess callbak here\n\n\n";
constexpr const char* kFailedVideoLine = "\n\n\nFailed callbak here\n\n\n";
// An index into AddedScreens, not Screens; the scene builder pads that list with nulls so that the
// reveal lands on 3.
constexpr int kRevealScreen = 3;
// An index into Screens; choosing it also hides MenuGeneralItems.
constexpr int kShopScreen = 4;

// A null reference is skipped, so optional objects and the null padding in the screen lists can be
// passed as they are.
void Show(const Ref<SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}
void ShowAll(const std::vector<Ref<SceneObject>>& list, bool shown) {
  for (const Ref<SceneObject>& o : list) Show(o, shown);
}
void SetSprite(const Ref<ui::Image>& image, const ui::SpriteRef& sprite) {
  if (image) image->sprite = sprite;
}
// Bounds-checked lookup: a negative index or one past the end gives null instead of undefined
// behaviour, which matters because a level order may hold -1. The pointer goes straight into the
// vector, so it must not be kept across a change of the list.
template <class T>
const T* At(const std::vector<T>& list, int i) {
  return i >= 0 && i < static_cast<int>(list.size()) ? &list[i] : nullptr;
}
Animator* OverlayAnimator() {
  TransitionCanvas* tc = TransitionCanvas::Instance();
  return tc ? tc->SceneTransitionAnim.get() : nullptr;
}
// The last argument is the fraction of the clip to start from: 0 plays it whole, 0.5 enters it
// half-way. Without an overlay or its animator the call does nothing.
void PlayOverlay(const char* state, float from) {
  if (Animator* a = OverlayAnimator()) a->Play(state, 0, from);
}
// The rewarded-video protocol's gate: false when no video may be asked for now.
bool TakeVideo() {
  AdsManager* ads = AdsManager::Instance();
  if (!ads || !ads->IsRewardedAvailableToShow) return false;
  // Clearing the flag here claims the video, so a second press is refused until the flag is raised
  // again, which this class does not do itself.
  ads->IsRewardedAvailableToShow = false;
  return true;
}
void LogVideo(bool earned) {
  Logger::Info(earned ? kSuccessVideoLine : kFailedVideoLine);
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void MainMenuController::Awake() {
  ClaimSceneInstance(this);
}

// Every scene load is reported here, so the handler filters by name. It holds a Ref and tests it,
// because the notification may come when the controller is already gone.
void MainMenuController::OnEnable() {
  sceneLoadedId_ = SceneManager::SubscribeSceneLoaded([self = Ref<MainMenuController>(this)](Scene& s) {
    if (self && s.name() == "_MainMenu") self->OnSceneLoaded(s);
  });
  DeviceMemory::UnloadUnusedAssets();
  DeviceMemory::Trim();
}

void MainMenuController::OnDisable() {
  if (sceneLoadedId_) SceneManager::UnsubscribeSceneLoaded(sceneLoadedId_);
  // Zero stands for "not subscribed", so another disable without an enable in between unsubscribes
  // nothing.
  sceneLoadedId_ = 0;
}

// Brings the icons and the music in line with the stored settings, then fills the menu. Sound is
// stored as 1 for on and 2 for off, vibration as 1 and 0; with another value the icon stays as the
// scene placed it.
void MainMenuController::Start() {
  Time::SetTargetFrameRate(30);
  const int sound = Pref::SoundOn.Get(Pref::kSoundOnIconsDefault);
  SoundManager* s = SoundManager::Instance();
  if (sound == 1) {
    SetSprite(SoundOnOffImage, SoundOnSprite);
    if (s) s->OnMusic();
  } else if (sound == 2) {
    SetSprite(SoundOnOffImage, SoundOffSprite);
    if (s) s->OffMusic();
  }
  const int vibration = Pref::IsVibrationOn.Get();
  if (vibration == 1) SetSprite(VibrationOnOffImage, VibrationOnSprite);
  if (vibration == 0) SetSprite(VibrationOnOffImage, VibrationOffSprite);
  Start2();
}

// ---------------------------------------------------------------- menu entry

void MainMenuController::OnSceneLoaded(Scene&) {
  // Decides what the player sees on entry: the map, a fresh tournament or the next section of a
  // running one. SceneArrived is called at a different moment on each path, so a new path has to
  // settle that too.
  Analytics* analytics = Analytics::Instance();
  if (!Pref::LevelAbTested.Exists()) {
    Pref::LevelAbTested.Set(1);
    if (analytics) analytics->LevelAbTestValue = 0;
  }
  if (analytics && analytics->LevelAbTestValue == 1) Show(LevelPanelButton, false);
  // The stored flag lets these two events go out once per installation's saved preferences, not on
  // each return to the menu.
  if (Pref::SplashScreenView.Get() == 0) {
    Pref::SplashScreenView.Set(1);
    AnalyticsSink::Current().DesignEvent("SplashScreenView");
    AnalyticsSink::Current().DesignEvent("MainMenuView");
  }
  LevelManager* lm = LevelManager::Instance();
  if (InternetCheckAndReviewPop* watch = InternetCheckAndReviewPop::Instance())
    if (lm && lm->SectionNumber == 1) watch->MainmenuSceneLoaded();
  if (lm && lm->IsTournmentMode) {
    if (lm->SectionNumber == 1) {
      // With no crown left, TournamentPlayClicked stops at the crown panel, which the player has
      // to see and press, so the arrival is finished first. With a crown the cover stays up and
      // GatheringRoutine deals with it after the count.
      if (Pref::TotalCrowns.Get() <= 0) SceneArrived();
      TournamentPlayClicked(1);
    } else {
      SceneArrived();
      StartNextSection();
    }
    return;
  }
  SceneArrived();
}

// ---------------------------------------------------------------- set-up

void MainMenuController::Start2() {
  // Can run more than once, but openLevels is added to and not reset here: a caller that runs it
  // again must zero the count first, as the skip video does. The key is created with one crown if
  // it does not exist, so a stored 0 is left alone.
  if (!Pref::TotalCrowns.Exists()) Pref::TotalCrowns.Set(1);
  LevelManager* lm = LevelManager::Instance();
  const int n = static_cast<int>(Crowns2.size());
  if (lm) lm->_TotalLevels = static_cast<int>(Maps2.size());
  Pref::LevelOderString.Set("b");
  if (lm) lm->_SelectedLevelSequence = lm->_B;
  Show(LevelSequenceA, false);
  Show(LevelSequenceB, true);
  SetXp(Pref::TotalXp.Get());
  UpdateCoins();
  UpdateCrowns();

  // A slot past the order, or a key index with no picture, is skipped: the scene's lists disagree.
  const std::vector<int> none;
  // Binds to the manager's own list without copying it. With no manager the order is empty, and
  // the loops below stop at their first slot.
  const std::vector<int>& order = lm ? lm->_SelectedLevelSequence : none;
  // Sets the map picture and the crown of one slot. The two are independent: a level id of -1 has
  // no entry in the picture lists, so its map picture stays while its crown is still updated.
  auto slot = [&](int i, bool open, bool crown) {
    const int* id = At(order, i);
    if (!id) return;
    const ui::SpriteRef* s = At(open ? OpenMaps : OffMaps, *id);
    if (const Ref<ui::Image>* m = At(Maps2, i); m && s) SetSprite(*m, *s);
    if (const Ref<ui::Image>* c = At(Crowns2, i)) SetSprite(*c, crown ? OnCrown : OffCrown);
  };
  if (static_cast<int>(order.size()) < n || static_cast<int>(Maps2.size()) < n)
    Logger::Info(
        "menu: the map has more slots than the level order or the pictures; the rest stay as placed");
  for (int i = 0; i < n; ++i) {
    const int* id = At(order, i);
    if (!id) break;
    const bool won = Pref::Level.Get(*id) != 0;
    slot(i, won, won);
  }
  // Counts the unbroken run of won levels from the start and opens the slot after it. For won,
  // won, not won, won the loop stops at slot 2 with openLevels 2; the later win is not counted.
  for (int i = 0; i < n; ++i) {
    const int* id = At(order, i);
    if (!id) break;
    if (Pref::Level.Get(*id) == 0) {
      slot(i, true, false);
      break;
    }
    ++openLevels;
  }
  Pref::IsBattelRoyleOn.Set(1);
  // When every slot of the map is counted as won there is nothing left for the skip video to
  // unlock.
  if (lm && openLevels >= lm->_TotalLevels) Show(UnlockNextLevelBtn, false);
  SetSprite(TournamentButtonImage, OnTournament);
  // The win count is read before the next line raises it. With no level won and a stored count of
  // 0 this run leaves the flag alone; the following run finds 1 and sets it.
  if (openLevels + Pref::SpecialLevelWins.Get() >= 1) Pref::StartShowingAds.Set(1);
  Pref::SpecialLevelWins.Add(1);
  ProbsSetActive(Pref::SelectedSkin.Get());
  SetVariableButtons();
  // Every level is playable: each slot shows its open picture, and the crowns keep marking the won ones.
  for (int i = 0; i < static_cast<int>(Crowns2.size()); ++i) {
    const int* id = At(order, i);
    if (!id) break;
    slot(i, true, Pref::Level.Get(*id) != 0);
  }
  if (MenuVariableButtons.size() > 1) Show(MenuVariableButtons[1], false);
  // Passing the stored name back through SetUserName cleans it again and fills both the input
  // field and the greeting.
  SetUserName(Pref::UserName.Get());
  SetSideButtonSprite(0);
}

// ---------------------------------------------------------------- the play flow

void MainMenuController::HideScreensForRound() {
  if (TransitionCanvas* tc = TransitionCanvas::Instance()) Show(tc->LoadingGamePanel, true);
  ShowAll(Screens, false);
}

// levelIndex is a map slot, not a level id; NormalLevelRoutine looks the id up in the order. The
// latch is set before the coroutine starts, so more taps during the count are ignored. A press
// while a tournament is starting still gives its click but goes no further.
void MainMenuController::PlayNormalLevel(int levelIndex) {
  if (LevelSelected) return;
  PlayButtonClick();
  if (IsStartingTournment) return;
  LevelSelected = true;
  if (LevelManager* lm = LevelManager::Instance()) {
    lm->IsTournmentMode = false;
    lm->IsSpecialLevel = false;
    lm->levelIndex = levelIndex;
  }
  HideScreensForRound();
  StartCoroutine(NormalLevelRoutine());
}

void MainMenuController::QuickPlayClicked() {
  PlayButtonClicked();
  // The first level not won yet, as its map slot would start it.
  const LevelManager* lm = LevelManager::Instance();
  // The order and the map can differ in length, so the shorter one limits the choice. With 16
  // slots, openLevels 3 starts slot 3, and openLevels 16, with everything won, is pulled back to
  // slot 15. Without a manager slot 0 is passed.
  const int slots = lm ? std::min(static_cast<int>(lm->_SelectedLevelSequence.size()), lm->_TotalLevels) : 0;
  PlayNormalLevel(slots > 0 ? std::min(openLevels, slots - 1) : 0);
}

// The delay runs beside the count that both callers start right after this, so the hint appears
// 1.3 seconds in. The Ref is tested because the menu may be gone by then.
void MainMenuController::ShowAditionalBtnsLater() {
  Ref<MainMenuController> self = this;
  Invoke(
      "AditionalBtns",
      [self] {
        if (self) Show(self->AditionalBtns, true);
      },
      1.3f);
}

Routine MainMenuController::NormalLevelRoutine() {
  LevelManager* lm = LevelManager::Instance();
  if (lm) {
    const int* id = At(lm->_SelectedLevelSequence, lm->levelIndex);
    if (!id) {
      Logger::Info("menu: map slot " + std::to_string(lm->levelIndex) + " has no level in the order");
    } else if (*id == -1) {
      // An id of -1 marks a special level and has no round kind; SelectedLevel keeps its value and
      // the flag tells the rest of the game. PlayNormalLevel cleared that flag just before, so it
      // cannot linger from an earlier choice.
      lm->IsSpecialLevel = true;
    } else if (auto kind = MenuRules::RoundKindOfKeyIndex(*id)) {
      lm->SelectedLevel = *kind;
    }
  }
  ShowAditionalBtnsLater();
  if (TransitionCanvas* tc = TransitionCanvas::Instance())
    co_await tc->GatheringCountUp(0.6f, false, CountColor);  // it plays "TransitionEntry" from the start
  if (lm) lm->LevelContinued = false;
  // Activation is not held back on this path, unlike in HeldLoad, so no tap is needed before the
  // scene changes.
  directLoad_ = SceneManager::LoadSceneAsync("_GamePlay");
}

void MainMenuController::UpdateCrowns() {
  const std::string count = std::to_string(Pref::TotalCrowns.Get());
  for (const Ref<ui::Label>& l : CrownCount)
    if (l) l->text = count;
}

// Continued is 0 for a press on the button and 1 when a tournament is taken up again on entry;
// GatheringRoutine uses it to start the overlay half-way. Each accepted call costs one crown.
void MainMenuController::TournamentPlayClicked(int Continued) {
  PlayButtonClick();
  // A round already chosen (a map level loading) takes no tournament on top: it would spend a crown and
  // switch the loading round to tournament mode.
  if (IsStartingTournment || LevelSelected) return;
  Logger::Info("menu: crowns " + std::to_string(Pref::TotalCrowns.Get()));
  Pref::IsBattelRoyleOn.Set(1);
  if (Pref::TotalCrowns.Get() <= 0) {
    // Returning before the latch is set lets the player come back from the reward video and press
    // again.
    Show(CrownRewardPanel, true);
    return;
  }
  // Latched before the crown is spent, so a double tap during the one-second animation cannot pay
  // twice. Nothing in this class clears it; a new controller starts with false.
  IsStartingTournment = true;
  Pref::TotalCrowns.Add(-1);
  UpdateCrowns();
  StartCrownAnim(Continued);
}

// Plays the "-1" label and starts the round when its move ends. The start is kept in one closure
// because it has two ways in: the end of the tween, or at once when the scene has no label to
// animate.
void MainMenuController::StartCrownAnim(int Continued) {
  Ref<MainMenuController> self = this;
  auto begin = [self, Continued] {
    if (!self) return;
    if (LevelManager* lm = LevelManager::Instance()) {
      // The mode changes together with the hiding of the screens, after the animation, not at the
      // press.
      lm->IsTournmentMode = true;
      lm->IsSpecialLevel = false;
    }
    self->HideScreensForRound();
    self->StartCoroutine(self->GatheringRoutine(Continued));
  };
  if (!CrownAnim) {
    begin();
    return;
  }
  ui::RectTransform* rt = CrownAnim.get();
  rt->gameObject()->SetActive(true);
  Ref<ui::RectTransform> anim = CrownAnim;
  // The target is relative to where the label stands now: placed at -40 by the scene builder, it
  // ends at -140.
  const float endY = rt->anchoredPosition().y - 100;
  // The tween reads and writes through a Ref copy, so it finds null instead of a dangling pointer
  // if the label is destroyed while it runs.
  DOAnchorPosY(
      rt, [anim] { return anim ? anim->anchoredPosition() : Vec2(0); },
      [anim](Vec2 p) {
        if (anim) anim->SetAnchoredPosition(p);
      },
      endY, 1.0f)
      .OnComplete(begin);
  if (ui::Label* label = rt->gameObject()->GetComponentInChildren<ui::Label>()) {
    Ref<ui::Label> l = label;
    auto alpha = [l] { return l ? l->color.a : 0.0f; };
    auto setAlpha = [l](float a) {
      if (l) l->color.a = a;
    };
    // The zero-length fade makes the label fully opaque, and its completion starts the 0.8 second
    // fade out. That ends before the one-second move, so the label has vanished when the round
    // starts.
    DOFade(label, alpha, setAlpha, 1, 0).SetEase(Ease::Linear).OnComplete([label = l, alpha, setAlpha] {
      if (label) DOFade(label.get(), alpha, setAlpha, 0, 0.8f);
    });
  }
}

// The first tournament round: count, reveal, ticks, then the held load. The tap panel comes 2.6 +
// 2.0 = 4.6 seconds after the reveal, which leaves time to read it and gives the load a two-second
// head start.
Routine MainMenuController::GatheringRoutine(int Continued) {
  ShowAditionalBtnsLater();
  if (TransitionCanvas* tc = TransitionCanvas::Instance()) {
    // The count restarts the gathering panel; one carried over from the last round picks it up half-way.
    if (Continued != 0)
      Invoke(
          "EntryHalfWay", [] { PlayOverlay("TransitionEntry", 0.5f); }, 0);
    co_await tc->GatheringCountUp(0.6f, false, CountColor);
  }
  Show(AditionalBtns, false);
  OnAddedSCreenClicked(kRevealScreen);
  // Entered straight from a lost round the cover of that scene change is still up: the exit clip does
  // not lift it, and left there it would swallow the tap that starts the round.
  TransitionCanvas* tc = TransitionCanvas::Instance();
  if (tc && tc->coverAlpha() > 0)
    SceneArrived();
  else
    PlayOverlay("TransitionExit", 0);
  // The drawn level is written into the texts and picture as the overlay leaves, in the same step
  // that shows the screen.
  Reveal(1);
  StartCoroutine(TickRoutine());
  co_await WaitForSeconds(2.6f);
  StartCoroutine(HeldLoad());
  co_await WaitForSeconds(2.0f);
  LevelClicked();
}

// Has the manager draw a level for the section and shows its name, text and picture. Without a
// manager or a drawn level the previous contents stay, and a key index outside OpenMaps leaves
// just the picture unchanged.
void MainMenuController::Reveal(int section) {
  LevelManager* lm = LevelManager::Instance();
  if (!lm) return;
  const LevelType* level = lm->DrawSectionLevel(section);
  if (!level) return;
  if (LevelNameText) LevelNameText->text = level->Name;
  if (LevelDescriptionText) LevelDescriptionText->text = level->Description;
  if (ChosenMap) {
    const CatalogueEntry& e = Catalogue::Of(level->Type);
    if (const ui::SpriteRef* s = At(OpenMaps, e.keyIndex)) ChosenMap->sprite = *s;
  }
}

void MainMenuController::StartNextSection() {
  HideScreensForRound();
  StartCoroutine(NextSectionRoutine());
}

// Sections 2 and 3 skip the count, so the load starts together with the reveal and the tap panel
// follows after 4 + 2 = 6 seconds. No crown is spent on this path.
Routine MainMenuController::NextSectionRoutine() {
  if (Animator* a = OverlayAnimator()) a->SetEnabled(true);
  OnAddedSCreenClicked(kRevealScreen);
  LevelManager* lm = LevelManager::Instance();
  const int section = lm ? lm->SectionNumber : 0;
  if (section == 2 || section == 3) Reveal(section);
  StartCoroutine(HeldLoad());
  StartCoroutine(TickRoutine());
  co_await WaitForSeconds(4.0f);
  co_await WaitForSeconds(2.0f);
  LevelClicked();
}

// Gives about a second of wheel ticks, one per 0.1 seconds. In single precision ten additions of
// 0.1 come out just above 1, so the loop ends after ten ticks, not eleven.
Routine MainMenuController::TickRoutine() {
  co_await WaitForNextFrame();
  float t = 0;
  while (t <= 1) {
    co_await WaitForSeconds(0.1f);
    if (SoundManager* s = SoundManager::Instance()) s->PlayFX(s->SpinWheelTicks, 0.6f, true);
    t += 0.1f;
  }
}

// Loads _GamePlay in the background but keeps it from activating, then polls IsLoadGamePlay once
// per frame. The flag may be raised before the load is ready; the switch then follows as soon as
// both are done.
Routine MainMenuController::HeldLoad() {
  heldLoad_ = SceneManager::LoadSceneAsync("_GamePlay");
  heldLoad_->allowSceneActivation = false;
  while (heldLoad_ && !heldLoad_->isDone()) {
    if (IsLoadGamePlay && !heldLoad_->allowSceneActivation) {
      PlayOverlay("SceneTransition", 0);
      // The overlay clip gets a second to cover the menu before the scene may change. The
      // activation test in the condition above keeps the clip from being started again on later
      // frames.
      co_await WaitForSeconds(1.0f);
      heldLoad_->allowSceneActivation = true;
    }
    co_await WaitForNextFrame();
  }
}

// Ends both tournament routines by offering the tap. It sets the same latch as a map choice, so
// the panel is shown once and PlayNormalLevel is refused from here on.
void MainMenuController::LevelClicked() {
  if (LevelSelected) return;
  Show(TapToStartPanel, true);
  LevelSelected = true;
}

// Does not load anything itself: it raises the flag that HeldLoad polls.
void MainMenuController::GoToGamePlay() {
  IsLoadGamePlay = true;
  PlayButtonClick();
}

void MainMenuController::PlayTutorialLevel() {
  if (LevelSelected) return;
  StartCoroutine(TutorialLoad());
}

Routine MainMenuController::TutorialLoad() {
  std::shared_ptr<AsyncOperation> load = SceneManager::LoadSceneAsync("_Tutorial");
  PlayOverlay("SceneTransition", 0);
  LevelSelected = true;
  while (!load->isDone()) co_await WaitForNextFrame();
}

// ---------------------------------------------------------------- rewarded videos

void MainMenuController::SkipToNextLevelVideoClicked() {
  if (!TakeVideo()) return;
  PlayButtonClick();
  // Game time stands still while the video is up, so timed menu work does not run on behind it.
  Time::SetTimeScale(0);
  AdsManager::Instance()->ShowRewardedAd([self = Ref<MainMenuController>(this)](bool earned) {
    // Restored before the early return, so a failed video or a destroyed controller does not leave
    // the game frozen.
    Time::SetTimeScale(1);
    LogVideo(earned);
    if (!earned || !self) return;
    Pref::TotalCrowns.Add(1);
    self->UpdateCrowns();
    // openLevels is the index of the first level not won, so this marks exactly that one. When all
    // are won the index lies past the order and nothing is written.
    if (LevelManager* lm = LevelManager::Instance())
      if (const int* id = At(lm->_SelectedLevelSequence, self->openLevels)) Pref::Level.Set(*id, 1);
    // Start2 adds to the count, so without this reset the levels already counted would be counted
    // twice.
    self->openLevels = 0;
    self->Start2();
  });
}

void MainMenuController::GetCrownVideoClicked() {
  if (!TakeVideo()) return;
  PlayButtonClick();
  AdsManager::Instance()->ShowRewardedAd([self = Ref<MainMenuController>(this)](bool earned) {
    LogVideo(earned);
    if (!earned || !self) return;
    Pref::TotalCrowns.Add(1);
    self->UpdateCrowns();
    Show(self->CrownRewardPanel, false);
  });
}

void MainMenuController::BattelRoyleUnLockVideoClicked() {
  if (!TakeVideo()) return;
  PlayButtonClick();
  AdsManager::Instance()->ShowRewardedAd([self = Ref<MainMenuController>(this)](bool earned) {
    LogVideo(earned);
    if (!earned || !self) return;
    Pref::IsBattelRoyleOn.Set(1);
    Pref::TotalCrowns.Add(2);
    self->UpdateCrowns();
    Show(self->TournamentLockedPanel, false);
    SetSprite(self->TournamentButtonImage, self->OnTournament);
  });
}

void MainMenuController::UI_OnRewardedBtn() {
  AdsManager* ads = AdsManager::Instance();
  if (!ads) {
    Logger::Info("AdsManager not found");
    return;
  }
  // The manager was checked separately above just to log its absence. The outcome of this video is
  // logged and brings no reward.
  if (!TakeVideo()) return;
  ads->ShowRewardedAd([](bool earned) { LogVideo(earned); });
}

// ---------------------------------------------------------------- the hub

void MainMenuController::UpdateCoins() {
  const std::string coins = std::to_string(Pref::TotalCoins.Get());
  for (const Ref<ui::Label>& l : CoinsText)
    if (l) l->text = coins;
}

// The bar shows the progress inside the current level: 20 of a span of 50 fills 0.4. The casts
// keep the division from being done in integers, and the span must not be zero.
void MainMenuController::SetXp(int xp) {
  const XpLevel level = XpLevelOf(xp);
  if (XPlevelText) XPlevelText->text = std::to_string(level.level);
  if (XpBar) XpBar->fillAmount = static_cast<float>(level.within) / static_cast<float>(level.span);
  if (XpDetailText) XpDetailText->text = MenuRules::XpDetailText(level);
}

// Everything is hidden first, so at most one screen is up. An index out of range, or one whose
// entry is null, leaves no screen showing.
void MainMenuController::OnSCreenClicked(int index) {
  ShowAll(Screens, false);
  if (const Ref<SceneObject>* s = At(Screens, index)) Show(*s, true);
  ShowAll(MenuGeneralItems, index != kShopScreen);
}

void MainMenuController::OnAddedSCreenClicked(int index) {
  ShowAll(AddedScreens, false);
  if (const Ref<SceneObject>* s = At(AddedScreens, index)) Show(*s, true);
}

// Keeps both button sets in step: all buttons go to their off picture, then the chosen one is lit.
// An index with no button just leaves them all off.
void MainMenuController::SetSideButtonSprite(int index) {
  for (const auto* images : {&SideButtonsImages, &SideButtonsImages2}) {
    for (int i = 0; i < static_cast<int>(images->size()); ++i)
      if (const ui::SpriteRef* off = At(SideButtonsImagesOff, i)) SetSprite((*images)[i], *off);
    if (const ui::SpriteRef* on = At(SideButtonsImagesOn, index))
      if (const Ref<ui::Image>* image = At(*images, index)) SetSprite(*image, *on);
  }
}

void MainMenuController::OffProbs() {
  ShowAll(BatManItems, false);
  ShowAll(WonderWomanItems, false);
  ShowAll(DeadPollItems, false);
}

// Clearing first means at most one character's props are shown; a skin other than these three has
// none.
void MainMenuController::ProbsSetActive(int index) {
  OffProbs();
  if (index == 30) ShowAll(BatManItems, true);
  if (index == 31) ShowAll(WonderWomanItems, true);
  if (index == 32) ShowAll(DeadPollItems, true);
}

void MainMenuController::SetVariableButtons() {
  ShowAll(MenuVariableButtons, false);
  if (MenuVariableButtons.empty()) return;
  const int r = Random::Range(0, static_cast<int>(MenuVariableButtons.size()));
  // With the two buttons the scene adds, the draw stays well under 5, so button 0 is shown each
  // time. A much longer list could draw above 4 and show none.
  if (r <= 4) Show(MenuVariableButtons[0], true);
}

void MainMenuController::UI_OnRpBtn() {
  if (OnPassTrackOpened) OnPassTrackOpened();
  PlayButtonClick();
}

void MainMenuController::DailyRewardClicked() {
  if (OnDailyRewardOpened) OnDailyRewardOpened();
  PlayButtonClick();
}

void MainMenuController::ShopClicked() {
  if (OnShopOpened) OnShopOpened();
  PlayButtonClick();
}

// Stores the cleaned name but displays the form ShownUserName gives, so the two may differ. The
// field is set without notifying, which keeps this from being called again by its own update.
void MainMenuController::SetUserName(const std::string& name) {
  const std::string stored = MenuRules::CleanUserName(name);
  Pref::UserName.Set(stored);
  const std::string shown = MenuRules::ShownUserName(stored);
  if (UserNameInputText) UserNameInputText->SetTextWithoutNotify(shown);
  // The name is escaped because this label reads rich text: a typed tag would otherwise be taken
  // as markup like the crown sprite in front of it.
  if (UserNameGreeting)
    UserNameGreeting->text = "<sprite=\"CrownOutline\" index=0> " + ui::RichText::Escape(shown);
}

// A stored value other than 1 counts as off, so the first press turns the sound on. CheckSound
// comes last because the new setting must already be stored.
void MainMenuController::SoundToggle() {
  if (Pref::SoundOn.Get() == 1) {
    SetSprite(SoundOnOffImage, SoundOffSprite);
    Pref::SoundOn.Set(2);
  } else {
    PlayButtonClick();
    SetSprite(SoundOnOffImage, SoundOnSprite);
    Pref::SoundOn.Set(1);
  }
  if (SoundManager* s = SoundManager::Instance()) s->CheckSound();
}

void MainMenuController::VibrationToggle() {
  // Flips 0 and 1, and relies on the preference holding one of those two.
  const int on = 1 - Pref::IsVibrationOn.Get();
  Pref::IsVibrationOn.Set(on);
  HeavyVibration();
  SetSprite(VibrationOnOffImage, on != 0 ? VibrationOnSprite : VibrationOffSprite);
  PlayButtonClick();
}

void MainMenuController::UI_M_OnOpenGameLink() {
  const std::string& link = Settings::Get().moreGamesLink;
  if (SecondaryAnalytics* secondary = SecondaryAnalytics::instance())
    secondary->CustomEvent("MoregamesLink", link, 0);
  if (Analytics::Instance()) AnalyticsSink::Current().DesignEvent("MoreGames");
  OpenOutsideLink(link);
  PlayButtonClick();
}

void MainMenuController::UI_M_OnOpenPrivacyLink() {
  OpenOutsideLink(Settings::Get().privacyPolicyLink);
  PlayButtonClick();
}

void MainMenuController::UI_M_OnOpenTermsOfUseLink() {
  OpenOutsideLink(Settings::Get().termsOfUseLink);
  PlayButtonClick();
}

void MainMenuController::Ui_ButtonClicked() {
  PlayButtonClick();
}

// Reports the first press of PLAY and stays silent afterwards. It is separate from
// PlayButtonClick, which gives the feedback of a press.
void MainMenuController::PlayButtonClicked() {
  if (Pref::PlayBtnPress.Get() == 0) {
    Pref::PlayBtnPress.Set(1);
    AnalyticsSink::Current().DesignEvent("PlayBtnPress");
  }
}

WOBBLE_REGISTER_COMPONENT(MainMenuController, WOBBLE_FIELD(openLevels), WOBBLE_FIELD(LevelSelected),
                          WOBBLE_FIELD(IsStartingTournment), WOBBLE_FIELD(IsLoadGamePlay))

}  // namespace wobble
