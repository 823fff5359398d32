#pragma once
// Runs one round in the gameplay scene: loads the level of the chosen kind, places the player and the bots,
// counts them in, starts the round's mechanics and ends it with a win or a loss (with the tournament skip
// offer before a loss is final). Its round flags are what every in-round component consults.
#include <memory>
#include <string>
#include <vector>

#include "characters/grab_icon.hpp"
#include "core/round_state.hpp"
#include "flow/transition_canvas.hpp"
#include "platform/render/material.hpp"
#include "platform/scene/component.hpp"
#include "platform/services/analytics.hpp"

namespace wobble {

class Template;
class VelkController;
class HandContact;
class Level;
class MeshRenderer;

class GameController : public Component, public RoundState {
 public:
  bool IsGameStarted = false;
  bool IsGameComplete = false;
  bool IsGameOver = false;
  bool IsAllreadyWaiting = false;

  Ref<VelkController> _Player;
  std::vector<Ref<VelkController>> AllPlayers;
  Ref<Level> _CurrentLevel;
  Ref<HandContact> leftHand, rightHand;
  Ref<MeshRenderer> PlayerRenderer;
  MaterialPtr BlueMat, RedMat;
  std::shared_ptr<Template> SmokeParticle;
  Ref<MeshRenderer> RendererMainSkin;
  std::vector<Ref<SceneObject>> Skins;
  std::vector<MaterialPtr> SkinColorMats;
  std::vector<Ref<SceneObject>> Trails;
  Ref<SceneObject> SpecialLevel;
  Ref<SceneObject> PlayerObject;
  std::shared_ptr<Template> EnemyPrefab;
  bool GameOverSkiped = false;
  bool GameOverMissed = false;
  Ref<SceneObject> PlayerCamera;
  Ref<Transform> LevelParentTrans;
  Ref<SceneObject> MainCameraObject;  // shows the level until the countdown

  // Template keys of the two prefabs, loaded when the fields above are not set.
  std::string EnemyPrefabKey = "Bot";
  std::string SmokeParticleKey = "SmokePuff";

  static GameController* Instance() { return instance_.get(); }
  // Developer shortcut (--level KEY): load this template whatever the catalogue says.
  static inline std::string DeveloperLevelKey;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void StartCounting() override;
  void StartPlay();
  void DoGameWin() override;
  void DoGameOver() override;
  void SpawnSmoke(Transform* spawnPoint) override;
  const Template* SmokeParticleTemplate() const override { return SmokeParticle.get(); }
  void GamePause();
  void GameResume();
  // Leaving the round from the pause screen: the pause no longer holds time still.
  void EndPause() { paused_ = false; }
  void GameOverSkipVideoClicked();
  void GameOverMissClicked();
  void SetCharecterSkin();
  void StopLevelInstructionAnim();

  // The round as the in-round components see it.
  bool Started() const override { return IsGameStarted; }
  bool Complete() const override { return IsGameComplete; }
  bool Over() const override { return IsGameOver; }
  bool Waiting() const override { return IsAllreadyWaiting; }
  Level* CurrentLevel() const override;
  // The level copy placed under LevelParentTrans.
  SceneObject* LevelCopy() const override { return levelCopy_.get(); }
  VelkController* Player() const override;
  const std::vector<Ref<VelkController>>& Roster() const override { return AllPlayers; }
  // The countdown has begun (StartCounting acts once per round).
  bool CountingStarted() const override { return countingStarted_; }
  bool EliminationShown() const override;
  void QualifiedCountChanged() override;
  void EliminatedCountChanged() override;
  void GoalsCountChanged() override;
  void ShowMatchClock(const std::string& text) override;
  Transform* HeadArrow() const override;

 private:
  void SendAnalytics(ProgressionStatus status);
  void OnLevelLoaded(const std::shared_ptr<Template>& level);
  void LevelMissing(const std::string& key);
  void FinalLoss();
  void PlaceCharacters();
  Routine SkipOffer();
  Routine Smoke(Ref<Transform> spawnPoint);
  Routine ShowCharacters();

  static inline Ref<GameController> instance_;
  Ref<SceneObject> levelCopy_;
  bool countingStarted_ = false;
  SceneInOnLoad sceneIn_;
  bool paused_ = false;
  uint64_t backgroundVisitsSeen_ = 0;  // App::BackgroundVisits() at the last look
  GrabIconFollower grabIcon_;
  float skipTimer_ = 0;
  bool skipVideoAsked_ = false;  // the skip offer's video was asked for and may still answer
};

}  // namespace wobble
