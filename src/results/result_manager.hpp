#pragma once
// The results scene `_Result`: the podium with the falling crowd and the first three on
// their stands, the crowns and level completion a placing earns, the reward step (earnings, the reward wheel,
// the rewarded video), the count-ups, and the ways on: the menu, the next normal level, a retry, a new
// tournament.
//
// ResultManager::Instance() is the scene's one.
// The visit moves through Step(): Podium -> (WheelIdle -> Turning -> PrizeShown ->) Over, and
// onwardButtonsShown turns true once the reward step is over and the mode's onward buttons (and the menu
// button) are up; only then do the onward buttons act. Earnings are stored exactly once (earningsStored()),
// XP and coins in one preference transaction, at the end of the count-ups or at CollectReward, whichever
// comes first.
#include <memory>
#include <vector>

#include "flow/transition_canvas.hpp"
#include "platform/math/math.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"
#include "platform/ui/sprites.hpp"

namespace wobble {

namespace Rewards {
struct Earnings;
}

class CoinsCollectionAnimation;
class IdCard;
class MeshRenderer;
class ParticleSystem;
class PositionalDanceTrigger;
class Template;
struct PlayerInfo;
namespace ui {
class Button;
class Image;
class Label;
}  // namespace ui

class ResultManager : public Component, public SceneSingleton<ResultManager, InstancePolicy::LastWins> {
 public:
  static ResultManager* Instance() { return SceneSingleton::Instance(); }

  // Where the visit stands.
  enum class Step { Podium, WheelIdle, Turning, PrizeShown, Over };

  // ---- screens and their pieces (set in the scene)
  Ref<SceneObject> SpinWheelScreen, RewardScreen, ResultStatsScreen, BlackBG;
  Ref<SceneObject> StepsObject;
  std::vector<Ref<ui::Image>> Steps;  // the three section marks
  ui::SpriteRef Tick, Cross, Crown;
  Ref<ui::Label> SpinWheelCoinsText, SpinRewardCoinsText, ResultXpText, ResultCoinsText;
  Ref<ui::Label> XPlevelText, CoinsText;
  Ref<ui::Image> XpBar;
  Ref<CoinsCollectionAnimation> XpCollect, CoinsCollect;
  Ref<ui::Label> LevelNameText;
  Ref<ui::Image> GameSummryImg;
  ui::SpriteRef Won, Lose;
  Ref<ui::Label> GameSummryText;  // ours: the caption under the summary picture
  // The wheel: SpinWheel is the pointer that ticks, SpinWheelImage the disc that turns.
  Ref<SceneObject> SpinWheel;
  Ref<Transform> SpinWheelImage;
  // The prize picture: SpinRewardImage holds the three pictures X2, X3 and Sack, one shown at a time.
  Ref<SceneObject> SpinRewardImage, Sack, X2, X3;
  std::vector<Ref<SceneObject>> Confettis;
  Ref<SceneObject> SpinBtn;
  Ref<SceneObject> NoSpinRewardContinueBtn, TournamentContinueBtn, NormalContinueBtn, RetryNormalBtn;
  Ref<SceneObject> MenuBtn;  // ours: the results screen's menu button (ToMenu), shown with the others
  Color CountColor{1.0f, 0.78f, 0.16f, 1};

  // ---- the podium (set in the scene)
  Ref<MeshRenderer> RendererMainSkin;
  std::vector<MaterialPtr> SkinColorMats;
  std::shared_ptr<Template> FallCharecterPrefab;
  std::vector<Ref<SceneObject>> PositionalCharecters;  // stands 0..4
  Ref<SceneObject> TournamentResultStand, NormalResultStand;
  Ref<Transform> CrowdParent;  // ours: where the crowd's copies go (null: the scene root)

  // ---- the visit's state
  int levelXpCount = 0;
  int levelCoinsCount = 0;
  int AditionalRewardCoins = 0;
  bool IsCollected = false;
  bool IsRewarded = false;
  bool isRewardReceived = false;
  bool isSpinClicked = false;
  bool onwardButtonsShown = false;
  int wheelSegment = -1;                // the segment drawn, -1 before the spin
  std::vector<Ref<SceneObject>> Crowd;  // the crowd's bodies, in the order they fell

  // ---- lifecycle
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  // ---- the ways on
  void ToMenu();
  void ContinueNormalLevel();
  void ContinueNormalRetryLevel();
  void ContinueTournament();
  // Delayed targets.
  void DelayedToMenu();
  void DelayedContinueTournament();

  // ---- the reward step
  void SpinClicked();
  void RewardedVideoClicked();
  void RewardSkipClicked();
  void SkipRewardClicked();
  void ZeroRewardContinueClicked();
  void CollectReward();

  // The XP level of xp into XPlevelText and the fill of XpBar.
  void SetXp(int xp);

  Step step() const { return step_; }
  bool earningsStored() const { return earningsStored_; }
  bool leaving() const { return leaving_; }
  // The player's stand (3 or 4) when the player is not on the podium, else -1.
  int playerStand() const { return playerStand_; }

 private:
  Routine PodiumRoutine();
  Routine TournamentReward();
  Routine NormalReward();
  Routine Wheel();
  Routine CountUps();
  Routine CountUp(Ref<ui::Label> text, int total);
  Routine ContinueToRound(bool nextLevel);
  void SectionMark(int section, int result, bool final);

  void Crowd1(int k);
  Ref<SceneObject> StandAt(int stand) const;
  void RaiseStand(int stand, bool vibrate);
  void OnVideoResult(bool ok);
  bool VideoOnItsWay();
  void DressStand(int stand, const PlayerInfo& info);
  void LevelCompletion();
  void ShowScreen(const Ref<SceneObject>& screen, bool shown);
  // Adds the round's earnings, then offers the wheel, or goes straight to the stats with the reward taken.
  void Earn(const Rewards::Earnings& e, bool wheel);
  void ShowPicture(int segment);
  void ShowOnward(const Ref<SceneObject>& button);
  void StoreEarnings();
  // The common start of the onward buttons: false when the press is not taken.
  bool BeginOnward(const Ref<SceneObject>& button);
  float OnwardDelay() const { return levelCoinsCount > 0 ? 1.3f : 0.0f; }
  void ResetRun();
  void LeaveForMenu(bool tournament);
  int PlayerSkin() const;

  SceneInOnLoad sceneIn_;
  Step step_ = Step::Podium;
  bool podiumStarted_ = false;
  bool podiumRewarded_ = false;  // crowns and completion stored
  bool earningsStored_ = false;
  bool leaving_ = false;
  bool videoPending_ = false;  // the prize's video was asked for; see VideoOnItsWay
  int playerStand_ = -1;
};

}  // namespace wobble
