#pragma once
// The tutorial scene's controller: the five steps (move to a marker, turn the camera, jump a gap, throw the
// dummy off, cross the finish), the trainer and the rising fans, the start panel's play and skip, the reward
// area, and the respawn rule the feet contact asks for. Scene references are set by the scene's builder.
#include <vector>

#include "characters/contact_hooks.hpp"
#include "characters/grab_icon.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class Animator;
class Camera;
class HandContact;
class Level;
namespace ui {
class Label;
}

class TutorialLevel : public Component,
                      public SceneSingleton<TutorialLevel, InstancePolicy::FirstWins>,
                      public TutorialCourse {
 public:
  static constexpr int kSteps = 5;
  static constexpr float kMoveReach = 4;  // how near the centre of mass must come to the marker

  Ref<SceneObject> TutorialCompletedScreen;
  Ref<Transform> _PlayerCenterofMass;
  Ref<SceneObject> StartPanelAnim;  // the start panel, shown 0.5 s after the scene has loaded
  Ref<SceneObject> Trainer;
  Ref<SceneObject> IntroPop;
  std::vector<Ref<SceneObject>> _StepsUIObjects;
  // Child 0 of each is its hint, removed at the step's first input.
  std::vector<Ref<SceneObject>> _StepsEnvironmentObjects;
  int _StepIndex = 0;
  Ref<Transform> _MoveTarget;
  int _TargetDroped = 0;    // dummies dropped into a death collider
  Ref<Transform> _GapEdge;  // the near edge of the gap (z), for a scripted player
  Ref<Transform> _JumpTarget;
  Ref<Transform> _FinalTarget;
  Ref<SceneObject> TutorialBridge;
  Ref<SceneObject> TutorialCenterPlatform;
  float LookTime = 2;
  Ref<HandContact> leftHand, rightHand;
  Ref<Level> _CurrentLevel;
  std::vector<Ref<Transform>> fans;
  int fansIndex = 0;
  std::vector<Ref<Transform>> SpawnPoints;
  Ref<Animator> RewardCharecter;
  Ref<SceneObject> GameElements, Tutorial, RewardArea, EnemyObject;
  float progress = 0;
  Ref<ui::Label> ProgressText;
  Ref<SceneObject> LoadingCanvas;
  // The HUD: the start screen, the in-play screen (with a canvas group) and its grab icon.
  Ref<SceneObject> MenuScreen, GamePlayScreen, GrabIcon;
  // The process overlay's animator, when there is one.
  Ref<Animator> SceneTransitionAnim;

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

  void PlayTutorial();
  void StartTutorial();
  void StepCompleted();
  void SkipClicked(bool InGame);
  void RewardDance();
  void RewardDelay();
  void ToMenu();
  void StartPanelAnimDelay();

  bool stepCompleteTransitioning() const { return _stepCompleteTransitioning; }

  // Respawns follow the level descriptor's rule: steps 1 and 2 come back at spawn point 0, later steps at
  // spawn point 1, the first step at the start.
  bool ResetsPlayer() const override;
  Vec3 RespawnPoint(const Vec3& start) const override;
  void TargetDropped() override { _TargetDroped += 1; }

 private:
  void RunStep();
  void RaiseFans();
  void UpdateGrabIcon();
  void RemoveHint(bool used);
  void ShowStepPanel(float overshoot, float settle);
  // The reward area after a first skip or the completion; false when the tutorial had been shown already.
  bool OpenRewardArea();
  Routine LoadMenu();

  bool _stepCompleteTransitioning = false;
  GrabIconFollower grabIcon_;
  int sceneLoaded_ = 0;
};

}  // namespace wobble
