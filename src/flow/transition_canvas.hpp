#pragma once
// The overlay that covers every change of scene, one per process: it covers the screen, loads the next scene
// 2 s later, and each scene's controller uncovers it on its own scene-loaded notice. It also shows the
// gathering count of players before a round.
#include <string>
#include <string_view>

#include "platform/math/math.hpp"
#include "platform/scene/component.hpp"
#include "platform/scene/singleton.hpp"

namespace wobble {

class Animator;
namespace ui {
class CanvasGroup;
class Label;
}  // namespace ui

class TransitionCanvas : public Component, public ProcessSingleton<TransitionCanvas> {
 public:
  Ref<SceneObject> LoadingGamePanel;
  Ref<Animator> SceneTransitionAnim;
  Ref<ui::Label> PlayersCountText;
  // Ours: the groups whose alpha the overlay's clips drive.
  Ref<ui::CanvasGroup> CoverGroup, GatheringGroup;

  static constexpr float kLoadDelay = 2;

  void Awake() override;

  void DoSceneInTransition();
  // Covers the screen, then after 2 s starts loading sceneName (nothing waits for the load).
  void DoSceneOutTransition(std::string sceneName);
  // "00/20" counting up to "20/20" in steps of 3 or 4, with a tick, a pulse and a vibration each (heavy or
  // medium), ending in countColor.
  Routine GatheringCountUp(float counterVolume, bool heavyVibration, Color countColor);

  // How much of the screen the cover hides now, 0..1.
  float coverAlpha() const;
  // A scene-out is under way (covering, or waiting for its load to start).
  bool leaving() const { return leaving_; }

 private:
  Routine SceneOut(std::string sceneName);
  void ShowCount(int n);
  bool leaving_ = false;
};

// The process's overlay: built the first time it is asked for, kept across scenes.
TransitionCanvas& EnsureTransitionCanvas();
// A change of scene through the overlay when there is one (the game's start builds it), else at once (a round
// started straight from the command line, the tests).
void ChangeScene(std::string_view sceneName);
// Uncovers the screen when the overlay is there: what a scene's controller does on its scene-loaded notice.
void SceneArrived();

// A scene controller's subscription to its own scene-loaded notice, which uncovers the screen.
class SceneInOnLoad {
 public:
  SceneInOnLoad() = default;
  // A copied controller watches nothing until it is enabled.
  SceneInOnLoad(const SceneInOnLoad&) {}
  SceneInOnLoad& operator=(const SceneInOnLoad&) = delete;
  ~SceneInOnLoad() { Stop(); }
  void Watch(std::string sceneName);
  void Stop();

 private:
  int id_ = 0;
};

// The controller of a scene that has only its name and a way on yet.
class SceneEntrance : public Component {
 public:
  std::string SceneName;
  void OnEnable() override { hook_.Watch(SceneName); }
  void OnDisable() override { hook_.Stop(); }

 private:
  SceneInOnLoad hook_;
};

}  // namespace wobble
