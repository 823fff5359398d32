#pragma once
// The main menu `_MainMenu`: the map of normal levels and the tournament entry, the round start through the
// overlay (the gathering count, the round reveal, the held load of `_GamePlay` that waits for the tap to
// start), the three rewarded videos, the currency and XP counters, screens and side buttons, the props of
// the selected character, the player's name and the sound, vibration and link buttons.
//
// MainMenuController::Instance() is the scene's one. On entry it reads the tournament state LevelManager
// keeps: a running tournament goes on at its next section, one left at section 1 starts again (a crown
// each), otherwise the map is shown.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flow/transition_canvas.hpp"
#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble {

class AsyncOperation;
class Scene;
namespace ui {
class Image;
class Label;
class RectTransform;
class TextField;
}  // namespace ui

class MainMenuController : public Component,
                           public SceneSingleton<MainMenuController, InstancePolicy::LastWins> {
 public:
  static MainMenuController* Instance() { return SceneSingleton::Instance(); }

  // ---- the map and the play flow (set in the scene)
  std::vector<Ref<SceneObject>> Screens;         // 0 home, 4 shop
  std::vector<Ref<ui::Image>> Maps, Crowns;      // the other map order: never shown
  std::vector<Ref<ui::Image>> Maps2, Crowns2;    // the map order in use, one per slot
  std::vector<ui::SpriteRef> OpenMaps, OffMaps;  // by key index
  ui::SpriteRef OnCrown, OffCrown;
  Ref<SceneObject> LevelSequenceA, LevelSequenceB;
  int openLevels = 0;
  Ref<SceneObject> UnlockNextLevelBtn;
  Ref<ui::Image> TournamentButtonImage;
  ui::SpriteRef OnTournament, OffTournament;
  Ref<SceneObject> TournamentLockedPanel, CrownRewardPanel;
  Ref<ui::RectTransform> CrownAnim;  // its label flies up when a crown is spent
  std::vector<Ref<ui::Label>> CrownCount, CoinsText;
  Ref<ui::Label> LevelNameText, LevelDescriptionText;
  Ref<ui::Image> ChosenMap;
  Color CountColor{1.0f, 0.78f, 0.16f, 1};
  Ref<SceneObject> AditionalBtns, TapToStartPanel, LevelPanelButton;
  bool LevelSelected = false;
  bool IsStartingTournment = false;
  bool IsLoadGamePlay = false;

  // ---- the hub (set in the scene)
  std::vector<Ref<SceneObject>> AddedScreens;  // 3 is the round reveal
  std::vector<Ref<SceneObject>> MenuGeneralItems;
  std::vector<Ref<ui::Image>> SideButtonsImages, SideButtonsImages2;  // 0 home, 2 shop
  std::vector<ui::SpriteRef> SideButtonsImagesOn, SideButtonsImagesOff;
  Ref<ui::Label> XPlevelText, XpDetailText;
  Ref<ui::Image> XpBar;
  Ref<ui::Image> SoundOnOffImage, VibrationOnOffImage;
  ui::SpriteRef SoundOnSprite, SoundOffSprite, VibrationOnSprite, VibrationOffSprite;
  Ref<ui::TextField> UserNameInputText;
  std::vector<Ref<SceneObject>> BatManItems, WonderWomanItems, DeadPollItems;
  std::vector<Ref<SceneObject>> MenuVariableButtons;
  // Ours: the rich-text greeting that shows the name (escaped), and the link buttons an empty setting hides.
  Ref<ui::Label> UserNameGreeting;
  Ref<SceneObject> MoreGamesBtn, PrivacyBtn, TermsOfUseBtn;
  // Ours: the panels that come later (shop, pass track, daily reward) hook in here; empty does nothing.
  std::function<void()> OnShopOpened, OnPassTrackOpened, OnDailyRewardOpened;

  // ---- lifecycle
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

  // ---- the map and the play flow
  void OnSceneLoaded(Scene& scene);
  void Start2();
  void PlayNormalLevel(int levelIndex);
  void TournamentPlayClicked(int Continued);
  void PlayTutorialLevel();
  void LevelClicked();
  void GoToGamePlay();
  void StartNextSection();
  void SkipToNextLevelVideoClicked();
  void GetCrownVideoClicked();
  void BattelRoyleUnLockVideoClicked();

  // ---- the hub
  void UpdateCoins();
  void UpdateCrowns();
  void SetXp(int xp);
  void OnSCreenClicked(int index);
  void OnAddedSCreenClicked(int index);
  void SetSideButtonSprite(int index);
  void ProbsSetActive(int index);
  void OffProbs();
  void SetVariableButtons();
  void UI_OnRpBtn();
  void DailyRewardClicked();
  void ShopClicked();  // ours: the shop side button
  // Ours: the hub's PLAY button, the first level not won yet, started as its map slot starts it.
  void QuickPlayClicked();
  void SetUserName(const std::string& name);
  void SoundToggle();
  void VibrationToggle();
  void UI_M_OnOpenGameLink();
  void UI_M_OnOpenPrivacyLink();
  void UI_M_OnOpenTermsOfUseLink();
  void Ui_ButtonClicked();
  void PlayButtonClicked();
  void UI_OnRewardedBtn();

  // The held load of `_GamePlay` while it waits for the tap; null before it starts.
  const std::shared_ptr<AsyncOperation>& heldLoad() const { return heldLoad_; }

 private:
  Routine NormalLevelRoutine();
  Routine GatheringRoutine(int Continued);
  Routine NextSectionRoutine();
  Routine HeldLoad();
  Routine TickRoutine();
  Routine TutorialLoad();
  void ShowAditionalBtnsLater();
  void HideScreensForRound();
  void Reveal(int section);
  void StartCrownAnim(int Continued);

  int sceneLoadedId_ = 0;
  std::shared_ptr<AsyncOperation> heldLoad_, directLoad_;
};

}  // namespace wobble
