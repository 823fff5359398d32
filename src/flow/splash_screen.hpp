#pragma once
// The first scene: the process's services, the menu music, a loading counter to 99 % and the load of the
// scene of build index sceneNum (the tutorial), its progress shown to 100 %. The tutorial's claim button
// hands over to the menu through TutorialLoading.
#include "platform/scene/component.hpp"

namespace wobble {

namespace ui {
class Label;
}

class SplashScreen : public Component {
 public:
  int sceneNum = 1;
  Ref<ui::Label> ProgressText;
  float progress = 0;
  float minWaitAtStart = 2.75f;  // not used

  void Awake() override;
  void Start() override;

 private:
  Routine Loading();
  void Show(int percent);
};

class TutorialLoading : public Component {
 public:
  Ref<ui::Label> ProgressText;
  Ref<SceneObject> LoadingCanvas;
  float progress = 0;

  // The tutorial reward screen's claim button: the reward dance is owned, then the menu loads.
  void ToMenu();

 private:
  Routine LoadMenu();
};

}  // namespace wobble
